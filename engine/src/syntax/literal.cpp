/*
 * Scans one Rust literal at a given offset, finding its kind, where its suffix starts and where it
 * ends, and writes values back out as literal text. One `Scanner` pass serves both uses: without
 * an output string it only validates, with one it also collects the decoded value. Its methods
 * share a cursor passed by reference, which each leaves just past what it consumed, and the first
 * failure records a message and offset that end the scan. The `decode_*` functions accept a text
 * only if one literal of the wanted kind fills it. The writers at the end work in the other
 * direction and share the escape helpers with the error messages.
 */
#include "syntax/literal.hpp"

#include <array>

#include "syntax/unicode_tables.hpp"

namespace tamro::syntax {

namespace {

// Raw forms use the same values as their escaped counterparts, since the rules on non-ASCII
// characters and nulls depend on the value's type and not on the delimiters.
enum class Quoted : std::uint8_t { Str, ByteStr, CStr, Char, Byte };

// Returns -1 for anything but a hex digit, so callers use the sign as the test.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_byte_kind(Quoted q) { return q == Quoted::ByteStr || q == Quoted::Byte; }
bool is_string_kind(Quoted q) {
  return q == Quoted::Str || q == Quoted::ByteStr || q == Quoted::CStr;
}

const char* unterminated_message(Quoted q) {
  switch (q) {
    case Quoted::Str: return "unterminated double quote string";
    case Quoted::ByteStr: return "unterminated double quote byte string";
    case Quoted::CStr: return "unterminated C string";
    case Quoted::Char: return "unterminated character literal";
    case Quoted::Byte: return "unterminated byte constant";
  }
  return "unterminated literal";
}

constexpr const char* null_in_c_string = "null characters in C string literals are not supported";

// Digits come out lowest first, so they are collected in `buf` and copied backwards. Value 0xA
// with `min_digits` 2 stores `a`, `0` and appends `0a`. Eight places hold any 32-bit value, so
// `min_digits` must not exceed 8; with 1, zero still gives `0`.
void append_hex(std::string& out, unsigned value, int min_digits) {
  char buf[8];
  int n = 0;
  while (n < min_digits || value != 0) {
    buf[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  }
  while (n > 0) out += buf[--n];
}

void append_unicode_escape(std::string& out, char32_t c) {
  out += "\\u{";
  append_hex(out, c, 1);
  out += '}';
}

// The two-character escape of a quotation mark, a backslash and the common control characters,
// shared by every literal and message writer; null for any other character.
const char* short_escape(char32_t c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\0': return "\\0";
    default: return nullptr;
  }
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters a reader of a message could not see or tell apart: controls, spaces other than
// U+0020, invisible format characters, private use and noncharacters.
bool is_non_printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;  // controls
  switch (cp) {
    case 0x00A0:
    case 0x00AD:
    case 0x061C:
    case 0x06DD:
    case 0x070F:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: break;
  }
  if (cp >= 0x0600 && cp <= 0x0605) return true;    // prepended format characters
  if (cp >= 0x2000 && cp <= 0x200F) return true;    // spaces other than U+0020, zero widths, marks
  if (cp >= 0x202A && cp <= 0x202E) return true;    // bidirectional embeddings
  if (cp >= 0x2060 && cp <= 0x206F) return true;    // invisible operators, isolates
  if (cp >= 0xFFF9 && cp <= 0xFFFB) return true;    // interlinear annotation
  if (cp >= 0xE000 && cp <= 0xF8FF) return true;    // private use
  if (cp >= 0xF0000) return true;                   // supplementary private use
  if (cp >= 0xE0000 && cp <= 0xE0FFF) return true;  // tags, variation selectors supplement
  // The mask drops the lowest bit and the plane, so this matches the last two code points of each
  // plane: 0x1FFFF & 0xFFFE is 0xFFFE.
  return (cp & 0xFFFE) == 0xFFFE;                   // noncharacters
}

// Bytes inside a quoted string that stand for themselves in every kind of string.
constexpr auto plain_string_bytes = [] {
  // Entry 0 stays false because a null is an error in C strings, and entries from 0x80 stay false
  // so that those bytes go through UTF-8 decoding.
  std::array<bool, 256> table{};
  for (int c = 1; c < 0x80; ++c) table[c] = c != '"' && c != '\\' && c != '\r';
  return table;
}();

bool is_plain_string_byte(unsigned char c) { return plain_string_bytes[c]; }

// The character at `pos` for a message: itself, or escaped when it is a control character or
// no valid UTF-8.
std::string shown_char(std::string_view text, std::size_t pos) {
  std::string out;
  const Utf8Char u = decode_utf8(text, pos);
  if (u.length == 0) {
    out += "\\x";
    append_hex(out, static_cast<unsigned char>(text[pos]), 2);
  } else if (is_control(u.code)) {
    append_unicode_escape(out, u.code);
  } else {
    out.append(text.substr(pos, u.length));
  }
  return out;
}

// One scan of a literal; decodes into `out` when it is not null, otherwise only validates.
class Scanner {
 public:
  Scanner(std::string_view s, std::string* out, LiteralScan& result)
      : s_(s), out_(out), r_(result) {}

