/*
 * Exercises the slots that hold attribute values while an ErrorCollector gathers duplicate
 * reports. A slot test starts a collector, creates slots tied to it, fills them, and consumes them
 * through a moved take or single. It then drains the collector and compares exact messages with
 * their spans, so an unexpected report fails as surely as a lost one. The table at the end checks
 * separately which parsed paths count as a given attribute word.
 */
#include "internals/attr_slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "base/optional.hpp"
#include "internals/ctxt.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace tamro::internals;
using tamro::List;
using tamro::syntax::Identifier;
using tamro::syntax::Span;
using tamro::syntax::SyntaxPath;

// A one-word path whose identifier sits at span `at`.
SyntaxPath key_at(const char* word, std::uint32_t at) {
  // A single segment has one token, so a report on this path starts and ends at the same index:
  // key_at("rename", 9) shows up as "@9..9".
  return SyntaxPath::from_ident(Identifier(word, Span(at)));
}

// Moves out of the caller's collector, so it has to be the last use of it in a test. Gives an
// empty vector when no error was collected, otherwise one "text @start..end" string per message,
// in message order.
std::vector<std::string> finish(ErrorCollector& collector) {
  std::vector<std::string> out;
  if (auto error = std::move(collector).finish()) {
    for (const auto& m : error->messages())
      out.push_back(m.text + " @" + std::to_string(m.start.index()) + ".." +
                    std::to_string(m.end.index()));
  }
  return out;
}

TEST(AttrSlots, second_store_reports_at_second_path_and_keeps_first_value_and_tokens) {
  ErrorCollector collector = ErrorCollector::start();
  AttrSlot<std::string> slot = AttrSlot<std::string>::empty(collector, words::RENAME);
  slot.store(key_at("rename", 3), "a");
  slot.store(key_at("rename", 9), "b");
  auto taken = std::move(slot).take_with_tokens();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->second, "a");
  // Span 3 belongs to the first path. The kept tokens and the kept value must come from the same
  // store, or later errors would point at the wrong key.
  EXPECT_EQ(taken->first.first_span(), Span(3));
  EXPECT_EQ(finish(collector),
            std::vector<std::string>{"duplicate tamro attribute `rename` @9..9"});
}

TEST(AttrSlots, store_if_empty_is_silent_but_counts_as_a_value_for_store) {
  ErrorCollector collector = ErrorCollector::start();
  AttrSlot<std::string> filled_quietly = AttrSlot<std::string>::empty(collector, words::BORROW);
  // Takes no path, so there is nothing to report at. It still fills the slot, which makes the
  // explicit store below the duplicate, reported at span 4.
  filled_quietly.store_if_empty("program");
  filled_quietly.store(key_at("borrow", 4), "explicit");
  EXPECT_EQ(std::move(filled_quietly).take(), tamro::Optional<std::string>("program"));

  AttrSlot<std::string> stored_first = AttrSlot<std::string>::empty(collector, words::DEFAULT);
  stored_first.store(key_at("default", 6), "explicit");
  // The reverse order: the slot is already full, so "program" is dropped without a message.
  stored_first.store_if_empty("program");
  EXPECT_EQ(std::move(stored_first).take(), tamro::Optional<std::string>("explicit"));

  // Both slots report into this collector, so a single `borrow` message also proves that the
  // `default` slot added none.
  EXPECT_EQ(finish(collector),
            std::vector<std::string>{"duplicate tamro attribute `borrow` @4..4"});
}

TEST(AttrSlots, store_if_some_ignores_absent_values) {
  ErrorCollector collector = ErrorCollector::start();
  AttrSlot<int> slot = AttrSlot<int>::empty(collector, words::TAG);
  // An absent value must leave the slot empty. If it counted, the 7 stored next would be reported
  // as a duplicate.
  slot.store_if_some(key_at("tag", 1), std::nullopt);
  slot.store_if_some(key_at("tag", 2), 7);
  slot.store_if_some(key_at("tag", 3), std::nullopt);
  auto taken = std::move(slot).take_with_tokens();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->second, 7);
  // Span 2 shows that the absent value at span 1 left no tokens behind.
  EXPECT_EQ(taken->first.first_span(), Span(2));
  EXPECT_TRUE(finish(collector).empty());
}

TEST(AttrSlots, raising_a_flag_twice_reports_once_at_the_second_path) {
  ErrorCollector collector = ErrorCollector::start();
  FlagSlot flag = FlagSlot::empty(collector, words::TRANSPARENT);
  EXPECT_FALSE(flag.is_raised());
  flag.raise(key_at("transparent", 2));
  flag.raise(key_at("transparent", 5));
  EXPECT_TRUE(flag.is_raised());
  // Consumes the flag, so it comes after the is_raised checks, which leave the flag usable.
  auto tokens = std::move(flag).take_with_tokens();
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(tokens->first_span(), Span(2));
  EXPECT_EQ(finish(collector),
            std::vector<std::string>{"duplicate tamro attribute `transparent` @5..5"});
}

