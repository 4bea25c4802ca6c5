/*
 * Checks how generated code fragments are written into a token sequence, and the two helpers that
 * make fixed names. A fragment is either an expression or a statement block, and its kind together
 * with the place it is emitted decides whether braces or a comma are added. Emitting consumes the
 * fragment, so each check builds a new one.
 */
#include "gen/code_fragments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/tokens.hpp"

namespace tamro::gen {
namespace {

using syntax::Span;
using syntax::TokenSequence;

// `a + b` with the user's span 3 on every token.
TokenSequence sum_tokens() {
  TokenSequence t;
  t.push_ident("a", Span(3));
  t.push_punct('+', syntax::Spacing::Alone, Span(3));
  t.push_ident("b", Span(3));
  return t;
}

// Selects which of the three emit methods a case calls.
enum class Placement { Expression, MatchArm, Statements };

struct EmitCase {
  const char* behaviour;
  bool block;
  bool empty;
  Placement placement;
  std::string expected;
};

TEST(CodeFragment, each_placement_wraps_by_kind) {
  const std::vector<EmitCase> cases = {
      {"expression as expression is bare", false, false, Placement::Expression, "a + b"},
      {"expression as match arm ends in one comma", false, false, Placement::MatchArm, "a + b ,"},
      {"expression as statements is bare", false, false, Placement::Statements, "a + b"},
      {"block as expression gets braces", true, false, Placement::Expression, "{a + b}"},
      {"block as match arm gets braces and no comma", true, false, Placement::MatchArm, "{a + b}"},
      {"block as statements joins the enclosing block", true, false, Placement::Statements,
       "a + b"},
      {"empty block as expression is {}", true, true, Placement::Expression, "{}"},
      {"empty block as match arm is {}", true, true, Placement::MatchArm, "{}"},
      {"empty block as statements adds nothing", true, true, Placement::Statements, ""},
  };
  for (const EmitCase& c : cases) {
    TokenSequence tokens = c.empty ? TokenSequence() : sum_tokens();
    CodeFragment fragment = c.block ? CodeFragment::statement_block(std::move(tokens))
                                    : CodeFragment::expression(std::move(tokens));
    TokenSequence out;
    // The leading `x` shows that emitting appends to the sequence and leaves earlier tokens in
    // place.
    out.push_ident("x");
    switch (c.placement) {
      case Placement::Expression: std::move(fragment).emit_as_expression(out); break;
      case Placement::MatchArm: std::move(fragment).emit_as_match_arm(out); break;
      case Placement::Statements: std::move(fragment).emit_as_statements(out); break;
    }
    // A case that adds nothing must leave `x` alone, without the space that would part it from a
    // following token.
    const std::string expected = c.expected.empty() ? "x" : "x " + c.expected;
    EXPECT_EQ(syntax::to_text(out), expected) << c.behaviour;
  }
}

// Spans decide where a compile error points, so the tokens of `a + b` must still lead to the
// user's code, while the brace group and the comma belong to the macro call.
TEST(CodeFragment, own_tokens_keep_their_spans_and_added_ones_are_at_the_call_site) {
  TokenSequence out;
  CodeFragment::statement_block(sum_tokens()).emit_as_expression(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is_group(syntax::Delimiter::Brace));
  EXPECT_TRUE(out[0].span.is_call_site());
  for (const syntax::TokenTree& t : out[0].stream) EXPECT_EQ(t.span, Span(3));

  TokenSequence arm;
  CodeFragment::expression(sum_tokens()).emit_as_match_arm(arm);
  // Three tokens of the sum and the added comma, which is therefore at index 3.
  ASSERT_EQ(arm.size(), 4u);
  EXPECT_TRUE(arm[3].is_punct(','));
  EXPECT_TRUE(arm[3].span.is_call_site());
}

TEST(NumberedFieldIdent, is_field_followed_by_the_digits) {
  // Includes 12 and 305 so that numbers of more than one digit are checked for order and
  // completeness.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {0, "__field0"}, {1, "__field1"}, {12, "__field12"}, {305, "__field305"}};
  for (const auto& [index, text] : cases) {
    syntax::Identifier ident = numbered_field_ident(index);
    EXPECT_EQ(ident.text(), text);
    EXPECT_TRUE(ident.span().is_call_site());
  }
}

TEST(AppendPrivateRuntimeIdent, appends_the_versioned_segment) {
  TokenSequence out;
  append_private_runtime_ident(out);
  ASSERT_EQ(out.size(), 1u);
  // The number is part of the name that generated code refers to, so a change to it must be made
  // here as well.
  EXPECT_TRUE(out[0].is_ident("__private229"));
  EXPECT_TRUE(out[0].span.is_call_site());
}

}  // namespace
}  // namespace tamro::gen