  // Picks the form from the first one or two characters and moves `i` past the prefix before
  // handing over. A lone `r` goes to `raw` whatever follows, which then reports the missing quote;
  // `b` and `c` need a matching second character or no literal is recognised.
  void scan(std::size_t start) {
    start_ = start;
    const std::size_t n = s_.size();
    if (start >= n) {
      fail("expected a literal", start);
      return;
    }
    const char c = s_[start];
    // Reads as a null character past the end, so the lookahead below needs no bounds checks.
    const auto at = [&](std::size_t i) { return i < n ? s_[i] : '\0'; };
    bool ok;
    std::size_t i = start;
    if (is_ascii_digit(static_cast<unsigned char>(c))) {
      ok = number(i);
    } else if (c == '"') {
      r_.kind = LiteralKind::String;
      ok = quoted(i, Quoted::Str);
    } else if (c == '\'') {
      r_.kind = LiteralKind::Char;
      ok = quoted(i, Quoted::Char);
    } else if (c == 'b' && at(start + 1) == '"') {
      r_.kind = LiteralKind::ByteString;
      ok = quoted(++i, Quoted::ByteStr);
    } else if (c == 'b' && at(start + 1) == '\'') {
      r_.kind = LiteralKind::Byte;
      ok = quoted(++i, Quoted::Byte);
    } else if (c == 'b' && at(start + 1) == 'r') {
      r_.kind = LiteralKind::RawByteString;
      i += 2;
      ok = raw(i, start, Quoted::ByteStr);
    } else if (c == 'r') {
      r_.kind = LiteralKind::RawString;
      i += 1;
      ok = raw(i, start, Quoted::Str);
    } else if (c == 'c' && at(start + 1) == '"') {
      r_.kind = LiteralKind::CString;
      ok = quoted(++i, Quoted::CStr);
    } else if (c == 'c' && at(start + 1) == 'r') {
      r_.kind = LiteralKind::RawCString;
      i += 2;
      ok = raw(i, start, Quoted::CStr);
    } else {
      ok = fail("expected a literal", start);
    }
    // `fail` has already set the end and suffix offsets, and they must not be overwritten.
    if (!ok) return;
    // For `12u8` at offset 0 the suffix starts at 2 and the literal ends at 4. Without a suffix
    // both offsets are equal.
    r_.suffix_start = i;
    r_.end = suffix(i);
  }

 private:
  // Returns false so that a caller can report and leave in one statement. Text already emitted
  // stays in the output, so a decoded value counts only after a successful scan.
  bool fail(std::string message, std::size_t at) {
    r_.error = std::move(message);
    r_.error_offset = at;
    r_.end = at;
    r_.suffix_start = at;
    return false;
  }
  void emit(char c) {
    if (out_ != nullptr) out_->push_back(c);
  }
  void emit(std::string_view bytes) {
    if (out_ != nullptr) out_->append(bytes);
  }
  void emit_code(char32_t c) {
    if (out_ != nullptr) append_utf8(*out_, c);
  }

