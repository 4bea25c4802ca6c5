#pragma once

// `List<T>`, the engine's vector (see below).
//
// base/ holds the engine's own containers and primitives (this list, `Choice`, `Optional`,
// `Result`, the arena, `FunctionRef`, `TAMRO_HOT_INLINE`, the sorted-range search, the panic):
// nothing in it knows Rust syntax, and it includes only the standard library. They live in the
// root namespace `tamro`, in which every other folder's namespace nests (`tamro::syntax`,
// `tamro::internals`, `tamro::ser`, `tamro::de`, `tamro::bridge`), so every layer names them
// unqualified.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "base/arena.hpp"
#include "base/hot_inline.hpp"

namespace tamro {

// Panics with `what`, a broken use of a list (its length is kept in 32 bits, which no
// derive input comes near).
[[noreturn]] void list_fault(const char* what);

// The engine's vector: the lists of the syntax tree, of token sequences and of everything else.
// A list of the tree takes its storage from the arena it names; any other list, and every copy,
// from the heap. Moving a list, or swapping two, takes the arena along.
//
// A vector of its own rather than `std::vector`: the derive's unoptimised build calls out of line
// for every step of the standard one (a move is a swap of three pointers and the allocator
// through several calls), it is a third smaller (nearly every node holds one or two), and each
// element type costs a source well under half the compile time of the standard one's, whose
// members bring their allocator traits, iterator wrappers and growth policy along (the engine's
// whole compile took about a sixth less CPU when its last standard vectors went).
template <class T>
class List {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  List() = default;
  explicit List(Arena* arena) : arena_(arena) {}
  List(const List& other) : List() { append_copies(other); }
  List(std::initializer_list<T> items) : List() {
    reserve(items.size());
    assign(items.begin(), items.end());
  }
  template <class It>
  requires(!std::is_integral_v<It>) List(It first, It last) : List() { assign(first, last); }
  explicit List(std::size_t count) : List() { resize(count); }
  List(std::size_t count, const T& value) : List() { resize(count, value); }
  TAMRO_HOT_INLINE List(List&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_), arena_(other.arena_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }
  List& operator=(const List& other) {
    if (this != &other) *this = List(other);
    return *this;
  }
  TAMRO_HOT_INLINE List& operator=(List&& other) noexcept {
    // Taken before the old items go: `other` may live inside one of them.
    List taken(static_cast<List&&>(other));
    swap(taken);
    return *this;
  }
  TAMRO_HOT_INLINE ~List() {
    if (data_ != nullptr) release();
  }

