#pragma once

// Test support: tokens from Rust source text, with one distinct span per token, so that a test
// can tell which user token a span belongs to.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "syntax/lexer.hpp"
#include "syntax/tokens.hpp"

namespace tamro::testing {

// Gives every token its own span, 1, 2, 3, ... in source order (a group before its contents).
inline void number_spans(syntax::TokenSequence& tokens, std::uint32_t& next) {
  for (syntax::TokenTree& token : tokens.trees()) {
    token.span = syntax::Span(next++);
    if (token.is_group()) number_spans(token.stream, next);
  }
}

inline syntax::TokenSequence numbered_tokens(const std::string& source) {
  syntax::LexResult lexed = syntax::lex(source);
  if (!lexed) {
    ADD_FAILURE() << "does not lex: " << source << ": " << lexed.error().message << " at offset "
                  << lexed.error().offset;
    return {};
  }
  syntax::TokenSequence tokens = std::move(lexed).value();
  std::uint32_t next = 1;
  number_spans(tokens, next);
  return tokens;
}

}  // namespace tamro::testing
