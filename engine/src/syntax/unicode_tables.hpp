#pragma once

// Unicode character properties used on source text and identifiers, and UTF-8 decoding.
// The property tables are generated (see engine/tools/gen_unicode_tables.py).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamro::syntax {

// Unicode version of the generated tables, e.g. "15.0.0".
extern const char unicode_version[];

namespace unicode_detail {
bool is_xid_start_table(char32_t c);
bool is_xid_continue_table(char32_t c);
bool is_uppercase_table(char32_t c);
}  // namespace unicode_detail

inline bool is_ascii_alpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

inline bool is_xid_start(char32_t c) {
  return c < 0x80 ? is_ascii_alpha(c) : unicode_detail::is_xid_start_table(c);
}
inline bool is_xid_continue(char32_t c) {
  return c < 0x80 ? is_ascii_alpha(c) || is_ascii_digit(c) || c == '_'
                  : unicode_detail::is_xid_continue_table(c);
}
// The Uppercase property (Lu and Other_Uppercase).
inline bool is_uppercase(char32_t c) {
  return c < 0x80 ? c >= 'A' && c <= 'Z' : unicode_detail::is_uppercase_table(c);
}

// One decoded code point; `length` is 0 when the bytes at the position are no valid UTF-8
// (truncated, overlong, surrogate, above U+10FFFF, stray continuation byte) or at the end.
struct Utf8Char {
  char32_t code = 0;
  std::uint8_t length = 0;
};

inline Utf8Char decode_utf8(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n;
  char32_t code;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, code = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, code = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, code = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  if (text.size() - pos < n) return {};
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char b = byte(i);
    if ((b & 0xC0) != 0x80) return {};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, static_cast<std::uint8_t>(n)};
}

// Appends the UTF-8 form of a scalar value (the caller guarantees it is one).
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tamro::syntax
