#include "syntax/tokens.hpp"

#include <gtest/gtest.h>

using namespace tamro::syntax;

TEST(Tokens, to_text_glues_joint_punctuation_and_delimits_groups) {
  TokenSequence inner;
  inner.push_ident("a");
  inner.push_punct(':', Spacing::Joint);
  inner.push_punct(':');
  inner.push_ident("b");
  TokenSequence seq;
  seq.push_ident("f");
  seq.push_group(Delimiter::Parenthesis, inner);
  seq.push_group(Delimiter::Brace, TokenSequence());
  EXPECT_EQ(to_text(seq), "f (a :: b) {}");
}

TEST(Tokens, respan_reaches_into_groups) {
  TokenSequence inner;
  inner.push_ident("x", Span(3));
  TokenSequence seq;
  seq.push_group(Delimiter::Bracket, inner, Span(2));
  seq.respan(Span(7));
  EXPECT_EQ(seq[0].span, Span(7));
  EXPECT_EQ(seq[0].stream[0].span, Span(7));
  EXPECT_EQ(seq.first_span(), Span(7));
  EXPECT_EQ(TokenSequence().last_span(), Span::call_site());
}
