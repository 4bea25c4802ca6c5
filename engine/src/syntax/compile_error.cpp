#include "syntax/compile_error.hpp"

#include "syntax/literal.hpp"

namespace tamro::syntax {

CompileError error_spanning(const TokenSequence& tokens, std::string message) {
  return CompileError(std::move(message), tokens.first_span(), tokens.last_span());
}

namespace {

TokenSequence attribute(std::string_view name, TokenSequence args) {
  TokenSequence inner;
  inner.push_ident(name);
  inner.push_group(Delimiter::Parenthesis, std::move(args));
  TokenSequence out;
  out.push_punct('#');
  out.push_group(Delimiter::Bracket, std::move(inner));
  return out;
}

// `#[allow(unused_extern_crates, clippy::useless_attribute)] extern crate core as __core;`
TokenSequence core_import() {
  TokenSequence lints;
  lints.push_ident("unused_extern_crates");
  lints.push_punct(',');
  lints.push_ident("clippy");
  lints.push_punct(':', Spacing::Joint);
  lints.push_punct(':');
  lints.push_ident("useless_attribute");
  TokenSequence out = attribute("allow", std::move(lints));
  out.push_ident("extern");
  out.push_ident("crate");
  out.push_ident("core");
  out.push_ident("as");
  out.push_ident("__core");
  out.push_punct(';');
  return out;
}

}  // namespace

TokenSequence compile_error_tokens(const CompileError& error) {
  TokenSequence body = core_import();
  body.reserve(body.size() + 6 * error.messages().size());
  for (const ErrorMessage& m : error.messages()) {
    body.push_ident("__core", m.start);
    body.push_punct(':', Spacing::Joint, m.start);
    body.push_punct(':', Spacing::Alone, m.start);
    body.push_ident("compile_error", m.start);
    body.push_punct('!', Spacing::Alone, m.start);
    TokenSequence message;
    message.push_literal(string_literal_text(m.text), m.end);
    body.push_group(Delimiter::Brace, std::move(message), m.end);
  }
  TokenSequence out;
  out.push_ident("const");
  out.push_ident("_");
  out.push_punct(':');
  out.push_group(Delimiter::Parenthesis, TokenSequence());
  out.push_punct('=');
  out.push_group(Delimiter::Brace, std::move(body));
  out.push_punct(';');
  return out;
}

}  // namespace tamro::syntax
