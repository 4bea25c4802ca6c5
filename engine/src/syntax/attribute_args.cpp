/*
 * Feeds the items of an attribute's argument list to a callback one by one, and turns attribute
 * forms without such a list into errors. Both entry points end in `walk_items`, which parses a
 * path, hands over the shared stream and then checks the separator. An empty list succeeds without
 * calling the callback.
 */
#include "syntax/attribute_args.hpp"

#include <string>

#include "syntax/printer.hpp"

namespace tamro::syntax {

namespace {

// Only segment names are copied, so an inner attribute with path `a::b` reads `#![a::b(...)]`
// whatever its real arguments are.
std::string attribute_form(const Attribute& attribute) {
  std::string text = attribute.style() == AttrStyle::Inner ? "#![" : "#[";
  if (attribute.path.leading_colon) text += "::";
  for (std::size_t i = 0; i < attribute.path.segments.size(); ++i) {
    if (i > 0) text += "::";
    text += attribute.path.segments[i].ident.text();
  }
  text += "(...)]";
  return text;
}

Optional<CompileError> walk_items(ParseStream& input, NestedAttributeCallback callback) {
  while (!input.is_empty()) {
    Result<SyntaxPath> path = input.parse_mod_path();
    if (!path) return path.error();
    // The item refers to `input` itself, so whatever the callback reads moves this loop forward
    // too; tokens it leaves unread fail the comma check.
    NestedAttribute item{std::move(*path), input};
    if (Optional<CompileError> error = callback(item)) return error;
    // For `a, b = 1,` the comma after `1` is consumed below and the loop condition then ends the
    // walk.
    if (input.is_empty()) break;
    if (!input.consume_punct(",")) return input.expected("`,`");
  }
  return std::nullopt;
}

}  // namespace

Optional<CompileError> walk_attribute_args(const Attribute& attribute,
                                           NestedAttributeCallback callback) {
  if (const MetaList* list = attribute.list()) {
    if (list->delimiter.delimiter != Delimiter::Parenthesis) {
      return CompileError("expected parentheses: " + attribute_form(attribute),
                          list->delimiter.span);
    }
    const TokenBuffer tokens(list->tokens);
    ParseStream input(tokens, list->delimiter.span);
    return walk_items(input, callback);
  }
  if (const MetaNameValue* name_value = attribute.name_value()) {
    return CompileError("expected parentheses: " + attribute_form(attribute), name_value->eq.span(),
                        name_value->eq.last_span());
  }
  TokenSequence path = to_tokens(attribute.path);
  return CompileError("expected attribute arguments in parentheses: " + attribute_form(attribute),
                      path.first_span(), path.last_span());
}

Optional<CompileError> walk_nested_args(ParseStream& input, NestedAttributeCallback callback) {
  auto group = input.parse_group(Delimiter::Parenthesis);
  if (!group) return group.error();
  return walk_items(group->second, callback);
}

}  // namespace tamro::syntax