  // Identifier characters glued to a literal are its suffix.
  std::size_t suffix(std::size_t i) const {
    Utf8Char u = decode_utf8(s_, i);
    if (u.length == 0 || !(u.code == '_' || is_xid_start(u.code))) return i;
    i += u.length;
    while (true) {
      u = decode_utf8(s_, i);
      if (u.length == 0 || !is_xid_continue(u.code)) return i;
      i += u.length;
    }
  }

  // Underscores are consumed but do not count as digits, which is how `0b_` and `1e_` come to be
  // rejected by the callers.
  bool eat_decimal_digits(std::size_t& i) const {
    bool has_digits = false;
    for (; i < s_.size(); ++i) {
      const char c = s_[i];
      if (is_ascii_digit(static_cast<unsigned char>(c))) {
        has_digits = true;
      } else if (c != '_') {
        break;
      }
    }
    return has_digits;
  }

  bool eat_hex_digits(std::size_t& i) const {
    bool has_digits = false;
    for (; i < s_.size(); ++i) {
      const char c = s_[i];
      if (hex_value(c) >= 0) {
        has_digits = true;
      } else if (c != '_') {
        break;
      }
    }
    return has_digits;
  }

  bool is_ident_start_at(std::size_t i) const {
    const Utf8Char u = decode_utf8(s_, i);
    return u.length != 0 && (u.code == '_' || is_xid_start(u.code));
  }

  // Integer and float forms with the compiler's token boundaries: `1..2` and `1.foo` end the
  // number before the dot, `1.` alone is a float.
  bool number(std::size_t& i) {
    const std::size_t start = i;
    const std::size_t n = s_.size();
    const auto at = [&](std::size_t k) { return k < n ? s_[k] : '\0'; };
    int base = 10;
    std::size_t digits_start = i;
    r_.kind = LiteralKind::Integer;
    const char first = s_[i++];
    if (first == '0') {
      const char c = at(i);
      if (c == 'b' || c == 'o' || c == 'x') {
        base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
        digits_start = ++i;
        // Binary and octal literals take all decimal digits here, so `0b12` stays one token with a
        // bad digit, found below, and does not split after the `1`.
        const bool has_digits = base == 16 ? eat_hex_digits(i) : eat_decimal_digits(i);
        if (!has_digits) return fail("no valid digits found for number", start);
      } else if (is_ascii_digit(static_cast<unsigned char>(c)) || c == '_') {
        eat_decimal_digits(i);
      }
    } else {
      eat_decimal_digits(i);
    }
    const std::size_t digits_end = i;
    const char c = at(i);
    // The second dot keeps `1..2` a range, and the identifier test keeps `1.foo` and `1._x` as
    // member accesses. At the end of the text `at` gives a null, so `1.` passes as a float.
    if (c == '.' && at(i + 1) != '.' && !is_ident_start_at(i + 1)) {
      r_.kind = LiteralKind::Float;
      ++i;
      if (is_ascii_digit(static_cast<unsigned char>(at(i)))) {
        eat_decimal_digits(i);
        // An exponent after a dot needs digits between them: `1.e3` never gets here, as its `e`
        // starts an identifier and the number ended before the dot.
        if (at(i) == 'e' || at(i) == 'E') {
          ++i;
          if (!exponent(i)) return false;
        }
      }
    } else if (c == 'e' || c == 'E') {
      r_.kind = LiteralKind::Float;
      ++i;
      if (!exponent(i)) return false;
    }
    // Checked only after the whole float is consumed, and before the digit check, so `0b1.5` is
    // reported as a binary float.
    if (base != 10 && r_.kind == LiteralKind::Float) {
      return fail(base == 16  ? "hexadecimal float literal is not supported"
                  : base == 8 ? "octal float literal is not supported"
                              : "binary float literal is not supported",
                  start);
    }
    // The range leaves out the prefix, which would fail the test. In `0o789` the `7` passes and
    // the `8` at offset 3 is the one reported.
    if (base == 2 || base == 8) {
      for (std::size_t k = digits_start; k < digits_end; ++k) {
        if (s_[k] != '_' && s_[k] - '0' >= base) {
          return fail("invalid digit for a base " + std::to_string(base) + " literal", k);
        }
      }
    }
    return true;
  }

