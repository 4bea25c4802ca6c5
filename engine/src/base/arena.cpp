#include "base/arena.hpp"

#include <cstdint>

namespace tamro {

namespace {

// Under AddressSanitizer every allocation gets a block of its own, so that the sanitizer sees
// where each list ends and which storage outlives its item.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool separate_blocks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool separate_blocks = true;
#else
constexpr bool separate_blocks = false;
#endif
#else
constexpr bool separate_blocks = false;
#endif

// The first block holds the tree of a small item; each further one is twice as large, up to a
// size past which doubling saves no allocations worth having.
constexpr std::size_t first_block_size = 8 * 1024;
constexpr std::size_t max_block_size = 1024 * 1024;

}  // namespace

struct Arena::Block {
  Block* next;
};

Arena::~Arena() {
  for (Block* b = blocks_; b != nullptr;) {
    Block* next = b->next;
    ::operator delete(b);
    b = next;
  }
  // Iteratively: a chain of adopted arenas must not become a recursion.
  for (Arena* a = adopted_; a != nullptr;) {
    Arena* next = a->adopted_;
    a->adopted_ = nullptr;
    delete a;
    a = next;
  }
}

void Arena::adopt(Arena* other) {
  Arena* last = other;
  while (last->adopted_ != nullptr) last = last->adopted_;
  last->adopted_ = adopted_;
  adopted_ = other;
}

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  // The header keeps the storage after it aligned for any node.
  constexpr std::size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) /
                                 alignof(std::max_align_t) * alignof(std::max_align_t);
  const std::size_t needed = size + align;  // with room for the padding
  const std::size_t next_size =
      block_size_ == 0 ? first_block_size
                       : (block_size_ < max_block_size ? 2 * block_size_ : block_size_);
  const bool own_block = separate_blocks || needed > next_size / 2;
  const std::size_t storage = own_block ? needed : next_size;
  Block* b = static_cast<Block*>(::operator new(header + storage));
  b->next = blocks_;
  blocks_ = b;
  char* start = reinterpret_cast<char*>(b) + header;
  if (own_block) {
    // The current block stays open for the allocations after this one.
    return start + ((align - reinterpret_cast<std::uintptr_t>(start)) & (align - 1));
  }
  block_size_ = next_size;
  next_ = start;
  end_ = start + storage;
  return allocate(size, align);
}

ArenaOwner& ArenaOwner::operator=(ArenaOwner&& other) noexcept {
  if (this == &other || other.arena_ == nullptr) return *this;
  if (arena_ == nullptr) {
    arena_ = other.arena_;
  } else {
    arena_->adopt(other.arena_);
  }
  other.arena_ = nullptr;
  return *this;
}

Arena* ArenaOwner::get() {
  if (arena_ == nullptr) arena_ = new Arena();
  return arena_;
}

}  // namespace tamro
