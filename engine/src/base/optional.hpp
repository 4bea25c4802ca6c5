#pragma once

// A value or none, for the engine's own types. `std::optional` costs a source tens of
// milliseconds of compile time for every type it is instantiated for (constraints, traits, a
// stack of base classes), and nearly every source of the engine instantiates it for twenty types
// or more. This one has what the engine uses: empty by default or from `std::nullopt`, built from
// a value or in place, copied and moved, `has_value`, `*` and `->`, `value_or`, `emplace`,
// `reset`, and equality. Every `T` moves without throwing, as the tree's nodes do.

#include <new>
#include <optional>  // std::nullopt_t, std::in_place_t only
#include <type_traits>
#include <utility>

#include "base/hot_inline.hpp"

namespace tamro {

template <class T>
class Optional {
 public:
  TAMRO_HOT_INLINE Optional() noexcept : empty_(), has_(false) {}
  TAMRO_HOT_INLINE Optional(std::nullopt_t) noexcept : empty_(), has_(false) {}
  // A pair rather than one by-value parameter, which would move the value once more.
  Optional(const T& value) : has_(true) { new (&value_) T(value); }
  Optional(T&& value) noexcept : has_(true) { new (&value_) T(std::move(value)); }
  // From what makes a `T` (a string from its literal, say).
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Optional> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>) Optional(U&& value)
      : has_(true) {
    new (&value_) T(std::forward<U>(value));
  }
  template <class... Args>
  explicit Optional(std::in_place_t, Args&&... args) : has_(true) {
    new (&value_) T(std::forward<Args>(args)...);
  }

  Optional(const Optional& other) : has_(other.has_) {
    if (has_) new (&value_) T(other.value_);
  }
  // Checked here rather than in the class, as `Choice` does, for the sources that only name it.
  TAMRO_HOT_INLINE Optional(Optional&& other) noexcept : has_(other.has_) {
    static_assert(std::is_nothrow_move_constructible_v<T>,
                  "an Optional's value moves without throwing");
    if (has_) new (&value_) T(std::move(other.value_));
  }
  Optional& operator=(const Optional& other) {
    if (this != &other) {
      reset();
      if (other.has_) {
        new (&value_) T(other.value_);
        has_ = true;
      }
    }
    return *this;
  }
  Optional& operator=(Optional&& other) noexcept {
    if (has_ && other.has_) {
      value_ = std::move(other.value_);
    } else if (other.has_) {
      new (&value_) T(std::move(other.value_));
      has_ = true;
    } else {
      reset();
    }
    return *this;
  }
  // The parser makes and drops empty ones by the hundred: the test is inline, the rest is `T`'s.
  TAMRO_HOT_INLINE ~Optional() {
    if (has_) value_.~T();
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    new (&value_) T(std::forward<Args>(args)...);
    has_ = true;
    return value_;
  }
  TAMRO_HOT_INLINE void reset() noexcept {
    if (has_) {
      value_.~T();
      has_ = false;
    }
  }

  TAMRO_HOT_INLINE bool has_value() const noexcept { return has_; }
  TAMRO_HOT_INLINE explicit operator bool() const noexcept { return has_; }

  // Only with a value, as with `std::optional`'s.
  TAMRO_HOT_INLINE T& operator*() & noexcept { return value_; }
  TAMRO_HOT_INLINE const T& operator*() const& noexcept { return value_; }
  TAMRO_HOT_INLINE T&& operator*() && noexcept { return std::move(value_); }
  TAMRO_HOT_INLINE T* operator->() noexcept { return &value_; }
  TAMRO_HOT_INLINE const T* operator->() const noexcept { return &value_; }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_ ? value_ : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return has_ ? std::move(value_) : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const Optional& a, std::nullopt_t) noexcept { return !a.has_; }
  friend bool operator==(const Optional& a, const Optional& b) {
    return a.has_ == b.has_ && (!a.has_ || a.value_ == b.value_);
  }
  template <class U>
  friend bool operator==(const Optional& a, const U& b) {
    return a.has_ && a.value_ == b;
  }

 private:
  union {
    char empty_;
    T value_;
  };
  bool has_;
};

}  // namespace tamro
