#pragma once

// Storage for the syntax tree of one parsed item: the lists and boxed nodes that the parser
// makes are cut from a few large blocks instead of taking one heap allocation each (malloc and
// free were a quarter of lexing and parsing), and the blocks go back together when the item
// goes.
//
// Nodes keep their value semantics: a copy of a node is allocated on the heap and owes the
// arena nothing; a node moved out of the item still points into it, so it must not outlive the
// item (the derive keeps the item for the whole call).

#include <cstddef>

#include "base/hot_inline.hpp"

namespace tamro {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // `size` bytes aligned for any node (`alignof(std::max_align_t)` at most).
  TAMRO_HOT_INLINE void* allocate(std::size_t size, std::size_t align) {
    const std::size_t pad = (align - reinterpret_cast<std::size_t>(next_)) & (align - 1);
    if (size + pad > static_cast<std::size_t>(end_ - next_)) return allocate_slow(size, align);
    char* p = next_ + pad;
    next_ = p + size;
    return p;
  }

  // Takes `other` (made with `new`), which lists may still allocate from, to delete it with
  // this one.
  void adopt(Arena* other);

 private:
  struct Block;
  void* allocate_slow(std::size_t size, std::size_t align);

  char* next_ = nullptr;
  char* end_ = nullptr;
  Block* blocks_ = nullptr;
  std::size_t block_size_ = 0;
  Arena* adopted_ = nullptr;
};

// The owner of an arena. The arena itself stays where it is, since every list allocated in it
// points to it: moving the owner moves only the pointer. A copy owns nothing (the nodes it sits
// next to were copied to the heap); assigning one owner to another keeps both arenas alive,
// since the old nodes may still hold storage of either until they are replaced.
class ArenaOwner {
 public:
  ArenaOwner() = default;
  ArenaOwner(const ArenaOwner&) {}
  ArenaOwner(ArenaOwner&& other) noexcept : arena_(other.arena_) { other.arena_ = nullptr; }
  ArenaOwner& operator=(const ArenaOwner&) { return *this; }
  ArenaOwner& operator=(ArenaOwner&& other) noexcept;
  ~ArenaOwner() { delete arena_; }

  // The arena, made on first use.
  Arena* get();

 private:
  Arena* arena_ = nullptr;
};

}  // namespace tamro
