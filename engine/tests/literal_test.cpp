/*
 * Checks the reading and writing of Rust literals through tables of source texts and expected
 * results. Decoding rows give a value and suffix or demand rejection, and a shared helper runs
 * them for the three string forms, while characters and bytes have their own loops. The writers
 * for strings and byte strings are compared with an exact spelling and then decoded again, so
 * those tests rely on the decoders too. Classification and scanning are tested apart from
 * decoding, down to the offsets where a literal, its suffix or an error lies.
 */
#include "syntax/literal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/optional.hpp"

using namespace tamro::syntax;

namespace {

// One text for a string decoder. The value is a std::string of bytes, so it can hold a NUL or
// bytes that are no UTF-8, which byte and C strings allow.
struct DecodeCase {
  const char* literal;
  tamro::Optional<std::string> value;  // absent: the text must be rejected
  // Counts only in rows with a value; a rejected row has no decoded literal to compare it with.
  const char* suffix = "";
};

// Used only for failure messages. Quoting through debug_quoted makes control characters visible,
// so a wrong "\r\n" against "\n" can be told apart in the output.
std::string shown(const tamro::Optional<DecodedLiteral>& d) {
  return d ? "value " + debug_quoted(d->value) + " suffix " + debug_quoted(d->suffix) : "rejected";
}

// The decoder comes in as a function pointer, which lets string, byte string and C string tables
// share this loop; a decoder with another signature needs a loop of its own.
void expect_decoded(tamro::Optional<DecodedLiteral> (*decode)(std::string_view),
                    const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    const auto got = decode(c.literal);
    const tamro::Optional<DecodedLiteral> want =
        c.value ? tamro::Optional<DecodedLiteral>(DecodedLiteral{*c.value, c.suffix})
                : std::nullopt;
    // Presence is compared first, and that guards the dereferences. If only one side holds a
    // value, the first half is false and the rest is not evaluated; if both are empty, "!got"
    // settles it; only when both are present are value and suffix read.
    const bool same = got.has_value() == want.has_value() &&
                      (!got || (got->value == want->value && got->suffix == want->suffix));
    EXPECT_TRUE(same) << "literal: " << c.literal << "\nexpected: " << shown(want)
                      << "\ngot: " << shown(got);
  }
}

}  // namespace

