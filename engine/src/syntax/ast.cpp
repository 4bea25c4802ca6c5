/*
 * Builds tokens and small nodes for code the program makes itself, and holds the single compiled
 * copy of the copy, move and destroy code for some node types. Larger builders rest on smaller
 * ones: a type from an identifier wraps a path, which wraps one segment.
 */
#include "syntax/ast.hpp"

#include "base/panic.hpp"
#include "syntax/ast_node_members.hpp"
#include "syntax/literal.hpp"

namespace tamro::syntax {

Punct Punct::make(std::string_view text, Span span) {
  // `push` does not check bounds, and its arrays hold three characters.
  if (text.empty() || text.size() > 3)
    panic("internal error: operator of bad length: " + std::string(text));
  Punct p;
  // For `::` the first colon is Joint and the second Alone, so `bits_` goes from 0 to 5 to 6.
  for (std::size_t i = 0; i < text.size(); ++i) {
    p.push(text[i], i + 1 < text.size() ? Spacing::Joint : Spacing::Alone, span);
  }
  return p;
}

std::string Punct::text() const {
  std::string out;
  for (std::size_t i = 0; i < size(); ++i) out += chars_[i];
  return out;
}

bool Punct::is(std::string_view text) const { return std::string_view(chars_, size()) == text; }

LifetimeName LifetimeName::from_text(std::string_view text, Span span) {
  // Left in, the apostrophe would appear twice in `text()` and break comparison with parsed
  // lifetimes.
  if (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  return LifetimeName(span, Identifier(std::string(text), span));
}

StringLiteral StringLiteral::make(std::string_view value, Span span) {
  StringLiteral lit;
  lit.value = std::string(value);
  lit.span = span;
  // Printing uses this escaped text, so changing `value` later does not change the output.
  lit.token_text = TokenText(string_literal_text(value));
  return lit;
}

SyntaxPath SyntaxPath::from_ident(Identifier ident) {
  SyntaxPath path;
  path.segments.push(PathSegment{std::move(ident), {}});
  return path;
}

SyntaxType SyntaxType::from_ident(Identifier ident) {
  return SyntaxType{TypePath{{}, SyntaxPath::from_ident(std::move(ident))}};
}

WhereClause& GenericParams::make_where_clause() {
  // An existing clause is kept, so repeated calls add to the same predicates.
  if (!where_clause)
    where_clause = WhereClause{Identifier(TokenText::borrowed("where"), Span::call_site()), {}};
  return *where_clause;
}

// The special members declared out of line in ast.hpp. The type and expression nodes have
// theirs in ast_type_nodes.cpp and ast_expr_nodes.cpp: each set takes seconds to compile, and
// separate files compile in parallel.
TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(GenericParam);

TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(BoundPredicate);

// These match `extern template` lines in the header; removing one leaves its users with undefined
// symbols at link time.
template class Boxed<BoundLifetimes>;
template class Boxed<Abi>;
template class Boxed<BareVariadic>;
template class Boxed<Identifier>;
template class Boxed<ReturnType>;
template class Boxed<SyntaxPath>;
template class Boxed<Discriminant>;

}  // namespace tamro::syntax
