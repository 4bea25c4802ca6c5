#include "base/arena.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"

using namespace tamro::syntax;
using tamro::Arena;
using tamro::Result;

namespace {

// Small and large pieces, some larger than any block, with every alignment a node can ask for:
// each comes back aligned, and none overlaps another (each keeps the bytes written into it).
TEST(Arena, allocations_are_aligned_and_keep_their_contents) {
  struct Case {
    std::size_t size;
    std::size_t align;
  };
  const Case cases[] = {{1, 1},          {24, 8}, {3, 2},
                        {100, 16},       {7, 4},  {4096, 8},
                        {64 * 1024, 16}, {40, 8}, {3 * 1024 * 1024, 8},
                        {16, 16}};
  Arena arena;
  std::vector<std::pair<unsigned char*, std::size_t>> pieces;
  for (int round = 0; round < 50; ++round) {
    for (const Case& c : cases) {
      auto* p = static_cast<unsigned char*>(arena.allocate(c.size, c.align));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.align, 0u) << c.size << " " << c.align;
      std::memset(p, static_cast<int>(pieces.size() % 251), c.size);
      pieces.emplace_back(p, c.size);
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto [p, size] = pieces[i];
    const auto expected = static_cast<unsigned char>(i % 251);
    ASSERT_EQ(p[0], expected) << "piece " << i;
    ASSERT_EQ(p[size - 1], expected) << "piece " << i;
  }
}

ParsedItem item_of(const std::string& source) {
  Result<ParsedItem> parsed = parse_item(*lex(source));
  EXPECT_TRUE(parsed.ok()) << source;
  return parsed.ok() ? std::move(parsed).value() : ParsedItem();
}

constexpr const char* first_source =
    "#[derive(X)] pub struct S<'a, T: Clone + 'a> where T: Into<Vec<&'a str>> { a: [u8; 4], b: "
    "Option<Box<dyn Fn(T) -> u8 + 'a>>, c: <T as Iterator>::Item }";
constexpr const char* first_text =
    "# [derive (X)] pub struct S < 'a , T : Clone + 'a > where T : Into < Vec <& 'a str >> {a : "
    "[u8 ; 4] , b : Option < Box < dyn Fn (T) -> u8 + 'a >>, c : < T as Iterator >:: Item}";

std::string text_of(const ParsedItem& item) {
  TokenSequence out = to_tokens(item);
  return to_text(out);
}

// The tree lives in storage that the item owns: moving the item, assigning it over another
// parsed item (whose old nodes go while the new ones arrive) and copying it out before it goes
// must each leave a whole tree.
TEST(Arena, parsed_trees_survive_moves_assignments_and_the_original_going) {
  ParsedItem moved = item_of(first_source);
  ParsedItem target = std::move(moved);
  EXPECT_EQ(text_of(target), first_text);

  ParsedItem assigned = item_of("enum E { A(u8), B { x: Vec<String> } }");
  assigned = item_of(first_source);
  EXPECT_EQ(text_of(assigned), first_text);
  assigned = std::move(target);
  EXPECT_EQ(text_of(assigned), first_text);

  ParsedItem copy;
  {
    const ParsedItem original = item_of(first_source);
    copy = original;
  }
  EXPECT_EQ(text_of(copy), first_text);
  const ParsedItem constructed_copy = [] {
    const ParsedItem original = item_of(first_source);
    return ParsedItem(original);
  }();
  EXPECT_EQ(text_of(constructed_copy), first_text);
}

// Generators append to the lists of a parsed tree; the lists grow inside the item's storage.
TEST(Arena, lists_of_a_parsed_tree_grow_after_parsing) {
  ParsedItem item = item_of("struct S<T> where T: Clone { a: T }");
  WhereClause& clause = item.generics.make_where_clause();
  // What is parsed from a lexed buffer views the lexed text, which must outlive the item.
  std::vector<std::string> texts(200);
  for (int i = 0; i < 200; ++i) {
    Result<BoundPredicate> predicate = [&] {
      std::string& text = texts[static_cast<std::size_t>(i)];
      text = "T: Into<u" + std::to_string(i) + ">";
      const TokenBuffer tokens = *lex_buffer(text);
      ParseStream in(tokens);
      return in.parse_bound_predicate();
    }();
    ASSERT_TRUE(predicate.ok());
    clause.predicates.push(std::move(*predicate));
  }
  ASSERT_EQ(clause.predicates.size(), 201u);
  TokenSequence out;
  to_tokens(clause, out);
  const std::string text = to_text(out);
  EXPECT_NE(text.find("T : Clone , T : Into < u0 >"), std::string::npos) << text;
  EXPECT_NE(text.find("T : Into < u199 >"), std::string::npos) << text;
}

}  // namespace
