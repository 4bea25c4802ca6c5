#pragma once

// The error collector: gathers every problem one derive call finds in the user's item, so that
// the call reports all of them at once. Builders receive it by const reference and still report
// to it; the generator entry finishes it exactly once.

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace tamro::internals {

// Destroying an open collector raises the panic "forgot to check for errors", except while any
// exception is unwinding. That check throws from the destructor, so keep a collector as a local
// variable or a direct member of a class whose destructor is not marked noexcept: held by a
// standard wrapper or smart pointer (whose destructors are noexcept), or by a class with a
// noexcept destructor, it would be destroyed in a noexcept context, where the panic becomes
// termination.
class ErrorCollector {
 public:
  static ErrorCollector start() { return ErrorCollector(); }

  ErrorCollector(const ErrorCollector&) = delete;
  ErrorCollector& operator=(const ErrorCollector&) = delete;
  ~ErrorCollector() noexcept(false);

  // Reports `message` over the span range of `node`: from its first token to its last, the call
  // site when it prints to nothing. A message is any text, a `syntax::CompileError` (its first
  // message's text) or a value with `message()` returning text.
  template <class Node, class Message>
  void report_spanned(const Node& node, Message&& message) const {
    const Recording recording(*this);
    syntax::TokenSequence tokens;
    syntax::to_tokens(node, tokens);
    recording.append(syntax::error_spanning(tokens, message_text(std::forward<Message>(message))));
  }

  // Appends an error the parser already built, with its own spans and messages.
  void push_parse_error(syntax::CompileError error) const;

  // Nothing when no error was reported; otherwise the first error with every later one
  // combined into it, so its messages stand in report order.
  Optional<syntax::CompileError> finish() &&;

 private:
  ErrorCollector() : pending_(std::in_place) {}

  // Open for the duration of one report; refuses a finished collector and a report made while
  // another one is still being recorded.
  class Recording {
   public:
    explicit Recording(const ErrorCollector& collector);
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording() { collector_.recording_ = false; }
    void append(syntax::CompileError error) const;

   private:
    const ErrorCollector& collector_;
  };

  template <class Message>
  static std::string message_text(Message&& message) {
    using M = std::remove_cvref_t<Message>;
    if constexpr (std::is_same_v<M, syntax::CompileError>) {
      return message.messages().front().text;
    } else if constexpr (std::is_constructible_v<std::string, Message&&>) {
      return std::string(std::forward<Message>(message));
    } else {
      static_assert(
          requires {
            { message.message() } -> std::convertible_to<std::string>;
          },
          "a message is text, a CompileError or a value with message()");
      return std::string(message.message());
    }
  }

  // Present while open, absent once finished.
  mutable Optional<List<syntax::CompileError>> pending_;
  mutable bool recording_ = false;
};

}  // namespace tamro::internals
