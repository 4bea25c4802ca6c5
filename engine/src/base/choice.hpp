#pragma once

// `Choice<Ts...>`: a value that is one of a fixed list of types, the sum type of the syntax tree
// and of the token builder's arguments.
//
// The standard variant would do, at a price paid in every file that names a node type: its
// tower of base classes, its triviality traits and its visitation tables are instantiated for
// every list of alternatives, and that was the largest share of the engine's compile time. This
// one keeps to what the engine uses: construction from exactly one of the alternatives, copy and
// move through one small function per alternative, `get_if`, `holds_alternative`, `get` and a
// one-argument `visit`. All alternatives must move without throwing, so that a move never
// leaves a value that is none of them.

#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "base/panic.hpp"

namespace tamro {

// The alternative that holds nothing.
struct Absent {
  friend constexpr bool operator==(Absent, Absent) = default;
};

namespace choice_detail {

template <std::size_t I, class T, class... Ts>
struct TypeAt {
  using type = typename TypeAt<I - 1, Ts...>::type;
};
template <class T, class... Ts>
struct TypeAt<0, T, Ts...> {
  using type = T;
};

// The position of `T` among `Ts` (`sizeof...(Ts)` when it is none of them).
template <class T, class... Ts>
constexpr std::size_t index_of() {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
    if (same[i]) return i;
  }
  return sizeof...(Ts);
}

constexpr std::size_t largest(std::initializer_list<std::size_t> sizes) {
  std::size_t most = 1;
  for (std::size_t size : sizes) most = size > most ? size : most;
  return most;
}

template <class T>
void destroy(void* p) noexcept {
  static_cast<T*>(p)->~T();
}
template <class T>
void copy_construct(void* to, const void* from) {
  ::new (to) T(*static_cast<const T*>(from));
}
// The moves must not throw: checked here, where a move is made, rather than in the class, since
// the check declares every alternative's special members, which a source that only names the
// type would not pay for otherwise (1-2% of the engine's compile).
template <class T>
void move_construct(void* to, void* from) noexcept {
  static_assert(std::is_nothrow_move_constructible_v<T>,
                "a move between alternatives must not throw");
  ::new (to) T(std::move(*static_cast<T*>(from)));
}
template <class T>
void copy_assign(void* to, const void* from) {
  *static_cast<T*>(to) = *static_cast<const T*>(from);
}
template <class T>
void move_assign(void* to, void* from) noexcept {
  *static_cast<T*>(to) = std::move(*static_cast<T*>(from));
}

template <class R, class F, class T>
R call(F& f, void* p) {
  return static_cast<F&&>(f)(*static_cast<T*>(p));
}
template <class R, class F, class T>
R call_const(F& f, const void* p) {
  return static_cast<F&&>(f)(*static_cast<const T*>(p));
}

// Each alternative's step, by index: variable templates rather than static members of the class,
// whose initializers the compiler would instantiate with the class (every alternative's copy and
// assignment) in each source that only names the type.
template <class... Ts>
inline constexpr void (*destructors[])(void*) noexcept = {&destroy<Ts>...};
template <class... Ts>
inline constexpr void (*copy_constructors[])(void*, const void*) = {&copy_construct<Ts>...};
template <class... Ts>
inline constexpr void (*move_constructors[])(void*, void*) noexcept = {&move_construct<Ts>...};
template <class... Ts>
inline constexpr void (*copy_assignments[])(void*, const void*) = {&copy_assign<Ts>...};
template <class... Ts>
inline constexpr void (*move_assignments[])(void*, void*) noexcept = {&move_assign<Ts>...};

}  // namespace choice_detail

