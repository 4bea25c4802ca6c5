/*
 * Checks the Rust lexer from three sides: the tokens it makes, the errors it gives and the text
 * its tokens print back to. Most tests are tables whose sources go through `lex` and are compared
 * as a compact dump, which holds kind, text, spacing and nesting but not spans; spans have a test
 * of their own. Malformed sources are compared by message and offset instead. The round-trip tests
 * print the tokens with `to_text`, lex that again and compare the two dumps, first on fixed
 * samples and then on generated text. No state passes between tests, so their order does not
 * matter.
 */
#include "syntax/lexer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "syntax/literal.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;

namespace {

// A compact dump that shows each token's kind and spacing: I(ident) L(literal) A(alone punct)
// J(joint punct), groups as their delimiters around their contents.
void dump_into(const TokenSequence& tokens, std::string& out) {
  for (const TokenTree& t : tokens) {
    // A space goes between entries but not at the start or right after an opening bracket.
    // Identifiers, literals and punctuation all end in `)`, so an opening bracket at the end of
    // `out` means that a group has just begun: `f(a, b)` gives `I(f) (I(a) A(,) I(b))`.
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    switch (t.kind) {
      case TokenKind::Ident: out += "I(" + t.text.str() + ")"; break;
      case TokenKind::Literal: out += "L(" + t.text.str() + ")"; break;
      case TokenKind::Punct:
        out += t.spacing == Spacing::Joint ? "J(" : "A(";
        out += t.punct;
        out += ')';
        break;
      case TokenKind::Group: {
        // Indexed by the numeric value of the delimiter, so the order here has to follow the
        // enumerators; reordering either one alone would print the wrong brackets.
        const char* delims[] = {"()", "{}", "[]", "<>"};
        const char* d = delims[static_cast<int>(t.delimiter)];
        out += d[0];
        // The recursion stays shallow for lexed input, because `lex` refuses nesting deeper than
        // `max_delimiter_depth`.
        dump_into(t.stream, out);
        out += d[1];
        break;
      }
    }
  }
}

std::string dump(const TokenSequence& tokens) {
  std::string out;
  dump_into(tokens, out);
  return out;
}

std::string lex_dump(std::string_view source) {
  const LexResult r = lex(source);
  // The failure becomes text, so a row that should have lexed shows the lexer's message in the
  // comparison and the rows after it still run.
  if (!r) return "error: " + r.error().message;
  return dump(*r);
}

std::string debug_text(std::string_view text) { return debug_quoted(text); }

// Every identifier the lexer makes passes `is_valid_identifier`, every literal `literal_kind`.
void expect_tokens_well_formed(const TokenSequence& tokens, std::string_view source) {
  for (const TokenTree& t : tokens) {
    if (t.is_ident()) {
      EXPECT_TRUE(is_valid_identifier(t.text)) << t.text << " in " << debug_text(source);
    }
    if (t.is_literal()) {
      const auto kind = literal_kind(t.text);
      // A failed `ASSERT` leaves only this call of the helper. The caller, which may be this same
      // function one group further out, carries on.
      ASSERT_TRUE(kind) << t.text << " in " << debug_text(source);
      // Decoding what the lexer accepted succeeds, and the engine's own literal of the value
      // decodes to the same value.
      if (kind->kind == LiteralKind::String || kind->kind == LiteralKind::RawString) {
        const auto decoded = decode_string_literal(t.text);
        ASSERT_TRUE(decoded) << t.text;
        // Values are compared, not texts, because a raw string and its rewritten form differ in
        // spelling. The value of `r"\x"` is a backslash and an `x`, so the rewritten literal must
        // escape the backslash to decode to the same value.
        const auto again = decode_string_literal(string_literal_text(decoded->value));
        ASSERT_TRUE(again) << t.text;
        EXPECT_EQ(again->value, decoded->value) << t.text;
      }
      if (kind->kind == LiteralKind::ByteString || kind->kind == LiteralKind::RawByteString) {
        const auto decoded = decode_byte_string_literal(t.text);
        ASSERT_TRUE(decoded) << t.text;
        const auto again = decode_byte_string_literal(byte_string_literal_text(decoded->value));
        ASSERT_TRUE(again) << t.text;
        EXPECT_EQ(again->value, decoded->value) << t.text;
      }
      if (kind->kind == LiteralKind::CString || kind->kind == LiteralKind::RawCString) {
        EXPECT_TRUE(decode_c_string_literal(t.text)) << t.text;
      }
      if (kind->kind == LiteralKind::Char) {
        EXPECT_TRUE(decode_char_literal(t.text)) << t.text;
      }
      if (kind->kind == LiteralKind::Byte) {
        EXPECT_TRUE(decode_byte_literal(t.text)) << t.text;
      }
    }
    if (t.is_group()) expect_tokens_well_formed(t.stream, source);
  }
}

struct LexCase {
  const char* source;
  const char* tokens;
};

void expect_tokens(const std::vector<LexCase>& cases) {
  for (const LexCase& c : cases) {
    EXPECT_EQ(lex_dump(c.source), c.tokens) << "source: " << c.source;
  }
}

}  // namespace