  // After the `e` of an exponent.
  bool exponent(std::size_t& i) {
    if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
    if (!eat_decimal_digits(i)) return fail("expected at least one digit in exponent", i);
    return true;
  }

  // `i` at the backslash of an escape inside a literal of kind `q`.
  bool escape(std::size_t& i, Quoted q) {
    const std::size_t n = s_.size();
    const std::size_t at = i;
    // A backslash as the last character means the literal never closes, so the error points at its
    // start and not at the backslash.
    if (i + 1 >= n) return fail(unterminated_message(q), start_);
    const char c = s_[i + 1];
    switch (c) {
      case 'n': emit('\n'); break;
      case 'r': emit('\r'); break;
      case 't': emit('\t'); break;
      case '\\': emit('\\'); break;
      case '\'': emit('\''); break;
      case '"': emit('"'); break;
      case '0':
        if (q == Quoted::CStr) return fail(null_in_c_string, at);
        emit('\0');
        break;
      case 'x': {
        // Meeting the closing quote among the two digits means the escape is short: `"\x4"` gets
        // that message instead of one about an invalid `"`.
        const char quote = (q == Quoted::Char || q == Quoted::Byte) ? '\'' : '"';
        for (std::size_t k = i + 2; k < i + 4; ++k) {
          if (k >= n || s_[k] == quote) return fail("numeric character escape is too short", at);
          if (hex_value(s_[k]) < 0) {
            return fail(
                "invalid character in numeric character escape: `" + shown_char(s_, k) + "`", k);
          }
        }
        const int value = hex_value(s_[i + 2]) * 16 + hex_value(s_[i + 3]);
        // Values above 0x7F are raw bytes, which byte and C strings can hold. In a string or
        // character literal such a byte alone would not be valid UTF-8. `\x41` gives 4 * 16 + 1 =
        // 65 and passes everywhere.
        if (value > 0x7F && (q == Quoted::Str || q == Quoted::Char)) {
          return fail("out of range hex escape", at);
        }
        if (value == 0 && q == Quoted::CStr) return fail(null_in_c_string, at);
        emit(static_cast<char>(value));
        i += 4;
        return true;
      }
      case 'u': return unicode_escape(i, q);
      case '\n':
      case '\r':
        // A CR counts only as part of CRLF. A lone one, or any line break escaped in a character
        // or byte literal, falls through to the unknown escape error.
        if (is_string_kind(q) && (c == '\n' || (i + 2 < n && s_[i + 2] == '\n'))) {
          // Line continuation: the newline and the whitespace after it are not part of the value.
          i += 1;
          while (i < n && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\n' || s_[i] == '\r')) ++i;
          return true;
        }
        [[fallthrough]];
      default: return fail("unknown character escape: `" + shown_char(s_, i + 1) + "`", i + 1);
    }
    i += 2;
    return true;
  }

  // `i` stays at the backslash until the escape has been accepted; `k` does the reading, so most
  // errors can point at the start of the escape.
  bool unicode_escape(std::size_t& i, Quoted q) {
    const std::size_t n = s_.size();
    const std::size_t at = i;
    if (is_byte_kind(q)) {
      return fail(
          q == Quoted::Byte ? "unicode escape in byte literal" : "unicode escape in byte string",
          at);
    }
    std::size_t k = i + 2;
    if (k >= n || s_[k] != '{') return fail("incorrect unicode escape sequence", at);
    ++k;
    if (k < n && s_[k] == '}') return fail("empty unicode escape", at);
    if (k < n && s_[k] == '_') return fail("invalid start of unicode escape: `_`", k);
    char32_t value = 0;
    int digits = 0;
    const char quote = q == Quoted::Char ? '\'' : '"';
    for (;; ++k) {
      if (k >= n || s_[k] == quote) return fail("unterminated unicode escape", at);
      const char c = s_[k];
      if (c == '}') break;
      if (c == '_') continue;
      const int h = hex_value(c);
      if (h < 0) return fail("invalid character in unicode escape: `" + shown_char(s_, k) + "`", k);
      // Tested before the digit is added, so `value` holds at most 24 bits and cannot overflow.
      // Leading zeros count towards the six.
      if (++digits > 6) return fail("overlong unicode escape", at);
      value = value * 16 + static_cast<char32_t>(h);
    }
    // Surrogates and values beyond the last code point are not characters and have no UTF-8 form
    // to emit.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return fail("invalid unicode character escape", at);
    }
    if (value == 0 && q == Quoted::CStr) return fail(null_in_c_string, at);
    emit_code(value);
    i = k + 1;
    return true;
  }

