/*
 * Re-spans tokens through two functions that call each other: one visits each tree of a sequence,
 * the other descends into groups, so nested contents are reached at any depth.
 */
#include "internals/respan.hpp"

#include <utility>

namespace tamro::internals {

syntax::TokenSequence set_stream_span(syntax::TokenSequence tokens, syntax::Span span) {
  for (syntax::TokenTree& token : tokens.trees()) token = set_token_span(std::move(token), span);
  return tokens;
}

syntax::TokenTree set_token_span(syntax::TokenTree token, syntax::Span span) {
  if (token.is_group()) token.stream = set_stream_span(std::move(token.stream), span);
  token.span = span;
  return token;
}

}  // namespace tamro::internals