TEST(Lexer, identifiers_plain_raw_and_unicode) {
  expect_tokens({
      {"a _ _x x1 Self self", "I(a) I(_) I(_x) I(x1) I(Self) I(self)"},
      {"r#type r#a1 r#fn", "I(r#type) I(r#a1) I(r#fn)"},
      {"r b c br cr rb", "I(r) I(b) I(c) I(br) I(cr) I(rb)"},
      {"über Straße 日本 x\u0301", "I(über) I(Straße) I(日本) I(x\u0301)"},
      {"a\u2028b\u0085c", "I(a) I(b) I(c)"},
  });
}

// `r#` belongs to a lifetime only when an identifier follows: `'r#fn` names `r#fn`, but `'r#[x]`
// is the lifetime `'r`, a lone `#` and a bracket group.
TEST(Lexer, lifetimes_are_a_joint_quote_and_an_identifier) {
  expect_tokens({
      {"'a", "J(') I(a)"},
      {"&'static str", "A(&) J(') I(static) I(str)"},
      {"<'a, 'b: 'a>", "A(<) J(') I(a) A(,) J(') I(b) A(:) J(') I(a) A(>)"},
      {"'_ 'r#fn 'über", "J(') I(_) J(') I(r#fn) J(') I(über)"},
      {"'a: loop {}", "J(') I(a) A(:) I(loop) {}"},
      {"'r#[x]", "J(') I(r) A(#) [I(x)]"},
  });
}

// Escapes stay undecoded in the token text, and a suffix is part of the literal. A raw string ends
// at the first quote followed by as many `#` as opened it, so `r#"a"##` leaves one `#` over as
// punctuation.
TEST(Lexer, string_like_literals_keep_their_source_text) {
  expect_tokens({
      {R"("" "a b" "\"\\\n\r\t\0\'" "\x7F\u{1F600}\u{10_FFFF}")",
       R"(L("") L("a b") L("\"\\\n\r\t\0\'") L("\x7F\u{1F600}\u{10_FFFF}"))"},
      {"\"line\\\n   continued\" \"two\nlines\"", "L(\"line\\\n   continued\") L(\"two\nlines\")"},
      {R"(r"a\b" r#"x"y"# r##"a"#b"## r"")", R"(L(r"a\b") L(r#"x"y"#) L(r##"a"#b"##) L(r""))"},
      {R"(b"a\xFF\0" br"\x" br#"""#)", R"(L(b"a\xFF\0") L(br"\x") L(br#"""#))"},
      {R"(c"abc\xFF\u{00E9}" cr"x" cr#"y"#)", R"(L(c"abc\xFF\u{00E9}") L(cr"x") L(cr#"y"#))"},
      {R"("suffix"x r"r"_y b"b"u8)", R"(L("suffix"x) L(r"r"_y) L(b"b"u8))"},
      {"\"ünï\u00e7ødé 😀\"", "L(\"ünï\u00e7ødé 😀\")"},
      {R"(r#"a"## )", R"(L(r#"a"#) A(#))"},
  });
}

