#pragma once

// Quoting for generated code: the token builder with the word `PRIVATE`, which stands for the
// path `_tamro::__private229` to the framework's private helpers. In a spanned template or run,
// `_tamro` and the `::` tokens take that span while `__private229` stays at the call site.
//
// Generators build one frame per derive call from `base_frame()` and bind the placeholders that
// all their templates share (generics views, target type); `gen::quote` without a frame serves
// templates that need nothing shared.

#include <string_view>

#include "syntax/quote.hpp"
#include "syntax/tokens.hpp"

namespace tamro::gen {

// A frame holding only the word `PRIVATE`.
syntax::QuoteFrame base_frame();

syntax::TokenSequence quote(std::string_view tmpl, syntax::QuoteArgs args = {});
syntax::TokenSequence quote_spanned(syntax::Span span, std::string_view tmpl,
                                    syntax::QuoteArgs args = {});

}  // namespace tamro::gen
