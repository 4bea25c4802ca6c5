/*
 * Checks that syntax tree nodes can be assigned from pieces of themselves and that copies stay
 * independent of their source. Each test parses a type from source text, changes or copies the
 * tree and compares the printed token text, so the expected strings carry the printer's spacing.
 */
#include "syntax/ast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"

using namespace tamro::syntax;
using tamro::Result;

namespace {

SyntaxType type_of(const std::string& source) {
  Result<SyntaxType> parsed = parse_type(*lex(source));
  // EXPECT is used because ASSERT cannot return from a function with a result; a failed parse is
  // recorded and a default type comes back.
  EXPECT_TRUE(parsed.ok()) << source;
  return parsed.ok() ? std::move(parsed).value() : SyntaxType();
}

std::string text_of(const SyntaxType& type) { return to_text(to_tokens(type)); }

// Replacing a node with a piece of its own subtree must not free that piece before it is read:
// the rewriters strip groups and parentheses this way.
TEST(AstNodes, assignment_from_a_node_inside_the_target_keeps_the_source) {
  SyntaxType moved = type_of("(Vec<(u8, u16)>)");
  moved = std::move(*moved.as<TypeParen>()->elem);
  EXPECT_EQ(text_of(moved), "Vec < (u8 , u16) >");

  SyntaxType copied = type_of("(Vec<(u8, u16)>)");
  copied = *copied.as<TypeParen>()->elem;
  EXPECT_EQ(text_of(copied), "Vec < (u8 , u16) >");

  // The source is now the inner box itself, not the type it holds. One layer goes, so `((u8))`
  // leaves `(u8)`.
  Boxed<SyntaxType> boxed(type_of("((u8))"));
  boxed = std::move(boxed->as<TypeParen>()->elem);
  ASSERT_TRUE(boxed);
  EXPECT_EQ(text_of(*boxed), "(u8)");

  Boxed<SyntaxType> boxed_copy(type_of("((u8))"));
  boxed_copy = *boxed_copy->as<TypeParen>()->elem;
  EXPECT_EQ(text_of(*boxed_copy), "(u8)");
}

TEST(AstNodes, copies_are_deep_and_independent) {
  const SyntaxType original = type_of("&'a [Option<T>; 4]");
  SyntaxType copy = original;
  SyntaxType assigned = type_of("u8");
  assigned = original;
  // Only the referenced type is swapped, so `'a` stays in `copy`.
  copy.as<TypeReference>()->elem = Boxed<SyntaxType>(type_of("str"));
  EXPECT_EQ(text_of(original), "& 'a [Option < T >; 4]");
  EXPECT_EQ(text_of(assigned), "& 'a [Option < T >; 4]");
  EXPECT_EQ(text_of(copy), "& 'a str");

  Boxed<SyntaxType> box(original);
  Boxed<SyntaxType> box_copy = box;
  box.reset();
  EXPECT_FALSE(box);
  ASSERT_TRUE(box_copy);
  EXPECT_EQ(text_of(*box_copy), "& 'a [Option < T >; 4]");
}

}  // namespace