TEST(Lexer, char_and_byte_literals) {
  expect_tokens({
      {R"('a' ' ' '\'' '"' '\\' '\n' '\u{1F600}' '\x41' 'é' '😀')",
       R"(L('a') L(' ') L('\'') L('"') L('\\') L('\n') L('\u{1F600}') L('\x41') L('é') L('😀'))"},
      {R"(b'a' b'\xFF' b'\'' b'\0')", R"(L(b'a') L(b'\xFF') L(b'\'') L(b'\0'))"},
      {"'a'suffix b'x'u8", "L('a'suffix) L(b'x'u8)"},
      {"'a''b'", "L('a') L('b')"},
  });
}

// What follows a dot decides whether it belongs to the number. In `1..2` and `1.foo()` the literal
// is just `1`, since another dot or an identifier comes next, while `1.;` keeps the dot. A literal
// takes one decimal point at most, so `1.0.1` is `1.0`, a dot and `1`; the tuple access `x.0.1`
// therefore has the single literal `0.1`.
TEST(Lexer, numbers_with_bases_separators_exponents_and_suffixes) {
  expect_tokens({
      {"0 1 1_000 0x1F 0xdead_BEEF 0o17 0b1010_1010 1_",
       "L(0) L(1) L(1_000) L(0x1F) L(0xdead_BEEF) L(0o17) L(0b1010_1010) L(1_)"},
      {"1u8 2usize 3_i64 0x1fu32 0b1u8 1f32",
       "L(1u8) L(2usize) L(3_i64) L(0x1fu32) L(0b1u8) L(1f32)"},
      {"1.0 1.5f32 1e10 1E+5 2.5e-3 1_000.000_1 1e1_0 0.0",
       "L(1.0) L(1.5f32) L(1e10) L(1E+5) L(2.5e-3) L(1_000.000_1) L(1e1_0) L(0.0)"},
      {"1. 1.;", "L(1.) L(1.) A(;)"},
      {"1..2", "L(1) J(.) A(.) L(2)"},
      {"1..=2", "L(1) J(.) J(.) A(=) L(2)"},
      {"1.foo() 1._x", "L(1) A(.) I(foo) () L(1) A(.) I(_x)"},
      {"x.0 x.0.1", "I(x) A(.) L(0) I(x) A(.) L(0.1)"},
      {"1.0.1", "L(1.0) A(.) L(1)"},
      {"0x1.foo", "L(0x1) A(.) I(foo)"},
      {"0u8 0.5 0e1 00", "L(0u8) L(0.5) L(0e1) L(00)"},
  });
}

TEST(Lexer, punctuation_is_joint_only_before_more_punctuation) {
  expect_tokens({
      {"::", "J(:) A(:)"},
      {"a::b", "I(a) J(:) A(:) I(b)"},
      {"=>", "J(=) A(>)"},
      {"->!", "J(-) J(>) A(!)"},
      {"<<= >>= ... ..= && || != == <= >= += -= *= /= %= ^= &= |=",
       "J(<) J(<) A(=) J(>) J(>) A(=) J(.) J(.) A(.) J(.) J(.) A(=) J(&) A(&) J(|) A(|) J(!) A(=) "
       "J(=) A(=) J(<) A(=) "
       "J(>) A(=) J(+) A(=) J(-) A(=) J(*) A(=) J(/) A(=) J(%) A(=) J(^) A(=) J(&) A(=) J(|) A(=)"},
      {"# $ ? @ ~ , ;", "A(#) A($) A(?) A(@) A(~) A(,) A(;)"},
      {",,;", "J(,) J(,) A(;)"},
      {"#[a]", "A(#) [I(a)]"},
      {"#![a]", "J(#) A(!) [I(a)]"},
      {"&'a", "A(&) J(') I(a)"},
      {"x!(y)", "I(x) A(!) (I(y))"},
      {"+// c\n=", "A(+) A(=)"},
      {"+/* c */=", "A(+) A(=)"},
      {"-1", "A(-) L(1)"},
      {"a/b", "I(a) A(/) I(b)"},
      {"a / / b", "I(a) A(/) A(/) I(b)"},
  });
}

TEST(Lexer, comments_are_skipped) {
  expect_tokens({
      {"a // comment\nb", "I(a) I(b)"},
      {"a /* x /* nested */ y */ b", "I(a) I(b)"},
      {"a /**/ b /***/ c //// d\ne", "I(a) I(b) I(c) I(e)"},
      {"a // no newline at end", "I(a)"},
      {"/* ü 日本 */", ""},
  });
}

// The text keeps its leading space, loses its line ending, `\r\n` included, and is escaped as a
// string literal. Consecutive lines stay separate attributes. An inner doc comment gives a lone
// `#` before the `!`, unlike a written `#![a]`, where the `#` is joint.
TEST(Lexer, doc_comments_become_doc_attributes) {
  expect_tokens({
      {"/// Hello", R"(A(#) [I(doc) A(=) L(" Hello")])"},
      {"//! Inner", R"(A(#) A(!) [I(doc) A(=) L(" Inner")])"},
      {"/** Block */", R"(A(#) [I(doc) A(=) L(" Block ")])"},
      {"/*! Inner block */", R"(A(#) A(!) [I(doc) A(=) L(" Inner block ")])"},
      {"/*!*/", R"(A(#) A(!) [I(doc) A(=) L("")])"},
      {"///", R"(A(#) [I(doc) A(=) L("")])"},
      {"/// say \"hi\" \\ \t done\r\nx", R"(A(#) [I(doc) A(=) L(" say \"hi\" \\ \t done")] I(x))"},
      {"/** a /* b */ c\n d */", R"(A(#) [I(doc) A(=) L(" a /* b */ c\n d ")])"},
      {"///x\n///y\nstruct", R"(A(#) [I(doc) A(=) L("x")] A(#) [I(doc) A(=) L("y")] I(struct))"},
  });
}

