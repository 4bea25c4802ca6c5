#include "lib.hpp"

#include <utility>

#include "de/de.hpp"
#include "ser/ser.hpp"
#include "syntax/ast.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/parser.hpp"
#include "syntax/quote.hpp"

namespace tamro {

using syntax::CompileError;
using syntax::TokenSequence;

namespace {

using Generator = Result<TokenSequence> (*)(syntax::ParsedItem&);

// A parse error is the whole output; otherwise the generator gets the item by mutable reference
// and its implementation, or every error it found, is the output. The item is released before
// the output goes back to the compiler.
TokenSequence expand(Result<syntax::ParsedItem> item, Generator generate) {
  if (!item) return syntax::compile_error_tokens(item.error());
  syntax::TemplateCache& templates = syntax::TemplateCache::thread_cache();
  templates.trim();
  const syntax::TemplateCacheScope scope(templates);
  Result<TokenSequence> generated = generate(*item);
  if (!generated) return syntax::compile_error_tokens(generated.error());
  return std::move(generated).value();
}

}  // namespace

// Nothing reads the input after parsing, so the item may take its attribute tokens instead of
// copying them.
TokenSequence derive_serialize(TokenSequence input) {
  return expand(syntax::parse_item(std::move(input)), ser::build_serialize_impl);
}

TokenSequence derive_deserialize(TokenSequence input) {
  return expand(syntax::parse_item(std::move(input)), de::build_deserialize_impl);
}

TokenSequence derive_serialize_from_buffer(const syntax::TokenBuffer& input) {
  return expand(syntax::parse_item(input), ser::build_serialize_impl);
}

TokenSequence derive_deserialize_from_buffer(const syntax::TokenBuffer& input) {
  return expand(syntax::parse_item(input), de::build_deserialize_impl);
}

}  // namespace tamro
