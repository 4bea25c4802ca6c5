/*
 * Exercises token sequences built by hand or by the lexer: how they print, how a new span spreads
 * through nested groups, and how long the text they share stays valid.
 */
#include "syntax/tokens.hpp"

#include <gtest/gtest.h>

#include <string>

#include "syntax/lexer.hpp"

using namespace tamro::syntax;
using tamro::Result;

TEST(Tokens, to_text_glues_joint_punctuation_and_delimits_groups) {
  TokenSequence inner;
  inner.push_ident("a");
  // Joint spacing makes the first colon print against the second; the second has the default
  // spacing, so a blank follows it.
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
  // An empty sequence has no token to take a span from, so the call site is the answer.
  EXPECT_EQ(TokenSequence().last_span(), Span::call_site());
}

// Copies share the lexed text's storage; the address sanitizer sees any copy left pointing into
// freed storage.
TEST(Tokens, texts_copied_out_of_a_lexed_sequence_outlive_the_text_and_the_sequence) {
  TokenTree ident;
  Identifier name;
  TokenSequence literal;
  {
    std::string source = "struct Shape { side_length: \"a long literal text\" }";
    Result<TokenSequence, LexError> lexed = lex(source);
    ASSERT_TRUE(lexed.ok());
    ident = (*lexed)[1];
    name = ident.ident();
    literal.append((*lexed)[2].stream);
    // Overwriting in place would turn any text still viewing `source` into x's; the end of the
    // block then destroys the lexed sequence as well.
    source.assign(source.size(), 'x');
  }
  EXPECT_EQ(ident.text, "Shape");
  EXPECT_EQ(name.text(), "Shape");
  EXPECT_EQ(to_text(literal), "side_length : \"a long literal text\"");
}

TEST(Tokens, a_text_assigned_from_itself_or_its_own_slice_keeps_its_storage) {
  TokenText text(std::string("__field12"));
  text = *&text;
  EXPECT_EQ(text, "__field12");
  // The arguments are offset and length: 2 and 5 cut `field` out of `__field12`, and the source of
  // the slice is the object being assigned to.
  text = text.slice(2, 5);
  EXPECT_EQ(text, "field");
  TokenText moved = std::move(text);
  moved = moved.slice(1, 3);
  EXPECT_EQ(moved, "iel");
  EXPECT_EQ(TokenText::borrowed("static"), TokenText(std::string_view("static")));
}
