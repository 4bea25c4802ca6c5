/*
 * Builds errors from token ranges and turns them into tokens that make the Rust compiler report
 * each message.
 */
#include "syntax/compile_error.hpp"

#include "syntax/literal.hpp"

namespace tamro::syntax {

CompileError error_spanning(const TokenSequence& tokens, std::string message) {
  return CompileError(std::move(message), tokens.first_span(), tokens.last_span());
}

TokenSequence compile_error_tokens(const CompileError& error) {
  TokenSequence out;
  // Each message adds eight top-level tokens: seven up to `!` and one brace group, whose literal
  // sits inside it. Two messages reserve 16.
  out.reserve(8 * error.messages().size());
  for (const ErrorMessage& m : error.messages()) {
    // Joint spacing ties this colon to the next, so the pair reads as `::`.
    out.push_punct(':', Spacing::Joint, m.start);
    out.push_punct(':', Spacing::Alone, m.start);
    out.push_ident("core", m.start);
    out.push_punct(':', Spacing::Joint, m.start);
    out.push_punct(':', Spacing::Alone, m.start);
    out.push_ident("compile_error", m.start);
    out.push_punct('!', Spacing::Alone, m.start);
    TokenSequence message;
    message.push_literal(string_literal_text(m.text), m.end);
    out.push_group(Delimiter::Brace, std::move(message), m.end);
  }
  return out;
}

}  // namespace tamro::syntax
