#pragma once

// Rust literal tokens: classifying and decoding their source text, and writing the source text of
// literals the engine makes. The scanner here is also the lexer's, so a literal the lexer accepts
// is exactly one these decoders accept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/optional.hpp"

namespace tamro::syntax {

enum class LiteralKind : std::uint8_t {
  String,         // "..."
  RawString,      // r"...", r#"..."#
  ByteString,     // b"..."
  RawByteString,  // br"...", br#"..."#
  CString,        // c"..."
  RawCString,     // cr"...", cr#"..."#
  Char,           // 'x'
  Byte,           // b'x'
  Integer,        // 1, 0x1F, 0o7, 0b1, 1_000u8, 1f32
  Float,          // 1.0, 1., 1e10, 1.5f32
};

// The result of scanning one literal at `start` of a text.
struct LiteralScan {
  std::size_t end = 0;           // one past the literal, suffix included
  std::size_t suffix_start = 0;  // == end when there is no suffix
  LiteralKind kind = LiteralKind::Integer;
  std::string error;             // empty when the literal is well formed
  std::size_t error_offset = 0;  // where the problem is, in the scanned text

  bool ok() const { return error.empty(); }
};

// Scans the literal that starts at `start`: a digit, `"`, `'`, or one of the prefixes `b"`,
// `b'`, `br`, `r"`, `r#`, `c"`, `cr`. A `'` is taken as a character literal (telling a lifetime
// apart is the lexer's business). Escapes and contents are validated as the compiler does.
LiteralScan scan_literal(std::string_view text, std::size_t start);

struct LiteralClass {
  LiteralKind kind;
  std::string_view suffix;  // points into the classified text; empty when there is none
};

// The kind and suffix of a literal's source text; absent when `text` is not exactly one well-formed
// literal. A leading `-` is accepted on numbers, as the compiler accepts it in a literal token.
Optional<LiteralClass> literal_kind(std::string_view text);

struct DecodedLiteral {
  std::string value;  // UTF-8 text for strings and chars, raw bytes for byte and C strings
  std::string suffix;
};

// Value and suffix of a string literal, `"..."` or raw `r#"..."#`; absent for any other text,
// including a string with an invalid escape. A CRLF inside the literal counts as one line feed.
Optional<DecodedLiteral> decode_string_literal(std::string_view literal_text);
// Bytes and suffix of `b"..."` or `br#"..."#`.
Optional<DecodedLiteral> decode_byte_string_literal(std::string_view literal_text);
// Bytes (without the terminating NUL) and suffix of `c"..."` or `cr#"..."#`.
Optional<DecodedLiteral> decode_c_string_literal(std::string_view literal_text);

struct DecodedChar {
  char32_t value = 0;
  std::string suffix;
};

// `'x'` (a Unicode scalar value) or `b'x'` (a byte value).
Optional<DecodedChar> decode_char_literal(std::string_view literal_text);
Optional<DecodedChar> decode_byte_literal(std::string_view literal_text);

// `"..."` whose value is `value`: `"` and `\` and control characters are escaped; other text,
// non-ASCII included, stays as it is. Bytes that are no valid UTF-8 become U+FFFD.
std::string string_literal_text(std::string_view value);

// `b"..."` whose value is `bytes`: printable ASCII stays, everything else is escaped.
std::string byte_string_literal_text(std::string_view bytes);

// The decimal value with its type as suffix, e.g. "3usize".
std::string suffixed_integer_text(std::uint64_t value, std::string_view suffix);

// The value written double-quoted for messages, in the manner of a Rust `{:?}` of a `str`:
// \", \\, \n, \r, \t, \0, and \u{..} for every other character a reader could not see
// (controls, unusual spaces, invisible format characters, private use, noncharacters).
std::string debug_quoted(std::string_view value);

}  // namespace tamro::syntax