// Angle brackets form no group: the `>>` that closes `B<C>>` is two `>` tokens, the first one
// joint.
TEST(Lexer, nested_groups) {
  expect_tokens({
      {"f(a, [b; 2], {c})", "I(f) (I(a) A(,) [I(b) A(;) L(2)] A(,) {I(c)})"},
      {"(((())))", "(((())))"},
      {"() [] {}", "() [] {}"},
      {"a::<B<C>>()", "I(a) J(:) J(:) A(<) I(B) A(<) I(C) J(>) A(>) ()"},
  });
}

TEST(Lexer, every_token_and_group_carries_the_given_span) {
  const LexResult r = lex("#[a(b, 'c, \"d\")] x /// e", Span(9));
  ASSERT_TRUE(r) << r.error().message;
  std::vector<const TokenSequence*> pending{&*r};
  std::size_t seen = 0;
  while (!pending.empty()) {
    const TokenSequence* seq = pending.back();
    // `seq` is read before the pop and points into `r`, not into `pending`, so it stays valid when
    // the pushes below make the vector grow.
    pending.pop_back();
    for (const TokenTree& t : *seq) {
      ++seen;
      EXPECT_EQ(t.span, Span(9)) << "token " << t.text << t.punct;
      if (t.is_group()) pending.push_back(&t.stream);
    }
  }
  // A group counts as one token besides its contents. The attribute gives `#`, `[]`, `a`, `()`,
  // `b`, a comma, a quote, `c`, a comma and `"d"`, which is 10; `x` makes 11; the doc comment adds
  // `#`, `[]`, `doc`, `=` and its text, 16 in all.
  EXPECT_EQ(seen, 16u);
}

struct MalformedCase {
  const char* source;
  const char* message;
  // Counted from 0, and not always the start of the token: an unterminated `"abc` is reported at
  // its quote, a too short `\x4` at its backslash, and `\xZZ` at the first bad digit, offset 3.
  std::size_t offset;
};

