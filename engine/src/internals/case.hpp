#pragma once

// Rename rules: the case conventions that `rename_all` and `rename_all_fields` apply to every
// variant or field name of one scope.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/choice.hpp"

namespace tamro::internals {

enum class RenamingRule : std::uint8_t {
  None = 0,
  LowerCase = 1,
  UpperCase = 2,
  PascalCase = 3,
  CamelCase = 4,
  SnakeCase = 5,
  ScreamingSnakeCase = 6,
  KebabCase = 7,
  ScreamingKebabCase = 8,
};

// `rule`, unless it is `RenamingRule::None`, in which case `other`.
RenamingRule fallback_to(RenamingRule rule, RenamingRule other);

// A variant name is taken to be PascalCase: every character with the Unicode uppercase property
// starts a word. Only ASCII letters ever change case.
std::string convert_variant_name(RenamingRule rule, std::string_view name);

// A field name is taken to be snake_case: underscores separate words. Only ASCII letters ever
// change case.
std::string convert_field_name(RenamingRule rule, std::string_view name);

struct RenamingRulePair {
  RenamingRule ser_rule = RenamingRule::None;
  RenamingRule de_rule = RenamingRule::None;

  // Each side falls back to the same side of `other` when this pair left it unset.
  RenamingRulePair with_fallback(RenamingRulePair other) const;

  friend bool operator==(const RenamingRulePair&, const RenamingRulePair&) = default;
};

// The failure of `parse_rename_rule`. It borrows the text that named no rule, so it must be
// reported before that text is released.
struct UnknownRenamingRule {
  std::string_view text;

  // "unknown rename rule `rename_all = "..."`, expected one of "lowercase", ...".
  void write_message(std::string& out) const;
  std::string message() const;
};

using RenameRuleLookup = Choice<RenamingRule, UnknownRenamingRule>;

// Exact, case-sensitive lookup of the eight rule names; anything else is unknown.
RenameRuleLookup parse_rename_rule(std::string_view text);

}  // namespace tamro::internals
