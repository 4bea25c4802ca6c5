/*
 * Checks how a CompileError takes its spans from a token sequence and how it is turned into a
 * const block with one `compile_error!` call per message. The input tokens get small, distinct
 * span numbers, so a position taken from the wrong token shows up as a wrong index. Most checks on
 * the block go through invocations, which strips the fixed frame so that the first call starts at
 * index 0.
 */
#include "syntax/compile_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/literal.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;

namespace {

TokenSequence group_of(TokenSequence inner, Span span) {
  TokenSequence seq;
  seq.push_group(Delimiter::Parenthesis, std::move(inner), span);
  return seq;
}

// The invocations inside the error block, after its `extern crate core as __core;`.
TokenSequence invocations(const TokenSequence& out) {
  // rfind with position 0 can match only at the very start, so this is a prefix test. It is EXPECT
  // rather than ASSERT because gtest's fatal assertions need a function that returns void.
  EXPECT_EQ(to_text(out).rfind("const _ : () = {# [allow (unused_extern_crates , clippy :: "
                               "useless_attribute)] extern crate core as __core ;",
                               0),
            0u)
      << to_text(out);
  TokenSequence calls;
  // The outer tokens are `const`, `_`, `:`, `()`, `=`, the brace group and `;`: seven, with the
  // group at index 5. Any other shape gives an empty result, which the callers' size assertions
  // then report.
  if (out.size() != 7 || !out[5].is_group(Delimiter::Brace)) return calls;
  const TokenSequence& body = out[5].stream;
  // The body opens with eight tokens, `#`, `[...]`, `extern`, `crate`, `core`, `as`, `__core` and
  // `;`, so the first call starts at index 8.
  for (std::size_t i = 8; i < body.size(); ++i) calls.push(body[i]);
  return calls;
}

}  // namespace

TEST(ErrorSpanning, runs_from_first_to_last_token_with_groups_as_one_token) {
  // Spans 90 and 91 are in no expected result: seeing one would mean that the search went into the
  // group instead of using the group's own span.
  TokenSequence inner;
  inner.push_ident("deep_first", Span(90));
  inner.push_ident("deep_last", Span(91));

  TokenSequence ident_then_group;
  ident_then_group.push_ident("a", Span(1));
  ident_then_group.append(group_of(inner, Span(2)));

  TokenSequence group_then_ident = group_of(inner, Span(3));
  group_then_ident.push_ident("b", Span(4));

  TokenSequence single;
  single.push_ident("x", Span(5));

  struct Case {
    const char* name;
    TokenSequence tokens;
    Span start, end;
  };
  const std::vector<Case> cases = {
      {"empty", TokenSequence(), Span::call_site(), Span::call_site()},
      {"single", single, Span(5), Span(5)},
      {"ident_then_group", ident_then_group, Span(1), Span(2)},
      {"group_then_ident", group_then_ident, Span(3), Span(4)},
  };
  for (const Case& c : cases) {
    const CompileError e = error_spanning(c.tokens, "msg");
    ASSERT_EQ(e.messages().size(), 1u) << c.name;
    EXPECT_EQ(e.messages()[0].text, "msg") << c.name;
    EXPECT_EQ(e.messages()[0].start.index(), c.start.index()) << c.name;
    EXPECT_EQ(e.messages()[0].end.index(), c.end.index()) << c.name;
  }
}

TEST(CompileErrorTokens, one_invocation_per_message_path_at_start_group_at_end) {
  CompileError error("first", Span(1), Span(2));
  error.combine(CompileError("second", Span(3), Span(4)));
  const TokenSequence block = compile_error_tokens(error);
  for (const TokenTree& t : block) {
    if (!t.is_group(Delimiter::Brace)) {
      EXPECT_EQ(t.span.index(), Span::call_site().index()) << to_text(block);
    }
  }
  const TokenSequence out = invocations(block);

  EXPECT_EQ(to_text(out),
            "__core :: compile_error ! {\"first\"} __core :: compile_error ! {\"second\"}");
  ASSERT_EQ(out.size(), 12u);
  // A message takes six tokens: `__core`, `:`, `:`, `compile_error`, `!` and the brace group. For
  // m = 1 these are tokens 6 to 11, with start span 3 on tokens 6 to 10 and end span 4 on the
  // group and its literal.
  for (std::size_t m = 0; m < 2; ++m) {
    const Span start(static_cast<std::uint32_t>(2 * m + 1));
    const Span end(static_cast<std::uint32_t>(2 * m + 2));
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(out[6 * m + i].span.index(), start.index()) << "message " << m << " token " << i;
    }
    const TokenTree& group = out[6 * m + 5];
    ASSERT_TRUE(group.is_group(Delimiter::Brace));
    EXPECT_EQ(group.span.index(), end.index()) << "message " << m;
    ASSERT_EQ(group.stream.size(), 1u);
    EXPECT_TRUE(group.stream[0].is_literal());
    EXPECT_EQ(group.stream[0].span.index(), end.index()) << "message " << m;
  }
  // `::` is one joint pair; the `!` stands alone before its group.
  EXPECT_EQ(out[1].spacing, Spacing::Joint);
  EXPECT_EQ(out[2].spacing, Spacing::Alone);
  EXPECT_EQ(out[4].spacing, Spacing::Alone);
}

TEST(CompileErrorTokens, message_text_is_escaped_in_the_literal) {
  struct Case {
    std::string message;
    std::string literal;
  };
  const std::vector<Case> cases = {
      {"plain", "\"plain\""},
      {"unknown field `a`", "\"unknown field `a`\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines", "\"two\\nlines\""},
      {"cr\rhere", "\"cr\\rhere\""},
      {"tab\there", "\"tab\\there\""},
      {"caf\xc3\xa9 \xe2\x9c\x93", "\"caf\xc3\xa9 \xe2\x9c\x93\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    const TokenSequence out = invocations(compile_error_tokens(CompileError(c.message, Span(1))));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[5].stream[0].text, c.literal) << "message: " << c.message;
  }
}

TEST(CompileErrorTokens, any_message_text_decodes_back_from_the_literal) {
  std::string every_byte_below_0x80;
  // Starting at 0 puts a NUL byte into the text. Appending byte by byte keeps it, where building
  // from a C string would stop there.
  for (int b = 0; b < 0x80; ++b) every_byte_below_0x80 += static_cast<char>(b);
  const std::vector<std::string> messages = {
      every_byte_below_0x80, "expected one of \"lowercase\", \"UPPERCASE\"",
      "\\\"\\\\\"",          "r#\"raw\"#",
      "\\u{0} \x7f {} }{",   "\xf0\x9f\xa6\x80 \xe2\x80\xae bidi",
  };
  for (const std::string& message : messages) {
    const TokenSequence out = invocations(compile_error_tokens(CompileError(message, Span(1))));
    ASSERT_EQ(out.size(), 6u);
    // The round trip leaves open which escape a control character gets; it checks that the literal
    // means the message.
    const auto decoded = decode_string_literal(out[5].stream[0].text);
    ASSERT_TRUE(decoded.has_value()) << out[5].stream[0].text;
    EXPECT_EQ(decoded->value, message) << out[5].stream[0].text;
  }
  // Text that is no UTF-8 still makes a valid literal, with U+FFFD for the bad byte.
  const TokenSequence out =
      invocations(compile_error_tokens(CompileError("bad \xff byte", Span(1))));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[5].stream[0].text, "\"bad \xef\xbf\xbd byte\"");
}
