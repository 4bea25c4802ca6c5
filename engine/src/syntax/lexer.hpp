#pragma once

// Rust source text to tokens, with the token boundaries and spacing the compiler gives a
// procedural macro. Serves the contents of attribute strings and the generators' templates.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "syntax/token_buffer.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// Deeper nesting of delimiters is an error rather than a risk to the stack of every recursive
// walk over the tokens.
inline constexpr std::size_t max_delimiter_depth = 256;

struct LexError {
  std::string message;
  std::size_t offset = 0;  // byte offset in the lexed text
};

// The tokens, or the first problem found.
using LexResult = Result<TokenSequence, LexError>;

// Every token, and every group, carries `span`. Comments are dropped; doc comments become
// `#[doc = "..."]` (`#![doc = "..."]` for inner ones). The first problem ends lexing.
LexResult lex(std::string_view source, Span span = Span::call_site());
// The same, the tokens' texts sharing the storage of `source` instead of a copy of it.
LexResult lex(const TokenText& source, Span span = Span::call_site());
// The same tokens in the parser's flat form, without building the sequence. Its texts point into
// `source`, which must outlive it.
Result<TokenBuffer, LexError> lex_buffer(std::string_view source, Span span = Span::call_site());

}  // namespace tamro::syntax