  // `i` at the opening quote of `"..."` or `'...'`; on success just past the closing quote.
  bool quoted(std::size_t& i, Quoted q) {
    if (q == Quoted::Char || q == Quoted::Byte) return single_quoted(i, q);
    const std::size_t n = s_.size();
    ++i;
    while (true) {
      // The bytes that need no attention in one tight loop, and kept as one run when decoding
      // (a doc comment's text is decoded whole, and a call per byte was most of parsing it).
      const std::size_t run = i;
      while (i < n && is_plain_string_byte(static_cast<unsigned char>(s_[i]))) ++i;
      if (i > run) emit(s_.substr(run, i - run));
      if (i >= n) return fail(unterminated_message(q), start_);
      const unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c == '"') {
        ++i;
        return true;
      }
      if (c == '\\') {
        if (!escape(i, q)) return false;
        continue;
      }
      if (c == '\r') {
        // A CRLF in the source becomes a single newline in the value. A CR on its own is an error.
        if (i + 1 < n && s_[i + 1] == '\n') {
          emit('\n');
          i += 2;
          continue;
        }
        return fail("bare CR not allowed in string, use \\r instead", i);
      }
      if (c >= 0x80) {
        const Utf8Char u = decode_utf8(s_, i);
        if (u.length == 0) return fail("invalid UTF-8", i);
        // Reached only by well-formed UTF-8, so broken bytes are reported as such even in a byte
        // string.
        if (q == Quoted::ByteStr) return fail("non-ASCII character in byte string literal", i);
        emit(s_.substr(i, u.length));
        i += u.length;
        continue;
      }
      // Quote, backslash, CR and non-ASCII bytes are handled above and the plain ones went with
      // the run, so this byte is a null. Other strings keep it.
      if (c == 0 && q == Quoted::CStr) return fail(null_in_c_string, i);
      emit(static_cast<char>(c));
      ++i;
    }
  }

