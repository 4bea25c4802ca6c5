#pragma once

// Re-spanning: giving copied or program-made tokens the span of the user token they stand for,
// so that the compiler points at that token.

#include "syntax/tokens.hpp"

namespace tamro::internals {

// Every token of the sequence, groups and their contents included, gets `span`.
syntax::TokenSequence set_stream_span(syntax::TokenSequence tokens, syntax::Span span);

// The token gets `span`; a group first has its contents re-spanned.
syntax::TokenTree set_token_span(syntax::TokenTree token, syntax::Span span);

}  // namespace tamro::internals
