/*
 * Turns a token range into an error's start and end spans, and later renders the collected
 * messages back into Rust tokens that make the build fail.
 */
#include "syntax/compile_error.hpp"

#include "syntax/quote.hpp"

namespace tamro::syntax {

CompileError error_spanning(const TokenSequence& tokens, std::string message) {
  return CompileError(std::move(message), tokens.first_span(), tokens.last_span());
}

TokenSequence compile_error_tokens(const CompileError& error) {
  // Each message has its own span pair, so its call is quoted separately and spliced in
  // afterwards: two messages give two calls inside one `const _` block.
  List<TokenSequence> calls;
  calls.reserve(error.messages().size());
  for (const ErrorMessage& m : error.messages()) {
    calls.push_back(
        quote("#@start(__core::compile_error!) #@end({ #message })",
              {{"start", m.start}, {"end", m.end}, {"message", string_lit(m.text, m.end)}}));
  }
  return quote(R"rs(
    const _: () = {
        #[allow(unused_extern_crates, clippy::useless_attribute)]
        extern crate core as __core;
        #(#calls)*
    };
  )rs",
               {{"calls", std::move(calls)}});
}

}  // namespace tamro::syntax
