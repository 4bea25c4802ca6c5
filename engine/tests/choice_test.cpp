/*
 * Checks the tagged union `Choice`: that it holds one alternative at a time, destroys what it
 * builds, keeps its value when a replacement fails, and refuses reads of the wrong type. A type
 * that counts its live instances exposes leaks and double destruction, and one whose constructor
 * throws exercises the failure path.
 */
#include "base/choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "base/panic.hpp"

using tamro::Panic;
using namespace tamro;

namespace {

// Counts the live instances, so that every construction is matched by one destruction.
struct Counted {
  static inline int live = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& other) : text(other.text) { ++live; }
  Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++live; }
  // Assignment creates and destroys no object, so the defaulted operators rightly leave the count
  // alone.
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --live; }
};

// Throws while it is built from an int, as a node whose construction allocates may.
struct Fragile {
  explicit Fragile(int) { throw Panic("no room"); }
  // Declaring the move constructor removes the copy constructor, so the choice below also has an
  // alternative that can only be moved.
  Fragile(Fragile&&) noexcept = default;
};

using Value = Choice<int, Counted, std::string>;

// Copies, moves and assignments between every pair of alternatives leave each value where it
// was put and destroy exactly what they built.
TEST(Choice, copies_moves_and_assignments_between_alternatives_destroy_what_they_build) {
  {
    // One value for each alternative, so the two loops cover all nine pairs, including those where
    // source and target hold the same type.
    const Value kinds[] = {Value(7), Value(Counted("counted")), Value(std::string("text"))};
    for (const Value& from : kinds) {
      for (const Value& to : kinds) {
        Value copy(to);
        copy = from;
        EXPECT_EQ(copy.index(), from.index());
        Value moved(to);
        moved = Value(from);
        EXPECT_EQ(moved.index(), from.index());
        if (const Counted* c = get_if<Counted>(&moved)) {
          EXPECT_EQ(c->text, "counted");
        }
        if (const std::string* s = get_if<std::string>(&copy)) {
          EXPECT_EQ(*s, "text");
        }
      }
    }
    Value v(Counted("a"));
    v = Counted("b");
    EXPECT_EQ(get<Counted>(v).text, "b");
    v.emplace<int>(3);
    EXPECT_EQ(get<int>(v), 3);
    const Value& same = v;
    v = same;  // self-assignment keeps the value
    EXPECT_EQ(get<int>(v), 3);
  }
  // Checked after the inner block has closed, when every value made there is gone. Above 0 means a
  // leak, below 0 a double destruction.
  EXPECT_EQ(Counted::live, 0);
}

TEST(Choice, an_emplace_that_throws_keeps_the_old_value) {
  Choice<std::string, Fragile> v(std::string("kept"));
  // The old string must outlive the failed construction, so it cannot be destroyed before the new
  // value exists.
  EXPECT_THROW(v.emplace<Fragile>(1), Panic);
  ASSERT_TRUE(holds_alternative<std::string>(v));
  EXPECT_EQ(get<std::string>(v), "kept");
}

TEST(Choice, reading_another_alternative_is_null_or_a_panic) {
  Value v(std::string("s"));
  EXPECT_EQ(get_if<int>(&v), nullptr);
  // Positions count from 0 in declaration order, so the held string is at 2.
  EXPECT_EQ(get_if<0>(&v), nullptr);
  EXPECT_NE(get_if<2>(&v), nullptr);
  EXPECT_THROW(get<int>(v), Panic);
  Value* none = nullptr;
  EXPECT_EQ(get_if<int>(none), nullptr);
}

TEST(Choice, visit_calls_with_the_held_alternative) {
  const auto name = [](const auto& x) -> std::string {
    using X = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<X, int>) return "int " + std::to_string(x);
    if constexpr (std::is_same_v<X, Counted>) return "counted " + x.text;
    if constexpr (std::is_same_v<X, std::string>) return "string " + x;
  };
  EXPECT_EQ(visit(name, Value(4)), "int 4");
  EXPECT_EQ(visit(name, Value(Counted("c"))), "counted c");
  Value s(std::string("x"));
  // The visitor takes a reference to the stored value, so the appended `y` is seen in `s`
  // afterwards.
  visit(
      [](auto& x) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) x += "y";
      },
      s);
  EXPECT_EQ(get<std::string>(s), "xy");
}

}  // namespace
