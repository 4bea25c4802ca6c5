#include "base/list.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/arena.hpp"

using tamro::Arena;
using tamro::List;

namespace {

// The list against the standard vector as the model, in an arena and on the heap:
// inserting and erasing anywhere move the other items and destroy exactly the ones removed
// (long strings, so that the sanitizer sees a lost or doubly freed one).
TEST(List, edits_match_a_standard_vector_in_an_arena_and_on_the_heap) {
  enum class Op { Push, InsertAt, EraseAt, EraseRange, PopBack, Clear };
  struct Step {
    Op op;
    std::size_t at;
    std::size_t count;  // pushes, or the length of an erased range
  };
  const Step steps[] = {{Op::Push, 0, 5},       {Op::InsertAt, 0, 0},    {Op::InsertAt, 3, 0},
                        {Op::InsertAt, 7, 0},   {Op::EraseAt, 0, 0},     {Op::EraseAt, 6, 0},
                        {Op::EraseRange, 1, 3}, {Op::EraseRange, 0, 0},  {Op::PopBack, 0, 0},
                        {Op::Push, 0, 20},      {Op::EraseRange, 0, 22}, {Op::Push, 0, 3},
                        {Op::Clear, 0, 0},      {Op::Push, 0, 2}};
  for (const bool in_arena : {true, false}) {
    Arena arena;
    List<std::string> list(in_arena ? &arena : nullptr);
    std::vector<std::string> model;
    int next = 0;
    const auto fresh = [&] { return "item " + std::to_string(next++) + std::string(40, '.'); };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
      const Step& s = steps[k];
      switch (s.op) {
        case Op::Push:
          for (std::size_t i = 0; i < s.count; ++i) {
            const std::string v = fresh();
            list.push_back(v);
            model.push_back(v);
          }
          break;
        case Op::InsertAt: {
          const std::string v = fresh();
          list.insert(list.begin() + s.at, v);
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(s.at), v);
          break;
        }
        case Op::EraseAt:
          list.erase(list.begin() + s.at);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(s.at));
          break;
        case Op::EraseRange:
          list.erase(list.begin() + s.at, list.begin() + s.at + s.count);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(s.at),
                      model.begin() + static_cast<std::ptrdiff_t>(s.at + s.count));
          break;
        case Op::PopBack:
          list.pop_back();
          model.pop_back();
          break;
        case Op::Clear:
          list.clear();
          model.clear();
          break;
      }
      ASSERT_EQ(std::vector<std::string>(list.begin(), list.end()), model)
          << "step " << k << (in_arena ? " in the arena" : " on the heap");
    }
  }
}

// An item of the list itself appended while the list is full (the new storage is filled before
// the old goes); a copy owes the arena nothing; a list assigned from a list inside one of its own
// items takes that list before its old items go.
TEST(List, appends_copies_and_assignments_that_reach_into_the_list_itself) {
  struct Node {
    std::string name;
    List<Node> children;
  };
  Arena arena;
  List<std::string> words(&arena);
  words.push_back(std::string(40, 'a'));
  for (int i = 0; i < 6; ++i) words.push_back(words[0]);
  EXPECT_EQ(words.size(), 7u);
  for (const std::string& w : words) EXPECT_EQ(w, std::string(40, 'a'));

  const List<std::string> copy = words;
  EXPECT_EQ(copy.arena(), nullptr);
  EXPECT_TRUE(copy == words);

  List<Node> tree(&arena);
  tree.push_back(Node{std::string(40, 'p'), List<Node>(&arena)});
  tree[0].children.push_back(Node{std::string(40, 'c'), {}});
  tree[0].children.push_back(Node{std::string(40, 'd'), {}});
  tree = std::move(tree[0].children);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].name, std::string(40, 'c'));
  EXPECT_EQ(tree[1].name, std::string(40, 'd'));
}

// The ways to make and refill a list that the engine's code uses beside appending: from a brace
// list, from a range of another container, `resize` both ways (made items are `T()` or copies
// of the value given), `assign`.
TEST(List, construction_resize_and_assign_match_a_standard_vector) {
  const std::string a(40, 'a');
  const std::string b(40, 'b');
  const List<std::string> braced{a, b, a};
  EXPECT_EQ(std::vector<std::string>(braced.begin(), braced.end()),
            (std::vector<std::string>{a, b, a}));
  const std::vector<std::string> source{b, b, a, b};
  const List<std::string> ranged(source.begin() + 1, source.end());
  EXPECT_EQ(std::vector<std::string>(ranged.begin(), ranged.end()),
            (std::vector<std::string>{b, a, b}));
  const List<int> counted(3, 7);
  EXPECT_EQ(std::vector<int>(counted.begin(), counted.end()), (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(List<int>(2).size(), 2u);
  EXPECT_EQ(List<int>(2)[1], 0);

  List<std::string> list{a};
  list.resize(4, b);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
            (std::vector<std::string>{a, b, b, b}));
  list.resize(2);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), (std::vector<std::string>{a, b}));
  list.resize(3);
  EXPECT_EQ(list[2], "");
  list.assign(2, a);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), (std::vector<std::string>{a, a}));
  list.assign(source.begin(), source.begin() + 3);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
            (std::vector<std::string>{b, b, a}));
}

// An item that throws while it is made into new storage leaves the list as it was and gives the
// new storage back (the sanitizer build sees a leak otherwise).
TEST(List, a_throwing_item_while_growing_leaves_the_list_and_frees_the_new_storage) {
  struct Fragile {
    std::string text;
    bool throws_when_copied = false;
    Fragile(std::string t, bool throws) : text(std::move(t)), throws_when_copied(throws) {}
    Fragile(const Fragile& other) : text(other.text) {
      if (other.throws_when_copied) throw std::runtime_error("copy");
    }
    Fragile(Fragile&&) noexcept = default;
  };
  for (const bool in_arena : {false, true}) {
    Arena arena;
    List<Fragile> list(in_arena ? &arena : nullptr);
    list.emplace_back(std::string(40, 'x'), false);
    list.emplace_back(std::string(40, 'y'), false);
    ASSERT_EQ(list.size(), list.capacity());
    const Fragile bad(std::string(40, 'z'), true);
    EXPECT_THROW(list.push_back(bad), std::runtime_error);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].text, std::string(40, 'x'));
    EXPECT_EQ(list[1].text, std::string(40, 'y'));
  }
}

}  // namespace
