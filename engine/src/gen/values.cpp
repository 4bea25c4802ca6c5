#include "gen/values.hpp"

#include <string>

#include "syntax/printer.hpp"

namespace tamro::gen {

using syntax::Span;
using syntax::TokenSequence;
using syntax::TokenTree;

namespace {

template <class Node>
Span first_span_of(const Node& node) {
  TokenSequence printed;
  syntax::to_tokens(node, printed);
  return printed.first_span();
}

}  // namespace

TokenTree name_literal(const internals::SpannedName& name) {
  TokenSequence out;
  name.emit_string_literal(out);
  return std::move(out[0]);
}

TokenTree member_token(const internals::FieldMember& member) {
  if (!member.is_named()) return unsuffixed_lit(member.index());
  TokenTree t;
  t.kind = syntax::TokenKind::Ident;
  t.text = member.identifier().text();
  t.span = member.identifier().span();
  return t;
}

TokenTree unsuffixed_lit(std::uint64_t value, Span span) {
  TokenTree t;
  t.kind = syntax::TokenKind::Literal;
  t.text = std::to_string(value);
  t.span = span;
  return t;
}

// Without printing the field: its attributes (doc comments included) come first.
Span span_of(const syntax::SyntaxField& node) {
  if (!node.attrs.empty()) return node.attrs.front().pound.span();
  if (node.vis.group) return node.vis.group->span;
  if (const auto* pub = std::get_if<syntax::VisPublic>(&node.vis.kind))
    return pub->pub_token.span();
  if (const auto* pub = std::get_if<syntax::VisRestricted>(&node.vis.kind)) {
    return pub->pub_token.span();
  }
  if (node.ident) return node.ident->span();
  return first_span_of(node.type);
}
Span span_of(const syntax::SyntaxType& node) { return first_span_of(node); }
Span span_of(const syntax::SyntaxPath& node) { return first_span_of(node); }
Span span_of(const syntax::ExpressionPath& node) { return first_span_of(node); }

}  // namespace tamro::gen