  TAMRO_HOT_INLINE std::size_t size() const { return size_; }
  TAMRO_HOT_INLINE bool empty() const { return size_ == 0; }
  TAMRO_HOT_INLINE std::size_t capacity() const { return capacity_; }
  TAMRO_HOT_INLINE Arena* arena() const { return arena_; }
  TAMRO_HOT_INLINE T* data() { return data_; }
  TAMRO_HOT_INLINE const T* data() const { return data_; }
  TAMRO_HOT_INLINE T* begin() { return data_; }
  TAMRO_HOT_INLINE T* end() { return data_ + size_; }
  TAMRO_HOT_INLINE const T* begin() const { return data_; }
  TAMRO_HOT_INLINE const T* end() const { return data_ + size_; }
  TAMRO_HOT_INLINE T& operator[](std::size_t i) { return data_[i]; }
  TAMRO_HOT_INLINE const T& operator[](std::size_t i) const { return data_[i]; }
  // Checked: for tests.
  const T& at(std::size_t i) const {
    if (i >= size_) list_fault("a list indexed past its end");
    return data_[i];
  }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  TAMRO_HOT_INLINE void push_back(const T& value) { emplace_back(value); }
  TAMRO_HOT_INLINE void push_back(T&& value) { emplace_back(static_cast<T&&>(value)); }
  template <class... Args>
  TAMRO_HOT_INLINE T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return grow_emplace(static_cast<Args&&>(args)...);
    T* slot = new (data_ + size_) T(static_cast<Args&&>(args)...);
    ++size_;
    return *slot;
  }
  void pop_back() { data_[--size_].~T(); }
  void clear() {
    for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
    size_ = 0;
  }
  // `count` items, the last ones dropped or made (as `T()` or copies of `value`).
  void resize(std::size_t count) { resize_with(count); }
  void resize(std::size_t count, const T& value) { resize_with(count, value); }
  void assign(std::size_t count, const T& value) {
    clear();
    resize(count, value);
  }
  template <class It>
  requires(!std::is_integral_v<It>) void assign(It first, It last) {
    clear();
    for (; first != last; ++first) emplace_back(*first);
  }
  // Room for `count` items in all.
  TAMRO_HOT_INLINE void reserve(std::size_t count) {
    if (count <= capacity_) return;
    // The usual case, the first room of a list of the tree, taken from its arena inline: the
    // parser reserves for nearly every list it starts.
    if (data_ == nullptr && arena_ != nullptr && count <= UINT32_MAX) {
      data_ = static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T)));
      capacity_ = static_cast<std::uint32_t>(count);
      return;
    }
    move_to(allocate(count), count);
  }
  // Removes `[first, last)`, moving the items after it forward.
  T* erase(const T* first, const T* last) {
    const std::size_t from = static_cast<std::size_t>(first - data_);
    std::size_t count = static_cast<std::size_t>(last - first);
    if (count == 0) return data_ + from;  // moving each item onto itself would empty it
    for (std::size_t i = from; i + count < size_; ++i)
      data_[i] = static_cast<T&&>(data_[i + count]);
    for (; count > 0; --count) pop_back();
    return data_ + from;
  }
  T* erase(const T* position) { return erase(position, position + 1); }
  // Inserts `value` before `position`.
  T* insert(const T* position, T value) {
    const std::size_t at = static_cast<std::size_t>(position - data_);
    emplace_back(static_cast<T&&>(value));
    for (std::size_t i = size_ - 1; i > at; --i) {
      T moved(static_cast<T&&>(data_[i]));
      data_[i] = static_cast<T&&>(data_[i - 1]);
      data_[i - 1] = static_cast<T&&>(moved);
    }
    return data_ + at;
  }

  // Inserts the items of `[first, last)`, a range of another list, before `position`.
  template <class It>
  T* insert(const T* position, It first, It last) {
    const std::size_t at = static_cast<std::size_t>(position - data_);
    const std::size_t old_size = size_;
    for (; first != last; ++first) emplace_back(*first);
    // Rotated into place: the old tail, then the new items, each reversed, then all of it.
    reverse(data_ + at, data_ + old_size);
    reverse(data_ + old_size, data_ + size_);
    reverse(data_ + at, data_ + size_);
    return data_ + at;
  }

  void swap(List& other) noexcept {
    T* data = data_;
    data_ = other.data_;
    other.data_ = data;
    std::uint32_t n = size_;
    size_ = other.size_;
    other.size_ = n;
    n = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = n;
    Arena* arena = arena_;
    arena_ = other.arena_;
    other.arena_ = arena;
  }

  friend bool operator==(const List& a, const List& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) return false;
    }
    return true;
  }

 private:
  T* allocate(std::size_t count) {
    if (count > UINT32_MAX) list_fault("a list of more than 2^32 items");
    if (arena_ != nullptr) return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T)));
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  // Destroys the items and gives back the storage (to the heap; an arena's goes with the arena).
  void release() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
    }
    if (arena_ == nullptr) ::operator delete(data_);
  }
  // Moves the items into `storage` of room for `count`, which becomes the list's.
  void move_to(T* storage, std::size_t count) {
    static_assert(std::is_nothrow_move_constructible_v<T>, "a list's items move without throwing");
    for (std::size_t i = 0; i < size_; ++i) new (storage + i) T(static_cast<T&&>(data_[i]));
    if (data_ != nullptr) release();
    data_ = storage;
    capacity_ = static_cast<std::uint32_t>(count);
  }
  // `resize`, the made items built from `value` (none or one).
  template <class... Value>
  void resize_with(std::size_t count, const Value&... value) {
    while (size_ > count) pop_back();
    reserve(count);
    while (size_ < count) emplace_back(value...);
  }
  static void reverse(T* first, T* last) {
    for (; first != last && first != --last; ++first) {
      T moved(static_cast<T&&>(*first));
      *first = static_cast<T&&>(*last);
      *last = static_cast<T&&>(moved);
    }
  }
  template <class... Args>
  T& grow_emplace(Args&&... args) {
    const std::size_t count = capacity_ == 0 ? 1 : 2 * std::size_t{capacity_};
    T* storage = allocate(count);
    // Made first: the arguments may be items of this list.
    T* slot;
    if constexpr (std::is_nothrow_constructible_v<T, Args&&...>) {
      slot = new (storage + size_) T(static_cast<Args&&>(args)...);
    } else {
      try {
        slot = new (storage + size_) T(static_cast<Args&&>(args)...);
      } catch (...) {
        if (arena_ == nullptr) ::operator delete(storage);
        throw;
      }
    }
    move_to(storage, count);
    ++size_;
    return *slot;
  }
  // `other` is another list.
  void append_copies(const List& other) {
    reserve(size_ + other.size_);
    for (std::size_t i = 0; i < other.size_; ++i) {
      new (data_ + size_) T(other.data_[i]);
      ++size_;
    }
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  Arena* arena_ = nullptr;
};

}  // namespace tamro
