#pragma once

// Quoting for generated code: the token builder with the word `PRIVATE`, which stands for the
// path `_tamro::__private229` to the framework's private helpers. In a spanned template or run,
// `_tamro` and the `::` tokens take that span while `__private229` stays at the call site.
//
// Generators build one frame per derive call from `base_frame()` and bind the placeholders that
// all their templates share (generics views, target type); `gen::quote` without a frame serves
// templates that need nothing shared.
//
// The frames of both generators (ser/ser_target.hpp, de/de_target.hpp) bind these names alike:
//   #impl_generics   the parameters the implementation declares, with their bounds (the
//                    Deserialize frame puts the deserializer lifetime `'de` first)
//   #type_generics   the derived type's arguments: `<'a, T>`, nothing without parameters
//   #where_clause    the bounded where clause, nothing when empty
//   #type            the type path followed by #type_generics: `W<'a, T>`
//   #value_path      the type in expression and pattern position: the `remote` path with
//                    turbofish, or the type's identifier
// Each target header lists the few names that only its frame binds.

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
