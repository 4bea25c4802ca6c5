#pragma once

// A non-owning reference to a callable: what a walk that calls back into its caller takes
// instead of a `std::function`, whose header costs every including source a good part of a
// second and whose call may allocate. It refers to the callable it was made from, so it must not
// outlive it: take it as a parameter, never store one made from a temporary.

#include <type_traits>
#include <utility>

namespace tamro {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
           std::is_invocable_r_v<R, F&, Args...>) FunctionRef(F&& callable)
  noexcept
      : object_(const_cast<void*>(static_cast<const void*>(&callable))),
        call_(&call<std::remove_reference_t<F>>) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  template <class F>
  static R call(void* object, Args... args) {
    return (*static_cast<F*>(object))(std::forward<Args>(args)...);
  }

  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace tamro
