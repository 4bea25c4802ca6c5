#pragma once

// Rust source text to tokens, with the token boundaries and spacing the compiler gives a
// procedural macro. Serves the contents of attribute strings and the generators' templates.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "syntax/tokens.hpp"

namespace tamro::syntax {

// Deeper nesting of delimiters is an error rather than a risk to the stack of every recursive
// walk over the tokens.
inline constexpr std::size_t max_delimiter_depth = 256;

struct LexError {
  std::string message;
  std::size_t offset = 0;  // byte offset in the lexed text
};

class LexResult {
 public:
  LexResult(TokenSequence tokens) : value_(std::move(tokens)) {}
  LexResult(LexError error) : value_(std::move(error)) {}

  bool ok() const { return value_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only on success (a panic otherwise).
  const TokenSequence& tokens() const&;
  TokenSequence tokens() &&;
  const TokenSequence& operator*() const& { return tokens(); }
  TokenSequence operator*() && { return std::move(*this).tokens(); }
  const TokenSequence* operator->() const { return &tokens(); }
  // Only on failure (a panic otherwise).
  const LexError& error() const;

 private:
  std::variant<TokenSequence, LexError> value_;
};

// Every token, and every group, carries `span`. Comments are dropped; doc comments become
// `#[doc = "..."]` (`#![doc = "..."]` for inner ones). The first problem ends lexing.
LexResult lex(std::string_view source, Span span = Span::call_site());

}  // namespace tamro::syntax