TEST(AttrSlots, unraised_flag_gives_no_tokens) {
  ErrorCollector collector = ErrorCollector::start();
  FlagSlot flag = FlagSlot::empty(collector, words::UNTAGGED);
  EXPECT_FALSE(std::move(flag).take_with_tokens().has_value());
  EXPECT_TRUE(finish(collector).empty());
}

TEST(AttrSlots, multi_slot_single_reports_once_at_the_second_value_and_gives_nothing) {
  ErrorCollector collector = ErrorCollector::start();
  MultiAttrSlot<std::string> slot = MultiAttrSlot<std::string>::empty(collector, words::RENAME);
  slot.push(key_at("serialize", 3), "a");
  slot.push(key_at("serialize", 6), "b");
  slot.push(key_at("serialize", 9), "c");
  // Pushing is silent; single does the counting. With three values it reports only the second, at
  // span 6, under the slot's own word `rename` although the pushed paths say `serialize`. Unlike a
  // plain slot, it does not fall back to the first value.
  EXPECT_EQ(std::move(slot).single(), std::nullopt);
  EXPECT_EQ(finish(collector),
            std::vector<std::string>{"duplicate tamro attribute `rename` @6..6"});
}

TEST(AttrSlots, multi_slot_single_of_one_or_none_and_take_all_never_report) {
  ErrorCollector collector = ErrorCollector::start();
  MultiAttrSlot<std::string> one = MultiAttrSlot<std::string>::empty(collector, words::RENAME);
  one.push(key_at("rename", 1), "a");
  EXPECT_EQ(std::move(one).single(), tamro::Optional<std::string>("a"));
  MultiAttrSlot<std::string> none = MultiAttrSlot<std::string>::empty(collector, words::RENAME);
  EXPECT_EQ(std::move(none).single(), std::nullopt);
  MultiAttrSlot<std::string> many = MultiAttrSlot<std::string>::empty(collector, words::ALIAS);
  many.push(key_at("alias", 1), "b");
  many.push(key_at("alias", 2), "a");
  many.push(key_at("alias", 3), "b");
  // Order and repeats survive. The parentheses around the list keep the macro from splitting its
  // arguments at the commas inside the braces.
  EXPECT_EQ(std::move(many).take_all(), (List<std::string>{"b", "a", "b"}));
  EXPECT_TRUE(finish(collector).empty());
}

TEST(AttrSlots, duplicate_span_covers_the_whole_key_path) {
  ErrorCollector collector = ErrorCollector::start();
  tamro::testing::SourceItem source("#[a::rename] struct S;");
  // Refers into source, which has to stay alive while the path is used.
  const SyntaxPath& long_path = source.item.attrs.front().path;
  AttrSlot<int> slot = AttrSlot<int>::empty(collector, words::RENAME);
  slot.store(key_at("rename", 1), 1);
  slot.store(long_path, 2);
  // The path has several tokens, so the report runs from `a` to `rename` rather than marking one
  // identifier. source.names turns the spans back into readable token names.
  EXPECT_EQ(tamro::testing::finish_and_describe(collector, source.names),
            std::vector<std::string>{"duplicate tamro attribute `rename` @ a#1..rename#1"});
}

struct WordCase {
  const char* path;
  // Expected result of comparing the path with the word `rename`.
  bool matches;
};

class PathIsAttributeWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(PathIsAttributeWord, compares_only_plain_one_segment_paths) {
  auto lexed = tamro::syntax::lex(GetParam().path);
  // Lexing and parsing must succeed first, so that an expected false can only come from the
  // comparison and not from text that is no path.
  ASSERT_TRUE(lexed);
  auto path = tamro::syntax::parse_path(*lexed);
  ASSERT_TRUE(path) << GetParam().path;
  EXPECT_EQ(path_is_attribute_word(*path, words::RENAME), GetParam().matches) << GetParam().path;
}

// Each false row differs from plain `rename` in one respect: a leading `::`, a segment before,
// generic arguments, a segment after, a raw identifier, letter case, or a longer word.
INSTANTIATE_TEST_SUITE_P(Table, PathIsAttributeWord,
                         ::testing::Values(WordCase{"rename", true}, WordCase{"::rename", false},
                                           WordCase{"a::rename", false},
                                           WordCase{"rename<T>", false},
                                           WordCase{"rename::a", false},
                                           WordCase{"r#rename", false}, WordCase{"Rename", false},
                                           WordCase{"rename_all", false}));

}  // namespace
