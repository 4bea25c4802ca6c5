#include "base/optional.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/panic.hpp"

using tamro::Optional;
using tamro::Panic;

namespace {

// Counts the live instances, so that every construction is matched by one destruction.
struct Counted {
  static inline int live = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& other) : text(other.text) {
    if (other.text == "refuses copies") throw Panic("no room");
    ++live;
  }
  Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++live; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --live; }
  friend bool operator==(const Counted& a, const Counted& b) { return a.text == b.text; }
};

// Copies, moves and assignments between every pair of empty and full values leave each value
// where it was put and destroy exactly what they built.
TEST(Optional, copies_moves_and_assignments_between_empty_and_full_destroy_what_they_build) {
  {
    const Optional<Counted> kinds[] = {std::nullopt, Counted("a"), Counted("b")};
    for (const Optional<Counted>& from : kinds) {
      for (const Optional<Counted>& to : kinds) {
        Optional<Counted> copy(to);
        copy = from;
        EXPECT_EQ(copy, from);
        Optional<Counted> moved(to);
        moved = Optional<Counted>(from);
        EXPECT_EQ(moved, from);
        Optional<Counted> built(std::move(moved));
        EXPECT_EQ(built, from);
      }
    }
    Optional<Counted> v(std::in_place, "made");
    EXPECT_EQ(v->text, "made");
    v.emplace("again");
    EXPECT_EQ((*v).text, "again");
    const Optional<Counted>& same = v;
    v = same;  // self-assignment keeps the value
    EXPECT_EQ(v->text, "again");
    v.reset();
    EXPECT_FALSE(v);
    v.reset();
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Optional, a_copy_that_throws_while_assigning_leaves_it_empty) {
  {
    Optional<Counted> v(Counted("old"));
    const Optional<Counted> refusing(Counted("refuses copies"));
    EXPECT_THROW(v = refusing, Panic);
    EXPECT_FALSE(v.has_value());
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Optional, equality_and_value_or) {
  const Optional<std::string> none;
  const Optional<std::string> some = "x";  // built from what makes a string
  EXPECT_TRUE(none == std::nullopt);
  EXPECT_FALSE(some == std::nullopt);
  EXPECT_TRUE(some == std::string("x"));
  EXPECT_FALSE(none == std::string("x"));
  EXPECT_FALSE(some == none);
  EXPECT_TRUE(none == Optional<std::string>());
  EXPECT_EQ(none.value_or("fallback"), "fallback");
  EXPECT_EQ(some.value_or("fallback"), "x");
  EXPECT_EQ(Optional<std::string>("moved").value_or(""), "moved");
}

}  // namespace
