#pragma once

// Compile errors: messages with the span range they underline, combined in report order and
// emitted as one `compile_error!` invocation each.

#include <string>

#include "base/list.hpp"
#include "base/result.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

struct ErrorMessage {
  std::string text;
  Span start;
  Span end;
};

class CompileError {
 public:
  CompileError(std::string message, Span start, Span end) {
    messages_.push_back({std::move(message), start, end});
  }
  CompileError(std::string message, Span span) : CompileError(std::move(message), span, span) {}

  const List<ErrorMessage>& messages() const { return messages_; }
  // Appends every message of `other` after this error's own, keeping their order.
  void combine(CompileError other) {
    for (ErrorMessage& m : other.messages_) messages_.push_back(std::move(m));
  }

 private:
  List<ErrorMessage> messages_;
};

// An error whose span runs from the first to the last token of `tokens` (the call site when the
// sequence is empty).
CompileError error_spanning(const TokenSequence& tokens, std::string message);

// `const _: () = { extern crate core as __core; ... };` holding one
// `__core::compile_error! { "MESSAGE" }` per message, in order: the tokens from `__core` to `!`
// carry the message's start span, the brace group and the literal its end span, everything else
// the call site. rustc underlines an invocation from its first token to its last only when both
// carry the user's spans (a macro-made first token shrinks the range to that token and adds a
// note about the derive), so the path starts at the user's span and resolves in the user's
// edition: `::core` would name a module of the crate root in a 2015 crate, whereas `__core` is
// found in the block in every edition, and nothing outside the block can shadow it.
TokenSequence compile_error_tokens(const CompileError& error);

}  // namespace tamro::syntax

namespace tamro {

// A result fails with a compile error unless its layer says otherwise.
template <class T, class E = syntax::CompileError>
class Result;

}  // namespace tamro