TEST(Lexer, malformed_text_is_an_error_value) {
  // Lexing reports one error, so `r#crate r#super` names only the first identifier. For unclosed
  // delimiters it is the innermost one: `a { b ( c` points at the `(`, offset 6.
  const std::vector<MalformedCase> cases = {
      {"\"abc", "unterminated double quote string", 0},
      {"x \"a\\", "unterminated double quote string", 2},
      {"b\"abc", "unterminated double quote byte string", 0},
      {"c\"abc", "unterminated C string", 0},
      {"r#\"abc\"", "unterminated raw string", 0},
      {"r##\"abc\"#", "unterminated raw string", 0},
      {"br\"", "unterminated raw string", 0},
      {"r#x#", "prefix `r#x` is unknown", 0},
      {"r# x", "found invalid character; only `#` is allowed in raw string delimitation", 2},
      {"r#_", "`_` cannot be a raw identifier", 0},
      {"r#self", "`self` cannot be a raw identifier", 0},
      {"r#crate r#super", "`crate` cannot be a raw identifier", 0},
      {"r#Self", "`Self` cannot be a raw identifier", 0},
      {"'r#_", "`_` cannot be a raw identifier", 1},
      {"'", "unterminated character literal", 0},
      {"x '", "unterminated character literal", 2},
      {"' ", "unterminated character literal", 0},
      {"'ab'", "character literal may only contain one codepoint", 0},
      {"'a b'", "unterminated byte constant", 3},
      {"''", "empty character literal", 0},
      {"'''", "character constant must be escaped: `'`", 1},
      {"'\t'", "character constant must be escaped: `\\t`", 1},
      {"'\\q'", "unknown character escape: `q`", 2},
      {"'1a", "lifetimes cannot start with a number", 0},
      {"b'é'", "non-ASCII character in byte literal", 2},
      {"b'ab'", "byte literal may only contain one byte", 0},
      {"b'", "unterminated byte constant", 0},
      {"\"\\q\"", "unknown character escape: `q`", 2},
      {"\"\\x80\"", "out of range hex escape", 1},
      {"\"\\x4\"", "numeric character escape is too short", 1},
      {"\"\\xZZ\"", "invalid character in numeric character escape: `Z`", 3},
      {"\"\\u{110000}\"", "invalid unicode character escape", 1},
      {"\"\\u{D800}\"", "invalid unicode character escape", 1},
      {"\"\\u{1234567}\"", "overlong unicode escape", 1},
      {"\"\\u{}\"", "empty unicode escape", 1},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", 4},
      {"\"\\u{12\"", "unterminated unicode escape", 1},
      {"\"\\u1234\"", "incorrect unicode escape sequence", 1},
      {"\"\\u{12x}\"", "invalid character in unicode escape: `x`", 6},
      {"b\"\\u{41}\"", "unicode escape in byte string", 2},
      {"b\"é\"", "non-ASCII character in byte string literal", 2},
      {"br\"é\"", "non-ASCII character in raw byte string literal", 3},
      {"c\"\\0\"", "null characters in C string literals are not supported", 2},
      {"c\"\\x00\"", "null characters in C string literals are not supported", 2},
      {"\"a\rb\"", "bare CR not allowed in string, use \\r instead", 2},
      {"r\"a\rb\"", "bare CR not allowed in raw string", 3},
      {"/* open", "unterminated block comment", 0},
      {"/* /* */", "unterminated block comment", 0},
      {"/*", "unterminated block comment", 0},
      {"(", "unclosed delimiter: `(`", 0},
      {"a { b ( c", "unclosed delimiter: `(`", 6},
      {")", "unexpected closing delimiter: `)`", 0},
      {"a ]", "unexpected closing delimiter: `]`", 2},
      {"( ]", "mismatched closing delimiter: `]` does not close `(`", 2},
      {"{ ( }", "mismatched closing delimiter: `}` does not close `(`", 4},
      {"a \\ b", "unknown start of token: \\", 2},
      {"`x`", "unknown start of token: `", 0},
      {"\x01", "unknown start of token: \\u{1}", 0},
      {"a €", "unknown start of token: €", 2},
      {"a \xff b", "invalid UTF-8", 2},
      {"// \xc3(\n", "invalid UTF-8", 3},
      {"\"\xed\xa0\x80\"", "invalid UTF-8", 1},
      {"0x", "no valid digits found for number", 0},
      {"0b_", "no valid digits found for number", 0},
      {"0b102", "invalid digit for a base 2 literal", 4},
      {"0o8", "invalid digit for a base 8 literal", 2},
      {"1e", "expected at least one digit in exponent", 2},
      {"1.0e+", "expected at least one digit in exponent", 5},
      {"1e_", "expected at least one digit in exponent", 3},
      {"0x1.5", "hexadecimal float literal is not supported", 0},
      {"0b1e3", "binary float literal is not supported", 0},
      {"foo\"x\"", "prefix `foo` is unknown", 0},
      {"k#x", "prefix `k` is unknown", 0},
      {"/// a\rb", "bare CR not allowed in doc comment", 5},
  };
  for (const MalformedCase& c : cases) {
    const LexResult r = lex(c.source);
    if (r) {
      // A result that holds tokens has no error to compare, so the row is recorded as failed with
      // those tokens and the loop goes on.
      ADD_FAILURE() << "source: " << c.source << "\nexpected error: " << c.message
                    << "\ngot tokens: " << dump(*r);
      continue;
    }
    EXPECT_EQ(r.error().message, c.message) << "source: " << c.source;
    EXPECT_EQ(r.error().offset, c.offset) << "source: " << c.source;
  }
}