  bool single_quoted(std::size_t& i, Quoted q) {
    const std::size_t n = s_.size();
    const bool byte = q == Quoted::Byte;
    ++i;
    if (i >= n) return fail(unterminated_message(q), start_);
    const char c = s_[i];
    if (c == '\'') {
      // Three quotes in a row are read as an unescaped quote character; two alone are an empty
      // literal.
      if (i + 1 < n && s_[i + 1] == '\'') {
        return fail(
            byte ? "byte constant must be escaped: `'`" : "character constant must be escaped: `'`",
            i);
      }
      return fail(byte ? "empty byte literal" : "empty character literal", start_);
    }
    // Each branch that goes on consumes exactly one character or escape, so a successful literal
    // has emitted one character, or one byte for a byte literal. The `decode_*` callers rely on
    // that.
    if (c == '\\') {
      if (!escape(i, q)) return false;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      const char* shown = c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
      return fail(
          std::string(byte ? "byte" : "character") + " constant must be escaped: `" + shown + "`",
          i);
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      const Utf8Char u = decode_utf8(s_, i);
      if (u.length == 0) return fail("invalid UTF-8", i);
      if (byte) return fail("non-ASCII character in byte literal", i);
      emit(s_.substr(i, u.length));
      i += u.length;
    } else {
      emit(c);
      ++i;
    }
    if (i < n && s_[i] == '\'') {
      ++i;
      return true;
    }
    // The literal did not close after one character. A later quote on the same line means too much
    // content, as in `'ab'`; without one, as in a lifetime `'a`, it is unterminated.
    for (std::size_t k = i; k < n && s_[k] != '\n'; ++k) {
      if (s_[k] == '\'') {
        return fail(byte ? "byte literal may only contain one byte"
                         : "character literal may only contain one codepoint",
                    start_);
      }
    }
    return fail(unterminated_message(q), start_);
  }

  // `i` just after the `r` of a raw string prefix; `start` at the prefix.
  bool raw(std::size_t& i, std::size_t start, Quoted q) {
    const std::size_t n = s_.size();
    std::size_t hashes = 0;
    while (i < n && s_[i] == '#') ++hashes, ++i;
    if (hashes > 255) {
      return fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols",
                  start);
    }
    if (i >= n) return fail("unterminated raw string", start);
    if (s_[i] != '"') {
      return fail("found invalid character; only `#` is allowed in raw string delimitation", i);
    }
    ++i;
    while (true) {
      if (i >= n) return fail("unterminated raw string", start);
      const unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c == '"') {
        std::size_t k = i + 1;
        while (k < n && k - (i + 1) < hashes && s_[k] == '#') ++k;
        // With fewer hashes the quote is content, and `i` moves by one so that the hashes after it
        // are read as content too: `r##"a"#b"##` has the value `a"#b`. The count stops at
        // `hashes`, so surplus ones stay outside the literal.
        if (k - (i + 1) == hashes) {
          i = k;
          return true;
        }
        emit('"');
        ++i;
      } else if (c == '\r') {
        if (i + 1 >= n || s_[i + 1] != '\n') return fail("bare CR not allowed in raw string", i);
        emit('\n');
        i += 2;
      } else if (c >= 0x80) {
        const Utf8Char u = decode_utf8(s_, i);
        if (u.length == 0) return fail("invalid UTF-8", i);
        if (q == Quoted::ByteStr) return fail("non-ASCII character in raw byte string literal", i);
        emit(s_.substr(i, u.length));
        i += u.length;
      } else {
        if (c == 0 && q == Quoted::CStr) return fail(null_in_c_string, i);
        emit(static_cast<char>(c));
        ++i;
      }
    }
  }

  std::string_view s_;
  // Null when only validating.
  std::string* out_;
  // Owned by the caller and filled in place, so it must outlive the scanner.
  LiteralScan& r_;
  std::size_t start_ = 0;  // where the literal, prefix included, begins
};

LiteralScan scan(std::string_view text, std::size_t start, std::string* out) {
  LiteralScan result;
  Scanner(text, out, result).scan(start);
  return result;
}

// Decodes `text` when it is exactly one literal of one of the two kinds.
Optional<DecodedLiteral> decode_whole(std::string_view text, LiteralKind a, LiteralKind b) {
  DecodedLiteral decoded;
  const LiteralScan r = scan(text, 0, &decoded.value);
  if (!r.ok() || r.end != text.size() || (r.kind != a && r.kind != b)) return std::nullopt;
  decoded.suffix = std::string(text.substr(r.suffix_start));
  return decoded;
}

}  // namespace

LiteralScan scan_literal(std::string_view text, std::size_t start) {
  return scan(text, start, nullptr);
}

