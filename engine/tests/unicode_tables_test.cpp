/*
 * Checks the character property lookups and the UTF-8 coder against known characters and byte
 * strings. The property tests combine chosen code points with a sweep over the whole code space.
 * The coder tests decode valid and malformed bytes, then encode boundary values and decode them
 * again.
 */
#include "syntax/unicode_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamro::syntax;

struct PropertyCase {
  char32_t c;
  bool xid_start;
  bool xid_continue;
  bool uppercase;
};

TEST(UnicodeTables, properties_of_characters_across_the_tables) {
  // The three properties are independent columns: U+24B6 is uppercase yet can't occur in an
  // identifier, while the underscore and digits may continue one but not start it.
  const std::vector<PropertyCase> cases = {
      {U'a', true, true, false},     {U'Z', true, true, true},      {U'_', false, true, false},
      {U'0', false, true, false},    {U' ', false, false, false},   {U'$', false, false, false},
      {0x7F, false, false, false},   {0xAA, true, true, false},     {0xB5, true, true, false},
      {0xC0, true, true, true},      {0xD7, false, false, false},   {0xDF, true, true, false},
      {0x0301, false, true, false},  {0x0391, true, true, true},    {0x03B1, true, true, false},
      {0x2160, true, true, true},    {0x24B6, false, false, true},  {0x00B7, false, true, false},
      {0x2028, false, false, false}, {0x4E00, true, true, false},   {0x1F600, false, false, false},
      {0x1D400, true, true, true},   {0x1F130, false, false, true}, {0x10FFFF, false, false, false},
      {0xE0100, false, true, false}, {0x0000, false, false, false}, {0x309B, false, false, false},
  };
  for (const PropertyCase& c : cases) {
    EXPECT_EQ(is_xid_start(c.c), c.xid_start) << "U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_xid_continue(c.c), c.xid_continue)
        << "U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_uppercase(c.c), c.uppercase) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

// The sweep takes in surrogates and unassigned code points as well, and stops at the first
// mismatch so that a bad table gives one failure instead of thousands.
TEST(UnicodeTables, every_start_character_is_a_continue_character) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_xid_start(c) && !is_xid_continue(c)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      break;
    }
  }
}

struct Utf8Case {
  std::string bytes;
  char32_t code;
  int length;  // 0: invalid
};

TEST(UnicodeTables, decode_utf8_accepts_scalar_values_and_rejects_malformed_bytes) {
  // For a valid row, E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. U+FFFD is a valid row too, so
  // failure has to be read from the length, not from the code. The empty string checks decoding at
  // the very end of the input.
  const std::vector<Utf8Case> cases = {
      {"a", U'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\x80", 0, 0},              // stray continuation byte
      {"\xC3", 0, 0},              // truncated
      {"\xE2\x82", 0, 0},          // truncated
      {"\xC0\x80", 0, 0},          // overlong
      {"\xE0\x80\x80", 0, 0},      // overlong
      {"\xF0\x80\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xC3(", 0, 0},
      {"\xFF", 0, 0},
      {"", 0, 0},
  };
  for (const Utf8Case& c : cases) {
    const Utf8Char u = decode_utf8(c.bytes, 0);
    // Rows have no name, so the message gives the zero-based index, computed from the row's
    // address; this needs the loop variable to be a reference into the vector.
    EXPECT_EQ(u.length, c.length) << "bytes of case " << &c - cases.data();
    // On rejected bytes the code is left unchecked, as only length 0 is expected of the decoder
    // there.
    if (c.length != 0) {
      EXPECT_EQ(u.code, c.code) << "bytes of case " << &c - cases.data();
    }
  }
}

TEST(UnicodeTables, append_utf8_is_the_inverse_of_decode_utf8) {
  // The values sit on both sides of each change in encoded length (0x7F and 0x80, 0x7FF and 0x800,
  // 0xFFFF and 0x10000) and of the surrogate gap, plus both ends of the range.
  for (char32_t c :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    append_utf8(bytes, c);
    const Utf8Char u = decode_utf8(bytes, 0);
    EXPECT_EQ(u.code, c);
    // Equal lengths show that the decoder consumed everything the encoder wrote.
    EXPECT_EQ(u.length, bytes.size());
  }
}
