#pragma once

// Test support: tokens from Rust source text, with one distinct span per token, so that a test
// can tell which user token a span belongs to.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The tokens with the marker identifiers `__open`/`__close` (balanced within one level) replaced
// by the invisible group of the tokens between them.
inline syntax::TokenSequence with_marked_groups(const syntax::TokenSequence& tokens) {
  std::vector<syntax::TokenSequence> open(1);
  for (const syntax::TokenTree& t : tokens) {
    if (t.is_ident("__open")) {
      open.emplace_back();
    } else if (t.is_ident("__close") && open.size() > 1) {
      syntax::TokenSequence group = std::move(open.back());
      open.pop_back();
      open.back().push_group(syntax::Delimiter::None, std::move(group));
    } else if (t.is_group()) {
      open.back().push_group(t.delimiter, with_marked_groups(t.stream));
    } else {
      open.back().push(t);
    }
  }
  EXPECT_EQ(open.size(), 1u) << "unclosed invisible group";
  return std::move(open.front());
}

// Tokens as a `macro_rules!` expansion hands them over: the text between `«` and `»` (inside one
// delimited level; they nest) is one invisible group, and every token gets its own span as in
// `numbered_tokens`. Joint spacing does not reach across a group's edge.
inline syntax::TokenSequence macro_tokens(const std::string& source) {
  std::string marked;
  for (std::size_t i = 0; i < source.size();) {
    if (source.compare(i, 2, "«") == 0) {
      marked += " __open ";
      i += 2;
    } else if (source.compare(i, 2, "»") == 0) {
      marked += " __close ";
      i += 2;
    } else {
      marked += source[i++];
    }
  }
  syntax::LexResult lexed = syntax::lex(marked);
  if (!lexed) {
    ADD_FAILURE() << "does not lex: " << source << ": " << lexed.error().message;
    return {};
  }
  syntax::TokenSequence tokens = with_marked_groups(std::move(lexed).value());
  std::uint32_t next = 1;
  number_spans(tokens, next);
  return tokens;
}

// `to_text` with every invisible group shown between `«` and `»`, as `macro_tokens` reads them.
inline std::string text_with_groups(const syntax::TokenSequence& tokens) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const syntax::TokenTree& t = tokens[i];
    if (!out.empty() && out.back() != ' ') out += ' ';
    if (t.is_group()) {
      const bool invisible = t.delimiter == syntax::Delimiter::None;
      out += invisible ? "«" : std::string(syntax::open_text(t.delimiter));
      out += text_with_groups(t.stream);
      out += invisible ? "»" : std::string(syntax::close_text(t.delimiter));
    } else if (t.is_punct()) {
      out += t.punct;
      if (t.spacing == syntax::Spacing::Joint) continue;
    } else {
      out += t.text.view();
    }
  }
  return out;
}

}  // namespace tamro::testing
