#include "internals/case.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "syntax/unicode_tables.hpp"

namespace tamro::internals {
namespace {

struct RuleName {
  std::string_view name;
  RenamingRule rule;
};

// Lookup and the unknown-rule message both walk this table in this order.
constexpr std::array<RuleName, 8> rule_names{{
    {"lowercase", RenamingRule::LowerCase},
    {"UPPERCASE", RenamingRule::UpperCase},
    {"PascalCase", RenamingRule::PascalCase},
    {"camelCase", RenamingRule::CamelCase},
    {"snake_case", RenamingRule::SnakeCase},
    {"SCREAMING_SNAKE_CASE", RenamingRule::ScreamingSnakeCase},
    {"kebab-case", RenamingRule::KebabCase},
    {"SCREAMING-KEBAB-CASE", RenamingRule::ScreamingKebabCase},
}};

constexpr char32_t replacement_character = 0xFFFD;

// One character of a UTF-8 text: its bytes and its code point. A malformed sequence is taken one
// byte at a time as U+FFFD, so that every byte is still copied through unchanged.
struct Utf8Char {
  std::size_t length;
  char32_t code_point;
};

Utf8Char decode_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, lead};
  struct Form {
    std::size_t length;
    char32_t payload_mask;
    char32_t minimum;  // smaller values have a shorter form
  };
  Form form{};
  if ((lead & 0xE0) == 0xC0) {
    form = {2, 0x1F, 0x80};
  } else if ((lead & 0xF0) == 0xE0) {
    form = {3, 0x0F, 0x800};
  } else if ((lead & 0xF8) == 0xF0) {
    form = {4, 0x07, 0x10000};
  } else {
    return {1, replacement_character};
  }
  const std::size_t length = form.length;
  char32_t code_point = lead & form.payload_mask;
  if (text.size() - at < length) return {1, replacement_character};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {1, replacement_character};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < form.minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {1, replacement_character};
  }
  return {length, code_point};
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte-wise ASCII case changes are exact on UTF-8: every byte of a multi-byte character is at
// least 0x80 and so never an ASCII letter.
std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string replace_underscores_with_hyphens(std::string text) {
  for (char& c : text) {
    if (c == '_') c = '-';
  }
  return text;
}

std::string lowercase_first(std::string text) {
  if (!text.empty()) text[0] = ascii_lower(text[0]);
  return text;
}

std::string variant_snake_case(std::string_view name) {
  std::string out;
  out.reserve(name.size() + name.size() / 2);
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char ch = decode_utf8(name, at);
    if (at > 0 && syntax::is_uppercase(ch.code_point)) out.push_back('_');
    for (std::size_t i = 0; i < ch.length; ++i) out.push_back(ascii_lower(name[at + i]));
    at += ch.length;
  }
  return out;
}

// The flag is cleared by whatever character follows an underscore, so a digit there absorbs the
// capital. Walking bytes is exact: the lead byte of a multi-byte character clears the flag and,
// like its continuation bytes, is copied unchanged.
std::string field_pascal_case(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool capitalize_next = true;
  for (char c : name) {
    if (c == '_') {
      capitalize_next = true;
    } else if (capitalize_next) {
      out.push_back(ascii_upper(c));
      capitalize_next = false;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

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
    case 0xFEFF:
      return true;
    default:
      break;
  }
  if (cp >= 0x0600 && cp <= 0x0605) return true;    // prepended format characters
  if (cp >= 0x2000 && cp <= 0x200F) return true;    // spaces other than U+0020, zero widths, marks
  if (cp >= 0x202A && cp <= 0x202E) return true;    // bidirectional embeddings
  if (cp >= 0x2060 && cp <= 0x206F) return true;    // invisible operators, isolates
  if (cp >= 0xFFF9 && cp <= 0xFFFB) return true;    // interlinear annotation
  if (cp >= 0xE000 && cp <= 0xF8FF) return true;    // private use
  if (cp >= 0xF0000) return true;                   // supplementary private use
  if (cp >= 0xE0000 && cp <= 0xE0FFF) return true;  // tags, variation selectors supplement
  return (cp & 0xFFFE) == 0xFFFE;                   // noncharacters
}

void append_hex_escape(std::string& out, char32_t cp) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  out += "\\u{";
  out += hex;
  out += '}';
}

// The text between quotation marks, with the escapes a reader needs to see every character.
void write_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char ch = decode_utf8(text, at);
    switch (ch.code_point) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (is_non_printable(ch.code_point)) {
          append_hex_escape(out, ch.code_point);
        } else {
          out.append(text.substr(at, ch.length));
        }
        break;
    }
    at += ch.length;
  }
  out.push_back('"');
}

}  // namespace

RenamingRule fallback_to(RenamingRule rule, RenamingRule other) {
  return rule == RenamingRule::None ? other : rule;
}

RenamingRulePair RenamingRulePair::with_fallback(RenamingRulePair other) const {
  return {fallback_to(ser_rule, other.ser_rule), fallback_to(de_rule, other.de_rule)};
}

std::string convert_variant_name(RenamingRule rule, std::string_view name) {
  switch (rule) {
    case RenamingRule::None:
    case RenamingRule::PascalCase:
      return std::string(name);
    case RenamingRule::LowerCase:
      return ascii_lowercase(name);
    case RenamingRule::UpperCase:
      return ascii_uppercase(name);
    case RenamingRule::CamelCase:
      return lowercase_first(std::string(name));
    case RenamingRule::SnakeCase:
      return variant_snake_case(name);
    case RenamingRule::ScreamingSnakeCase:
      return ascii_uppercase(variant_snake_case(name));
    case RenamingRule::KebabCase:
      return replace_underscores_with_hyphens(variant_snake_case(name));
    case RenamingRule::ScreamingKebabCase:
      return replace_underscores_with_hyphens(ascii_uppercase(variant_snake_case(name)));
  }
  return std::string(name);
}

std::string convert_field_name(RenamingRule rule, std::string_view name) {
  switch (rule) {
    case RenamingRule::None:
    case RenamingRule::LowerCase:
    case RenamingRule::SnakeCase:
      return std::string(name);
    case RenamingRule::UpperCase:
    case RenamingRule::ScreamingSnakeCase:
      return ascii_uppercase(name);
    case RenamingRule::PascalCase:
      return field_pascal_case(name);
    case RenamingRule::CamelCase:
      return lowercase_first(field_pascal_case(name));
    case RenamingRule::KebabCase:
      return replace_underscores_with_hyphens(std::string(name));
    case RenamingRule::ScreamingKebabCase:
      return replace_underscores_with_hyphens(ascii_uppercase(name));
  }
  return std::string(name);
}

RenameRuleLookup parse_rename_rule(std::string_view text) {
  for (const RuleName& entry : rule_names) {
    if (entry.name == text) return entry.rule;
  }
  return UnknownRenamingRule{text};
}

void UnknownRenamingRule::write_message(std::string& out) const {
  out += "unknown rename rule `rename_all = ";
  write_escaped(out, text);
  out += "`, expected one of ";
  bool first = true;
  for (const RuleName& entry : rule_names) {
    if (!first) out += ", ";
    first = false;
    write_escaped(out, entry.name);
  }
}

std::string UnknownRenamingRule::message() const {
  std::string out;
  write_message(out);
  return out;
}

}  // namespace tamro::internals
