#pragma once

// Printing syntax nodes back to tokens. Every overload appends the node's tokens, with the spans
// they were parsed with, to `out`; a parsed node prints exactly the tokens it was parsed from.
// Program-made tokens that a node lacks (the `<`/`>` of generics that got their first
// parameter, a separator added by `Punctuated::push`) are printed at the call site.

#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

void to_tokens(const Identifier& node, TokenSequence& out);
void to_tokens(const TokenSequence& node, TokenSequence& out);
void to_tokens(const Punct& node, TokenSequence& out);
void to_tokens(const LifetimeName& node, TokenSequence& out);
void to_tokens(const StringLiteral& node, TokenSequence& out);
void to_tokens(const Literal& node, TokenSequence& out);

void to_tokens(const SyntaxPath& node, TokenSequence& out);
void to_tokens(const PathSegment& node, TokenSequence& out);
void to_tokens(const PathArguments& node, TokenSequence& out);
void to_tokens(const AngleBracketedArgs& node, TokenSequence& out);
void to_tokens(const ParenthesizedArgs& node, TokenSequence& out);
void to_tokens(const GenericArgument& node, TokenSequence& out);
void to_tokens(const ReturnType& node, TokenSequence& out);
void to_tokens(const ExpressionPath& node, TokenSequence& out);
void to_tokens(const TypePath& node, TokenSequence& out);
void to_tokens(const MacroCall& node, TokenSequence& out);

void to_tokens(const Attribute& node, TokenSequence& out);
void to_tokens(const Visibility& node, TokenSequence& out);

void to_tokens(const SyntaxType& node, TokenSequence& out);
void to_tokens(const SyntaxExpr& node, TokenSequence& out);

void to_tokens(const TypeParamBound& node, TokenSequence& out);
void to_tokens(const TraitBound& node, TokenSequence& out);
void to_tokens(const BoundLifetimes& node, TokenSequence& out);
void to_tokens(const LifetimeParam& node, TokenSequence& out);
void to_tokens(const TypeParam& node, TokenSequence& out);
void to_tokens(const ConstParam& node, TokenSequence& out);
void to_tokens(const GenericParam& node, TokenSequence& out);
// `<params>` only (nothing when there are neither brackets nor parameters); the where clause
// prints on its own.
void to_tokens(const GenericParams& node, TokenSequence& out);
void to_tokens(const BoundPredicate& node, TokenSequence& out);
// `where` and the predicates as parsed (an empty clause still prints `where`; the where-clause
// view of generics.hpp prints nothing for it).
void to_tokens(const WhereClause& node, TokenSequence& out);

void to_tokens(const SyntaxField& node, TokenSequence& out);
void to_tokens(const FieldList& node, TokenSequence& out);  // nothing for a unit list
void to_tokens(const SyntaxVariant& node, TokenSequence& out);
void to_tokens(const ParsedItem& node, TokenSequence& out);

template <class T, Separator Sep>
void to_tokens(const Punctuated<T, Sep>& node, TokenSequence& out) {
  for (std::size_t i = 0; i < node.items.size(); ++i) {
    to_tokens(node.items[i], out);
    if (i < node.separators.size()) to_tokens(node.separators[i], out);
  }
}

template <class N>
TokenSequence to_tokens(const N& node) {
  TokenSequence out;
  to_tokens(node, out);
  return out;
}

}  // namespace tamro::syntax