template <class... Ts>
class Choice {
  static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) < 255);

  using First = typename choice_detail::TypeAt<0, Ts...>::type;

 public:
  template <class T>
  static constexpr std::size_t index_of = choice_detail::index_of<T, Ts...>();
  template <class T>
  static constexpr bool is_alternative = index_of<std::remove_cvref_t<T>> < sizeof...(Ts);
  template <std::size_t I>
  using Alternative = typename choice_detail::TypeAt<I, Ts...>::type;

  Choice() noexcept(std::is_nothrow_default_constructible_v<First>) { ::new (storage_) First(); }
  template <class T>
  requires is_alternative<T> Choice(T&& value)
      : index_(static_cast<unsigned char>(index_of<std::remove_cvref_t<T>>)) {
    ::new (storage_) std::remove_cvref_t<T>(std::forward<T>(value));
  }
  template <class T, class... Args>
  requires is_alternative<T>
  explicit Choice(std::in_place_type_t<T>, Args&&... args)
      : index_(static_cast<unsigned char>(index_of<T>)) {
    ::new (storage_) T(std::forward<Args>(args)...);
  }
  Choice(const Choice& other) : index_(other.index_) {
    choice_detail::copy_constructors<Ts...>[index_](storage_, other.storage_);
  }
  Choice(Choice&& other) noexcept : index_(other.index_) {
    choice_detail::move_constructors<Ts...>[index_](storage_, other.storage_);
  }
  Choice& operator=(const Choice& other) {
    if (index_ == other.index_) {
      choice_detail::copy_assignments<Ts...>[index_](storage_, other.storage_);
    } else if (this != &other) {
      Choice copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Choice& operator=(Choice&& other) noexcept {
    if (index_ == other.index_) {
      choice_detail::move_assignments<Ts...>[index_](storage_, other.storage_);
    } else {
      choice_detail::destructors<Ts...>[index_](storage_);
      choice_detail::move_constructors<Ts...>[other.index_](storage_, other.storage_);
      index_ = other.index_;
    }
    return *this;
  }
  template <class T>
  requires is_alternative<T> Choice& operator=(T&& value) {
    using D = std::remove_cvref_t<T>;
    if (index_ == index_of<D>) {
      *ptr<D>() = std::forward<T>(value);
    } else {
      emplace<D>(std::forward<T>(value));
    }
    return *this;
  }
  ~Choice() { choice_detail::destructors<Ts...>[index_](storage_); }

  std::size_t index() const noexcept { return index_; }

  // Replaces the value by a `T` built from `args`; a `T` that may throw while it is built is
  // built aside first, so that a throw leaves the old value.
  template <class T, class... Args>
  requires is_alternative<T> T& emplace(Args&&... args) {
    if constexpr (std::is_nothrow_constructible_v<T, Args...>) {
      choice_detail::destructors<Ts...>[index_](storage_);
      ::new (storage_) T(std::forward<Args>(args)...);
    } else {
      T made(std::forward<Args>(args)...);
      choice_detail::destructors<Ts...>[index_](storage_);
      ::new (storage_) T(std::move(made));
    }
    index_ = static_cast<unsigned char>(index_of<T>);
    return *ptr<T>();
  }

  template <class T>
  bool holds() const noexcept {
    return index_ == index_of<T>;
  }
  template <class T>
  T* get_if() noexcept {
    return index_ == index_of<T> ? ptr<T>() : nullptr;
  }
  template <class T>
  const T* get_if() const noexcept {
    return index_ == index_of<T> ? ptr<T>() : nullptr;
  }

  void* storage() noexcept { return storage_; }
  const void* storage() const noexcept { return storage_; }

 private:
  template <class T>
  T* ptr() noexcept {
    return std::launder(reinterpret_cast<T*>(storage_));
  }
  template <class T>
  const T* ptr() const noexcept {
    return std::launder(reinterpret_cast<const T*>(storage_));
  }

  alignas(Ts...) unsigned char storage_[choice_detail::largest({sizeof(Ts)...})];
  unsigned char index_ = 0;
};

template <class T, class... Ts>
T* get_if(Choice<Ts...>* choice) noexcept {
  return choice != nullptr ? choice->template get_if<T>() : nullptr;
}
template <class T, class... Ts>
const T* get_if(const Choice<Ts...>* choice) noexcept {
  return choice != nullptr ? choice->template get_if<T>() : nullptr;
}
template <std::size_t I, class... Ts>
auto* get_if(Choice<Ts...>* choice) noexcept {
  return get_if<typename Choice<Ts...>::template Alternative<I>>(choice);
}
template <std::size_t I, class... Ts>
const auto* get_if(const Choice<Ts...>* choice) noexcept {
  return get_if<typename Choice<Ts...>::template Alternative<I>>(choice);
}

template <class T, class... Ts>
bool holds_alternative(const Choice<Ts...>& choice) noexcept {
  return choice.template holds<T>();
}

// The alternative `T`, which the value must be.
template <class T, class... Ts>
T& get(Choice<Ts...>& choice) {
  T* value = choice.template get_if<T>();
  if (value == nullptr) panic("a choice read as an alternative it does not hold");
  return *value;
}
template <class T, class... Ts>
const T& get(const Choice<Ts...>& choice) {
  const T* value = choice.template get_if<T>();
  if (value == nullptr) panic("a choice read as an alternative it does not hold");
  return *value;
}

// `f` called with the alternative the value holds; every call must return the same type.
template <class F, class... Ts>
decltype(auto) visit(F&& f, Choice<Ts...>& choice) {
  using First = typename Choice<Ts...>::template Alternative<0>;
  using R = decltype(static_cast<F&&>(f)(std::declval<First&>()));
  static constexpr R (*calls[])(F&, void*) = {&choice_detail::call<R, F, Ts>...};
  return calls[choice.index()](f, choice.storage());
}
template <class F, class... Ts>
decltype(auto) visit(F&& f, const Choice<Ts...>& choice) {
  using First = typename Choice<Ts...>::template Alternative<0>;
  using R = decltype(static_cast<F&&>(f)(std::declval<const First&>()));
  static constexpr R (*calls[])(F&, const void*) = {&choice_detail::call_const<R, F, Ts>...};
  return calls[choice.index()](f, choice.storage());
}

}  // namespace tamro
