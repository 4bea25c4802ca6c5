#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tamro {

// The engine's only exception type: a broken internal invariant. It never crosses the
// `extern "C"` boundary; the bridge turns it into a Rust panic with the same message.
class Panic : public std::exception {
 public:
  explicit Panic(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

[[noreturn]] inline void panic(std::string message) { throw Panic(std::move(message)); }

// "internal error: entered unreachable code", with ": reason" when a reason is given.
[[noreturn]] inline void unreachable(std::string_view reason = {}) {
  std::string message = "internal error: entered unreachable code";
  if (!reason.empty()) {
    message += ": ";
    message += reason;
  }
  throw Panic(std::move(message));
}

}  // namespace tamro
