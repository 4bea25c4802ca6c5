#include "gen/values.hpp"

#include <string>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/printer.hpp"

namespace tamro::gen {

using syntax::Span;
using syntax::TokenSequence;
using syntax::TokenTree;

namespace {

// Prints the entire node to read one span, so the cost grows with the size of the node.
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
  // Moves the first token out of the local sequence, which relies on emit_string_literal having
  // appended one.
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

TokenTree call_site_member_token(const internals::FieldMember& member) {
  TokenTree t = member_token(member);
  t.span = Span::call_site();
  return t;
}

TokenTree unsuffixed_lit(std::uint64_t value, Span span) {
  TokenTree t;
  t.kind = syntax::TokenKind::Literal;
  t.text = syntax::TokenText(std::to_string(value));
  t.span = span;
  return t;
}

namespace {

// Without printing the node: its attributes (doc comments included) come first, then its
// visibility.
Optional<Span> leading_span(const List<syntax::Attribute>& attrs, const syntax::Visibility& vis) {
  if (!attrs.empty()) return attrs.front().pound.span();
  if (vis.group) return vis.group->span;
  if (const auto* pub = tamro::get_if<syntax::VisPublic>(&vis.kind)) return pub->pub_token.span();
  if (const auto* pub = tamro::get_if<syntax::VisRestricted>(&vis.kind)) {
    return pub->pub_token.span();
  }
  return std::nullopt;
}

}  // namespace

Span span_of(const syntax::SyntaxField& node) {
  if (Optional<Span> span = leading_span(node.attrs, node.vis)) return *span;
  // An unnamed field has no identifier, so without attributes or visibility it starts at its type.
  if (node.ident) return node.ident->span();
  return first_span_of(node.type);
}
Span span_of(const syntax::SyntaxVariant& node) {
  return leading_span(node.attrs, node.vis).value_or(node.ident.span());
}
Span span_of(const syntax::SyntaxType& node) { return first_span_of(node); }
Span span_of(const syntax::SyntaxPath& node) { return first_span_of(node); }
Span span_of(const syntax::ExpressionPath& node) { return first_span_of(node); }

}  // namespace tamro::gen