// A minus sign is skipped before the scan, as the scanner knows no signs, and is then accepted
// only before numbers. For `-1i32` scanning starts at 1 and the suffix is `i32`; `-"a"` and an
// empty text give nothing.
Optional<LiteralClass> literal_kind(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const LiteralScan r = scan_literal(text, start);
  if (!r.ok() || r.end != text.size()) return std::nullopt;
  if (negative && r.kind != LiteralKind::Integer && r.kind != LiteralKind::Float)
    return std::nullopt;
  return LiteralClass{r.kind, text.substr(r.suffix_start)};
}

Optional<DecodedLiteral> decode_string_literal(std::string_view literal_text) {
  return decode_whole(literal_text, LiteralKind::String, LiteralKind::RawString);
}

Optional<DecodedLiteral> decode_byte_string_literal(std::string_view literal_text) {
  return decode_whole(literal_text, LiteralKind::ByteString, LiteralKind::RawByteString);
}

Optional<DecodedLiteral> decode_c_string_literal(std::string_view literal_text) {
  return decode_whole(literal_text, LiteralKind::CString, LiteralKind::RawCString);
}

Optional<DecodedChar> decode_char_literal(std::string_view literal_text) {
  auto decoded = decode_whole(literal_text, LiteralKind::Char, LiteralKind::Char);
  if (!decoded) return std::nullopt;
  // The decoded value is the UTF-8 form of one character, turned back into its code here.
  return DecodedChar{decode_utf8(decoded->value, 0).code, std::move(decoded->suffix)};
}

Optional<DecodedChar> decode_byte_literal(std::string_view literal_text) {
  auto decoded = decode_whole(literal_text, LiteralKind::Byte, LiteralKind::Byte);
  if (!decoded) return std::nullopt;
  // The cast to unsigned keeps `b'\xff'` at 255 where `char` is signed.
  return DecodedChar{static_cast<unsigned char>(decoded->value[0]), std::move(decoded->suffix)};
}

// `run` marks the first byte not yet copied and `flush` copies up to `i`, so it must be called
// before `i` passes a character that needs an escape. For `a"b` it copies `a`, the escape follows,
// `run` becomes 2, and the last flush adds `b`.
std::string string_literal_text(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  // Characters that need no escape are copied in runs.
  std::size_t run = 0;
  std::size_t i = 0;
  const auto flush = [&] { out.append(value.substr(run, i - run)); };
  while (i < value.size()) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const Utf8Char u = decode_utf8(value, i);
      if (u.length != 0 && !is_control(u.code)) {
        i += u.length;
        continue;
      }
      flush();
      if (u.length == 0) {
        // Each undecodable byte is replaced by U+FFFD, because a string literal must be valid
        // UTF-8. The original byte is lost.
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        append_unicode_escape(out, u.code);
        i += u.length;
      }
      run = i;
      continue;
    }
    flush();
    if (const char* escape = short_escape(c)) {
      out += escape;
    } else {
      append_unicode_escape(out, c);
    }
    run = ++i;
  }
  flush();
  out += '"';
  return out;
}

std::string byte_string_literal_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 3);
  out += "b\"";
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Comes before the printable test, since the quote and the backslash are printable but must be
    // escaped. Bytes without a short form that are not printable ASCII take two hex digits, as in
    // `\xff`.
    if (const char* escape = short_escape(c)) {
      out += escape;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      append_hex(out, c, 2);
    }
  }
  out += '"';
  return out;
}

// The suffix is attached with nothing between: 5 and `u8` give `5u8`, and an empty suffix leaves a
// plain integer.
std::string suffixed_integer_text(std::uint64_t value, std::string_view suffix) {
  std::string out = std::to_string(value);
  out.append(suffix);
  return out;
}

std::string debug_quoted(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    const Utf8Char u = decode_utf8(value, i);
    if (u.length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (const char* escape = short_escape(u.code)) {
      out += escape;
    } else if (is_non_printable(u.code)) {
      append_unicode_escape(out, u.code);
    } else {
      out.append(value.substr(i, u.length));
    }
    i += u.length;
  }
  out += '"';
  return out;
}

}  // namespace tamro::syntax