TEST(Lexer, nesting_is_bounded_without_recursion) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '(') + std::string(depth, ')');
  };
  EXPECT_TRUE(lex(nested(max_delimiter_depth)));
  const LexResult too_deep = lex(nested(max_delimiter_depth + 1));
  ASSERT_FALSE(too_deep);
  // The limit is spelled out in the message, so changing `max_delimiter_depth` means changing this
  // text too.
  EXPECT_EQ(too_deep.error().message, "delimiters nested deeper than 256 levels");
  // Offsets start at 0, so the opener one past the limit, the 257th, is at offset 256.
  EXPECT_EQ(too_deep.error().offset, max_delimiter_depth);
  // A million openers must end in an error and not exhaust the stack, and a million closers must
  // fail although nothing is open.
  EXPECT_FALSE(lex(std::string(1000000, '[')));
  EXPECT_FALSE(lex(std::string(1000000, '}')));
}

TEST(Lexer, to_text_of_lexed_samples_lexes_back_to_the_same_tokens) {
  const char* samples[] = {
      R"(#[derive(Clone, Debug)]
/// A point.
pub struct Point<'a, T: ?Sized + 'a, const N: usize = 3>
where
    T: for<'de> Deserialize<'de>,
{
    #[tamro(rename = "x_coord", default = "Self::zero")]
    pub(crate) x: &'a T,
    y: [u8; N * 2 + 1],
    z: Option<Box<dyn Fn(&str) -> Result<(), ()> + Send + 'static>>,
    w: r#type::Inner,
})",
      R"(enum E { A = 1 << 3, B(u8, #[tamro(skip)] String), C { x: f64 }, D = -0x1F_i32 as isize, })",
      R"(union U { a: u32, b: f32 } //! tail)",
      R"(x.0.1 .. 1..=2 a::<b>::c &&d ||e !f -g *h 'lbl: { b"\x00" c"\u{e9}" r##"q"# "##  '\u{1F600}' })",
  };
  for (const char* s : samples) {
    const LexResult first = lex(s);
    ASSERT_TRUE(first) << s << "\n" << first.error().message;
    const std::string text = to_text(*first);
    const LexResult second = lex(text);
    ASSERT_TRUE(second) << text << "\n" << second.error().message;
    // The dump includes spacing, so `to_text` must keep a lone punctuation token apart from the
    // next one. Printed without the space, the two slashes of `a / / b` would come back as a
    // comment.
    EXPECT_EQ(dump(*second), dump(*first)) << "source: " << s << "\ntext: " << text;
  }
}