TEST(Literal, decode_string_literal_handles_escapes_raw_forms_and_suffixes) {
  using namespace std::string_literals;
  // Expected values with a NUL inside need the s suffix: without it the std::string would be built
  // from a plain pointer and end at the first \0, dropping the rest of the expected text.
  expect_decoded(decode_string_literal,
                 {
                     {R"("")", ""},
                     {R"("abc")", "abc"},
                     {R"("a\nb\rc\td\\e\0f\'g\"h")", "a\nb\rc\td\\e\0f'g\"h"s},
                     {R"("\x41\x7F\x7f")", "A\x7F\x7F"},
                     {R"("\u{41}\u{e9}\u{1F600}\u{10FFFF}\u{1_F_6_0_0}\u{0}")",
                      "A\u00e9\U0001F600\U0010FFFF\U0001F600\0"s},
                     {R"("über 😀")", "über 😀"},
                     {"\"a\\\n    b\"", "ab"},
                     {"\"a\\\r\n \t\n  b\"", "ab"},
                     {"\"a\\\n\"", "a"},
                     {"\"line\nnext\"", "line\nnext"},
                     {"\"crlf\r\nnext\"", "crlf\nnext"},
                     {R"("tag"x)", "tag", "x"},
                     {R"("a"_suffix1)", "a", "_suffix1"},
                     {R"(r"")", ""},
                     {R"(r"a\nb")", "a\\nb"},
                     {R"(r#"a "quoted" b"#)", "a \"quoted\" b"},
                     {R"(r##"a"#b"##)", "a\"#b"},
                     {R"(r#""#suf)", "", "suf"},
                     {"r\"a\r\nb\"", "a\nb"},
                     // Rejected: other kinds, malformed text, trailing text.
                     {R"("\q")", std::nullopt},
                     {R"("\x80")", std::nullopt},
                     {R"("\xFF")", std::nullopt},
                     {R"("\x4")", std::nullopt},
                     {R"("\u{110000}")", std::nullopt},
                     {R"("\u{DFFF}")", std::nullopt},
                     {R"("\u{1234567}")", std::nullopt},
                     {R"("\u{}")", std::nullopt},
                     {R"("\u41")", std::nullopt},
                     {"\"bare\rcr\"", std::nullopt},
                     {"\"\xff\"", std::nullopt},
                     {R"("abc)", std::nullopt},
                     {R"("a" "b")", std::nullopt},
                     {R"("a"1)", std::nullopt},
                     {R"(r#"a")", std::nullopt},
                     {R"(r#"a"##)", std::nullopt},
                     {R"(b"a")", std::nullopt},
                     {R"(c"a")", std::nullopt},
                     {R"('a')", std::nullopt},
                     {"x", std::nullopt},
                     {"", std::nullopt},
                     {"1", std::nullopt},
                 });
}

// The 255 and 256 cases sit on both sides of the limit. Opening and closing hashes match in each,
// so the second text can fail only for its length, not for a delimiter that does not close.
TEST(Literal, raw_string_with_255_hashes_is_the_longest_delimiter) {
  const std::string hashes(255, '#');
  const auto decoded = decode_string_literal("r" + hashes + "\"x\"" + hashes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->value, "x");
  const std::string more(256, '#');
  EXPECT_FALSE(decode_string_literal("r" + more + "\"x\"" + more));
}

TEST(Literal, decode_byte_and_c_strings) {
  using namespace std::string_literals;
  expect_decoded(decode_byte_string_literal, {
                                                 {R"(b"abc")", "abc"},
                                                 {R"(b"\xFF\x00\n\\")", "\xFF\0\n\\"s},
                                                 {R"(br"\xFF")", "\\xFF"},
                                                 {R"(br#"a"b"#x)", "a\"b", "x"},
                                                 {R"(b"é")", std::nullopt},
                                                 {R"(b"\u{41}")", std::nullopt},
                                                 {R"(br"é")", std::nullopt},
                                                 {R"("abc")", std::nullopt},
                                             });
  expect_decoded(decode_c_string_literal, {
                                              {R"(c"abc")", "abc"},
                                              {R"(c"\xFF\u{e9}é")", "\xFF\xC3\xA9\xC3\xA9"},
                                              {R"(cr"a\0")", "a\\0"},
                                              {R"(c"\0")", std::nullopt},
                                              {R"(c"\x00")", std::nullopt},
                                              {R"(c"\u{0}")", std::nullopt},
                                              {"cr\"a\0\"", std::nullopt},
                                          });
}

// Serves both character and byte literals, since char32_t holds either result.
struct CharCase {
  const char* literal;
  // Zero is a real value here: '\0' expects 0, which differs from an absent value that demands
  // rejection.
  tamro::Optional<char32_t> value;
  const char* suffix = "";
};

TEST(Literal, decode_char_and_byte_literals) {
  const std::vector<CharCase> chars = {
      {"'a'", U'a'},
      {"'\\''", U'\''},
      {"'\"'", U'"'},
      {"'\\u{1F600}'", U'\U0001F600'},
      {"'😀'", U'\U0001F600'},
      {"'\\x7F'", 0x7F},
      {"'\\0'", 0},
      {"'a'c", U'a', "c"},
      {"'\\x80'", std::nullopt},
      {"'ab'", std::nullopt},
      {"''", std::nullopt},
      {"'\n'", std::nullopt},
      {"b'a'", std::nullopt},
      {"'a", std::nullopt},
  };
  for (const CharCase& c : chars) {
    const auto got = decode_char_literal(c.literal);
    // ASSERT rather than EXPECT, because the lines below dereference both sides. It ends the whole
    // test at the first row whose presence differs, so later rows are not run then.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "literal: " << c.literal;
    if (!got) continue;
    EXPECT_EQ(got->value, *c.value) << "literal: " << c.literal;
    EXPECT_EQ(got->suffix, c.suffix) << "literal: " << c.literal;
  }
  const std::vector<CharCase> bytes = {
      {"b'a'", U'a'},         {"b'\\xFF'", 0xFF},
      {"b'\\0'", 0},          {"b'\\n'u8", U'\n', "u8"},
      {"b'é'", std::nullopt}, {"b'\\u{41}'", std::nullopt},
      {"'a'", std::nullopt},
  };
  for (const CharCase& c : bytes) {
    const auto got = decode_byte_literal(c.literal);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "literal: " << c.literal;
    if (!got) continue;
    EXPECT_EQ(got->value, *c.value) << "literal: " << c.literal;
    EXPECT_EQ(got->suffix, c.suffix) << "literal: " << c.literal;
  }
}

struct KindCase {
  const char* text;
  tamro::Optional<LiteralKind> kind;
  const char* suffix = "";
};

// The form of the digits decides the kind, not the suffix: 1f32 is an integer with suffix f32, as
// it has neither a point nor an exponent. In 0xfe the e is a hex digit, whereas 1e is rejected for
// an exponent without digits. The underscore in 0x1F_u8 belongs to the number, so the suffix is
// u8. A minus is accepted before numbers only, and the text has to end with the literal, so a
// trailing blank is refused.
TEST(Literal, literal_kind_classifies_each_form_with_its_suffix) {
  const std::vector<KindCase> cases = {
      {R"("a")", LiteralKind::String},
      {R"("a"x)", LiteralKind::String, "x"},
      {R"(r#"a"#)", LiteralKind::RawString},
      {R"(b"a")", LiteralKind::ByteString},
      {R"(br"a"s)", LiteralKind::RawByteString, "s"},
      {R"(c"a")", LiteralKind::CString},
      {R"(cr#"a"#)", LiteralKind::RawCString},
      {"'a'", LiteralKind::Char},
      {"b'a'", LiteralKind::Byte},
      {"1", LiteralKind::Integer},
      {"1usize", LiteralKind::Integer, "usize"},
      {"0x1F_u8", LiteralKind::Integer, "u8"},
      {"0xfe", LiteralKind::Integer},
      {"0b1010i32", LiteralKind::Integer, "i32"},
      {"0o777", LiteralKind::Integer},
      {"1f32", LiteralKind::Integer, "f32"},
      {"-5i8", LiteralKind::Integer, "i8"},
      {"1.0", LiteralKind::Float},
      {"1.", LiteralKind::Float},
      {"1e10", LiteralKind::Float},
      {"2.5E-3f64", LiteralKind::Float, "f64"},
      {"-1.5", LiteralKind::Float},
      {"1.5.", std::nullopt},
      {"x", std::nullopt},
      {"-\"a\"", std::nullopt},
      {"-", std::nullopt},
      {"\"a\" ", std::nullopt},
      {"0x", std::nullopt},
      {"1e", std::nullopt},
      {"", std::nullopt},
  };
  for (const KindCase& c : cases) {
    const auto got = literal_kind(c.text);
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << "text: " << c.text;
    if (!got) continue;
    EXPECT_EQ(static_cast<int>(got->kind), static_cast<int>(*c.kind)) << "text: " << c.text;
    EXPECT_EQ(got->suffix, c.suffix) << "text: " << c.text;
  }
}

// A value and the exact literal text written for it. The value is a std::string so that a row can
// carry a NUL.
struct EncodeCase {
  std::string value;
  const char* text;
};

TEST(Literal, string_literal_text_escapes_only_what_it_must_and_decodes_back) {
  using namespace std::string_literals;
  const std::vector<EncodeCase> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\0"s, R"("\n\r\t\0")"},
      {"\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
      {"über 😀 \u2028", "\"über 😀 \u2028\""},
      {"'single'", R"("'single'")"},
      {"\u0085", R"("\u{85}")"},
  };
  for (const EncodeCase& c : cases) {
    const std::string text = string_literal_text(c.value);
    EXPECT_EQ(text, c.text);
    // The exact text alone would not show that the literal means the same value; decoding it again
    // does, and also that no suffix crept in.
    const auto back = decode_string_literal(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->value, c.value) << text;
    EXPECT_EQ(back->suffix, "");
  }
  // Bytes that are no UTF-8 cannot be in a string literal: they become U+FFFD.
  EXPECT_EQ(string_literal_text("a\xff"
                                "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

// Unlike string literals, bytes outside printable ASCII become \x with two lowercase digits, so é
// is written as its two bytes \xc3\xa9. NUL still takes the short form \0.
TEST(Literal, byte_string_literal_text_escapes_non_printable_bytes_and_decodes_back) {
  using namespace std::string_literals;
  const std::vector<EncodeCase> cases = {
      {"", R"(b"")"},
      {"field_name", R"(b"field_name")"},
      {"a\"b\\c", R"(b"a\"b\\c")"},
      {"\n\r\t\0"s, R"(b"\n\r\t\0")"},
      {"\x01\x7F\x80\xff", R"(b"\x01\x7f\x80\xff")"},
      {"é", R"(b"\xc3\xa9")"},
  };
  for (const EncodeCase& c : cases) {
    const std::string text = byte_string_literal_text(c.value);
    EXPECT_EQ(text, c.text);
    const auto back = decode_byte_string_literal(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->value, c.value) << text;
  }
}

TEST(Literal, suffixed_integer_text) {
  EXPECT_EQ(suffixed_integer_text(3, "usize"), "3usize");
  EXPECT_EQ(suffixed_integer_text(0, "u32"), "0u32");
  // The largest unsigned 64-bit number, which would come out wrong if the value passed through a
  // signed type or a double on the way.
  EXPECT_EQ(suffixed_integer_text(18446744073709551615ull, "u64"), "18446744073709551615u64");
  EXPECT_EQ(suffixed_integer_text(7, ""), "7");
}

TEST(Literal, debug_quoted_writes_values_like_a_debug_formatted_str) {
  using namespace std::string_literals;
  const std::vector<EncodeCase> cases = {
      {"", R"("")"},
      {"Vec<", R"("Vec<")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\0"s, R"("\n\r\t\0")"},
      {"\x01\x1B\x7F", R"("\u{1}\u{1b}\u{7f}")"},
      {"'a + 'b", R"("'a + 'b")"},
      {"über", R"("über")"},
      {"'été'", R"("'été'")"},
      {"\xc2\x85", R"("\u{85}")"},
      {"a\u00a0b\u200bc", R"("a\u{a0}b\u{200b}c")"},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(debug_quoted(c.value), c.text);
}

// Offsets count from the start of the text, not from the starting position 4. The quotes are at 4
// and 6, so the suffix starts at 7, and the end, 10, is one past its last letter. Text after the
// literal is no error here, unlike for the decoders. In the failing text the offset 7 points at
// the q, one past the backslash.
TEST(Literal, scan_literal_reports_where_the_literal_ends) {
  const LiteralScan r = scan_literal("x = \"a\"suf + 1", 4);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.end, 10u);
  EXPECT_EQ(r.suffix_start, 7u);
  EXPECT_EQ(r.kind, LiteralKind::String);
  const LiteralScan bad = scan_literal("x = \"a\\q\"", 4);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error, "unknown character escape: `q`");
  EXPECT_EQ(bad.error_offset, 7u);
}
