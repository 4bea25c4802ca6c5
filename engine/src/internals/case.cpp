#include "internals/case.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "syntax/literal.hpp"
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
    // Names come from identifiers and literals and so are valid UTF-8; a stray byte would be
    // copied through alone.
    const syntax::Utf8Char ch = syntax::decode_utf8(name, at);
    const std::size_t length = ch.length == 0 ? 1 : ch.length;
    if (at > 0 && ch.length != 0 && syntax::is_uppercase(ch.code)) out.push_back('_');
    for (std::size_t i = 0; i < length; ++i) out.push_back(ascii_lower(name[at + i]));
    at += length;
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
    case RenamingRule::PascalCase: return std::string(name);
    case RenamingRule::LowerCase: return ascii_lowercase(name);
    case RenamingRule::UpperCase: return ascii_uppercase(name);
    case RenamingRule::CamelCase: return lowercase_first(std::string(name));
    case RenamingRule::SnakeCase: return variant_snake_case(name);
    case RenamingRule::ScreamingSnakeCase: return ascii_uppercase(variant_snake_case(name));
    case RenamingRule::KebabCase: return replace_underscores_with_hyphens(variant_snake_case(name));
    case RenamingRule::ScreamingKebabCase:
      return replace_underscores_with_hyphens(ascii_uppercase(variant_snake_case(name)));
  }
  return std::string(name);
}

std::string convert_field_name(RenamingRule rule, std::string_view name) {
  switch (rule) {
    case RenamingRule::None:
    case RenamingRule::LowerCase:
    case RenamingRule::SnakeCase: return std::string(name);
    case RenamingRule::UpperCase:
    case RenamingRule::ScreamingSnakeCase: return ascii_uppercase(name);
    case RenamingRule::PascalCase: return field_pascal_case(name);
    case RenamingRule::CamelCase: return lowercase_first(field_pascal_case(name));
    case RenamingRule::KebabCase: return replace_underscores_with_hyphens(std::string(name));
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
  out += syntax::debug_quoted(text);
  out += "`, expected one of ";
  bool first = true;
  for (const RuleName& entry : rule_names) {
    if (!first) out += ", ";
    first = false;
    out += syntax::debug_quoted(entry.name);
  }
}

std::string UnknownRenamingRule::message() const {
  std::string out;
  write_message(out);
  return out;
}

}  // namespace tamro::internals
