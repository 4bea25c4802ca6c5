#pragma once

// The engine's one result spelling: a value, or the error that took its place. Parsing rules,
// the lexer and the generator entries all return it; the error is a `CompileError` unless a
// layer says otherwise (the lexer's errors are byte offsets, turned into compile errors by
// whoever knows the span). That default is declared beside `CompileError`, in
// syntax/compile_error.hpp, so that the base knows nothing of the syntax layer.

#include <new>
#include <type_traits>
#include <utility>

#include "base/panic.hpp"

namespace tamro {

template <class T, class E>
class [[nodiscard]] Result {
 public:
  // A pair rather than one by-value parameter, which would move every parsed node once more on
  // its way out of each rule.
  Result(const T& value) : ok_(true) { new (&value_) T(value); }
  Result(T&& value) : ok_(true) { new (&value_) T(std::move(value)); }
  Result(E error) : ok_(false) { new (&error_) E(std::move(error)); }

  Result(const Result& other) : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(other.value_);
    } else {
      new (&error_) E(other.error_);
    }
  }
  Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(std::move(other.value_));
    } else {
      new (&error_) E(std::move(other.error_));
    }
  }
  Result& operator=(const Result& other) {
    if (this != &other) {
      destroy();
      ok_ = other.ok_;
      if (ok_) {
        new (&value_) T(other.value_);
      } else {
        new (&error_) E(other.error_);
      }
    }
    return *this;
  }
  Result& operator=(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      destroy();
      ok_ = other.ok_;
      if (ok_) {
        new (&value_) T(std::move(other.value_));
      } else {
        new (&error_) E(std::move(other.error_));
      }
    }
    return *this;
  }
  ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  // Only on success (a panic otherwise).
  T& value() & {
    if (!ok_) panic("internal error: result holds an error");
    return value_;
  }
  const T& value() const& {
    if (!ok_) panic("internal error: result holds an error");
    return value_;
  }
  T value() && {
    if (!ok_) panic("internal error: result holds an error");
    return std::move(value_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only on failure (a panic otherwise).
  E& error() & {
    if (ok_) panic("internal error: result holds no error");
    return error_;
  }
  const E& error() const& {
    if (ok_) panic("internal error: result holds no error");
    return error_;
  }
  E error() && {
    if (ok_) panic("internal error: result holds no error");
    return std::move(error_);
  }

 private:
  void destroy() {
    if (ok_) {
      value_.~T();
    } else {
      error_.~E();
    }
  }

  union {
    T value_;
    E error_;
  };
  bool ok_;
};

}  // namespace tamro