TEST(Lexer, to_text_writes_rust_like_text) {
  const LexResult r = lex("impl<'a> Tr for S<'a> where T: A::B { fn f(&self) -> u8 { 1u8 } }");
  ASSERT_TRUE(r);
  // A joint token is written right against the next one, as in `'a`, `::` and `->`, and a lone one
  // gets a space after it. No space is put just inside a group's delimiters.
  EXPECT_EQ(to_text(*r),
            "impl < 'a > Tr for S < 'a > where T : A :: B {fn f (& self) -> u8 {1u8}}");
}

struct IdentifierCase {
  const char* text;
  bool valid;
};

TEST(Identifiers, validity_follows_the_identifier_rules) {
  // Keywords pass, with or without `r#`, except that `_`, `self`, `super`, `crate` and `Self`
  // cannot be raw. After `r#` a bare identifier must follow, so `r#r#a` fails. Broken UTF-8 is
  // refused, not cut off: `a\xc3` fails although it starts with a valid letter.
  const std::vector<IdentifierCase> cases = {
      {"a", true},        {"_", true},        {"_a1", true},
      {"Self", true},     {"fn", true},       {"über", true},
      {"日本語", true},   {"x\u0301", true},  {"r#fn", true},
      {"r#a", true},      {"r#über", true},   {"", false},
      {"1a", false},      {"a-b", false},     {"a b", false},
      {"\u0301x", false}, {"r#", false},      {"r#_", false},
      {"r#self", false},  {"r#super", false}, {"r#crate", false},
      {"r#Self", false},  {"r#1", false},     {"'a", false},
      {"a€", false},      {"\xff", false},    {"a\xc3", false},
      {"r", true},        {"r#r#a", false},   {"\xe2\x80\xa8", false},
  };
  for (const IdentifierCase& c : cases) {
    EXPECT_EQ(is_valid_identifier(c.text), c.valid) << "identifier: " << c.text;
  }
}

TEST(Lexer, random_text_never_breaks_the_lexer_and_lexed_text_round_trips) {
  // Fragments that meet at every boundary the lexer decides: prefixes, quotes, escapes, numbers,
  // comment starts, delimiters, non-ASCII and broken UTF-8.
  const char* fragments[] = {
      "a",  "r",  "b",   "c",   "br",  "cr", "_",   "x1",   "é",     "日",     "#",   "\"", "'",
      "\\", "/",  "*",   "(",   ")",   "[",  "]",   "{",    "}",     "<",      ">",   "=",  ":",
      ";",  ",",  ".",   "!",   "-",   "+",  "&",   "|",    "0",     "1",      "9",   "0x", "e",
      "E",  "u8", " ",   "\n",  "\r",  "\t", "\\n", "\\u{", "1F600", "}",      "\\x", "7F", "//",
      "/*", "*/", "///", "//!", "/**", "'a", "r#",  "\xff", "\xc3",  "\u2028", "\0",
  };
  constexpr std::size_t fragment_count = sizeof(fragments) / sizeof(fragments[0]);
  // A fixed start makes every run produce the same texts, so a failure can be repeated. It must
  // not be zero, because the shifts and XORs in `next` would then return zero for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::size_t lexed = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    const std::size_t parts = next() % 12 + 1;
    for (std::size_t p = 0; p < parts; ++p) text += fragments[next() % fragment_count];
    const LexResult first = lex(text);
    if (!first) {
      // Rejecting a text is fine here as long as the offset lies within it. The end itself is
      // allowed: `1e` fails at offset 2, which is its length.
      EXPECT_LE(first.error().offset, text.size()) << debug_text(text);
      continue;
    }
    ++lexed;
    expect_tokens_well_formed(*first, text);
    const std::string printed = to_text(*first);
    const LexResult second = lex(printed);
    // Ends the test at the first text that does not lex again, since the next line reads
    // `*second`.
    ASSERT_TRUE(second) << "source: " << debug_text(text) << "\nprinted: " << debug_text(printed)
                        << "\nerror: " << second.error().message;
    ASSERT_EQ(dump(*second), dump(*first)) << "source: " << debug_text(text);
  }
  // Rejected texts skip the round trip, so a lexer that refused nearly everything would pass the
  // loop unnoticed. More than 1000 of the 40000 texts have to get through.
  EXPECT_GT(lexed, 1000u);
}
