#include "lib.hpp"

#include <utility>
#include <variant>

#include "de/de.hpp"
#include "ser/ser.hpp"
#include "syntax/ast.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/parser.hpp"

namespace tamro {

using syntax::CompileError;
using syntax::TokenSequence;

namespace {

using Generator = std::variant<TokenSequence, CompileError> (*)(syntax::ParsedItem&);

// A parse error is the whole output; otherwise the generator gets the item by mutable reference
// and its implementation, or every error it found, is the output. The item is released before
// the output goes back to the compiler. Nothing reads the input after parsing, so the item may
// take its attribute tokens instead of copying them.
TokenSequence expand(TokenSequence&& input, Generator generate) {
  syntax::ParseResult<syntax::ParsedItem> item = syntax::parse_item(std::move(input));
  if (!item) return syntax::compile_error_tokens(item.error());
  std::variant<TokenSequence, CompileError> generated = generate(*item);
  if (CompileError* error = std::get_if<CompileError>(&generated)) {
    return syntax::compile_error_tokens(*error);
  }
  return std::get<TokenSequence>(std::move(generated));
}

}  // namespace

TokenSequence derive_serialize(TokenSequence input) {
  return expand(std::move(input), ser::build_serialize_impl);
}

TokenSequence derive_deserialize(TokenSequence input) {
  return expand(std::move(input), de::build_deserialize_impl);
}

syntax::Identifier private_runtime_ident() {
  return syntax::Identifier("__private229", syntax::Span::call_site());
}

}  // namespace tamro
