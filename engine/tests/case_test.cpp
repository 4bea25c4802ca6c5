/*
 * Checks the renaming rules for variant and field names, the lookup of a rule by its name, the
 * message for an unknown name, and the merging of rule pairs. The conversions are driven by tables
 * of name, rule and expected result, one for variants, whose words start at capitals, and one for
 * fields, whose words are split at underscores. The lookup returns either a rule or a failure
 * value that keeps the text it was given, and the later tests build that failure directly to check
 * its wording.
 */
#include "internals/case.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/optional.hpp"

namespace tamro::internals {
namespace {

using R = RenamingRule;

struct ConversionCase {
  std::string name;
  RenamingRule rule;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ConversionCase`. Without it, a failing parameter would not be shown in this readable form.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << "\"" << c.name << "\" under rule " << static_cast<int>(c.rule) << " -> \"" << c.expected
      << "\"";
}

class VariantNameConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(VariantNameConversion, converts_as_pascal_case_words) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(convert_variant_name(c.rule, c.name), c.expected)
      << "variant \"" << c.name << "\" rule " << static_cast<int>(c.rule);
}

// Each capital after the first character starts a word, even inside a run, so `XMLNode` has four:
// x, m, l, node. An underscore already in the name is kept and the separator is added to it, which
// is why `Foo_Bar` gets two. A digit starts no word: `A1B` splits only before the `B`. The upper
// and lower rules change ASCII letters alone.
INSTANTIATE_TEST_SUITE_P(
    Rules, VariantNameConversion,
    ::testing::Values(ConversionCase{"XMLNode", R::None, "XMLNode"},
                      ConversionCase{"XMLNode", R::LowerCase, "xmlnode"},
                      ConversionCase{"XMLNode", R::UpperCase, "XMLNODE"},
                      ConversionCase{"XMLNode", R::PascalCase, "XMLNode"},
                      ConversionCase{"XMLNode", R::CamelCase, "xMLNode"},
                      ConversionCase{"XMLNode", R::SnakeCase, "x_m_l_node"},
                      ConversionCase{"XMLNode", R::ScreamingSnakeCase, "X_M_L_NODE"},
                      ConversionCase{"XMLNode", R::KebabCase, "x-m-l-node"},
                      ConversionCase{"XMLNode", R::ScreamingKebabCase, "X-M-L-NODE"},
                      ConversionCase{"VeryTasty", R::SnakeCase, "very_tasty"},
                      ConversionCase{"VeryTasty", R::CamelCase, "veryTasty"},
                      ConversionCase{"Foo_Bar", R::SnakeCase, "foo__bar"},
                      ConversionCase{"Foo_Bar", R::KebabCase, "foo--bar"},
                      // A non-ASCII capital starts a word but is not lowercased.
                      ConversionCase{"FooÉtat", R::SnakeCase, "foo_État"},
                      ConversionCase{"FooÉtat", R::KebabCase, "foo-État"},
                      ConversionCase{"FooÉtat", R::LowerCase, "fooÉtat"},
                      ConversionCase{"Étage", R::SnakeCase, "Étage"},
                      ConversionCase{"Étage", R::UpperCase, "ÉTAGE"},
                      ConversionCase{"Étage", R::CamelCase, "Étage"},
                      ConversionCase{"ÀÉ", R::SnakeCase, "À_É"},
                      ConversionCase{"A1B", R::SnakeCase, "a1_b"},
                      ConversionCase{"", R::CamelCase, ""}, ConversionCase{"", R::SnakeCase, ""},
                      ConversionCase{"", R::ScreamingKebabCase, ""}));

class FieldNameConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(FieldNameConversion, converts_as_snake_case_words) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(convert_field_name(c.rule, c.name), c.expected)
      << "field \"" << c.name << "\" rule " << static_cast<int>(c.rule);
}

// For the Pascal and camel rules an underscore is dropped and the next character is capitalised if
// it is an ASCII letter, so `foo_1bar` spends its capital on the digit and gives `Foo1bar`. Camel
// case then lowers the first letter of that result, turning `_foo` into `Foo` and then `foo`. The
// kebab rules replace underscores one for one, so `__` becomes `--`.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldNameConversion,
    ::testing::Values(
        ConversionCase{"very_tasty", R::None, "very_tasty"},
        ConversionCase{"very_tasty", R::LowerCase, "very_tasty"},
        ConversionCase{"very_tasty", R::UpperCase, "VERY_TASTY"},
        ConversionCase{"very_tasty", R::PascalCase, "VeryTasty"},
        ConversionCase{"very_tasty", R::CamelCase, "veryTasty"},
        ConversionCase{"very_tasty", R::SnakeCase, "very_tasty"},
        ConversionCase{"very_tasty", R::ScreamingSnakeCase, "VERY_TASTY"},
        ConversionCase{"very_tasty", R::KebabCase, "very-tasty"},
        ConversionCase{"very_tasty", R::ScreamingKebabCase, "VERY-TASTY"},
        // No lowercasing is done for the lower-case rules; capitals stay capitals.
        ConversionCase{"fOO_bar", R::LowerCase, "fOO_bar"},
        ConversionCase{"fOO_bar", R::PascalCase, "FOOBar"},
        ConversionCase{"foo_1bar", R::PascalCase, "Foo1bar"},
        ConversionCase{"_foo", R::PascalCase, "Foo"}, ConversionCase{"_foo", R::CamelCase, "foo"},
        ConversionCase{"_foo", R::KebabCase, "-foo"},
        ConversionCase{"foo__bar", R::PascalCase, "FooBar"},
        ConversionCase{"__", R::PascalCase, ""}, ConversionCase{"__", R::CamelCase, ""},
        ConversionCase{"__", R::KebabCase, "--"}, ConversionCase{"été_x", R::CamelCase, "étéX"},
        ConversionCase{"été_x", R::PascalCase, "étéX"},
        ConversionCase{"été_x", R::UpperCase, "éTé_X"}, ConversionCase{"a_é", R::PascalCase, "Aé"},
        ConversionCase{"0", R::PascalCase, "0"}, ConversionCase{"1", R::ScreamingKebabCase, "1"},
        ConversionCase{"12", R::CamelCase, "12"}));

TEST(FieldNameConversion, unnamed_positions_are_unchanged_by_every_rule) {
  // Runs over the numeric values 0 to 8, covering `None` and the eight named rules. A rule added
  // to the enum needs this bound raised to be covered here.
  for (int r = 0; r <= 8; ++r) {
    EXPECT_EQ(convert_field_name(static_cast<RenamingRule>(r), "0"), "0") << "rule " << r;
    EXPECT_EQ(convert_variant_name(static_cast<RenamingRule>(r), "7"), "7") << "rule " << r;
  }
}

TEST(VariantNameConversion, malformed_utf8_bytes_pass_through_unchanged) {
  // The literal is split because a hex escape takes as many hex digits as follow, and `B` is one:
  // unsplit, it would be read as `\xFFB`.
  const std::string name =
      "A\xFF"
      "B";
  // The stray byte is copied as it is and does not stop the scan, so the `B` after it still starts
  // a word.
  EXPECT_EQ(convert_variant_name(R::SnakeCase, name), "a\xFF_b");
  // A lead byte with its continuation missing, at the very end of the name, where a reader must
  // not step past the end.
  EXPECT_EQ(convert_variant_name(R::SnakeCase, "\xC3"), "\xC3");
}

// An empty `rule` means that the text must be refused.
struct LookupCase {
  std::string text;
  tamro::Optional<RenamingRule> rule;
};

// The match is exact in case and in spacing. `None` is refused as well: it stands for the absence
// of a rule and cannot be asked for by name.
TEST(ParseRenameRule, accepts_exactly_the_eight_names) {
  const std::vector<LookupCase> cases = {
      {"lowercase", R::LowerCase},
      {"UPPERCASE", R::UpperCase},
      {"PascalCase", R::PascalCase},
      {"camelCase", R::CamelCase},
      {"snake_case", R::SnakeCase},
      {"SCREAMING_SNAKE_CASE", R::ScreamingSnakeCase},
      {"kebab-case", R::KebabCase},
      {"SCREAMING-KEBAB-CASE", R::ScreamingKebabCase},
      {"camelcase", std::nullopt},
      {"Snake_Case", std::nullopt},
      {" lowercase", std::nullopt},
      {"lowercase ", std::nullopt},
      {"", std::nullopt},
      {"None", std::nullopt},
  };
  for (const LookupCase& c : cases) {
    RenameRuleLookup got = parse_rename_rule(c.text);
    if (c.rule) {
      // Asserted before the value is read, because `get` panics on an alternative that is not
      // held.
      ASSERT_TRUE(tamro::holds_alternative<RenamingRule>(got)) << "\"" << c.text << "\"";
      EXPECT_EQ(tamro::get<RenamingRule>(got), *c.rule) << "\"" << c.text << "\"";
    } else {
      ASSERT_TRUE(tamro::holds_alternative<UnknownRenamingRule>(got)) << "\"" << c.text << "\"";
      EXPECT_EQ(tamro::get<UnknownRenamingRule>(got).text, c.text);
    }
  }
}

// The names in the order the message lists them, each in its own quotes.
constexpr const char* all_rule_names =
    "\"lowercase\", \"UPPERCASE\", \"PascalCase\", \"camelCase\", \"snake_case\", "
    "\"SCREAMING_SNAKE_CASE\", \"kebab-case\", \"SCREAMING-KEBAB-CASE\"";

TEST(UnknownRenamingRule, message_lists_the_eight_names_and_escapes_the_text) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"camelcase", "\"camelcase\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("t\tr\rn\nz") + std::string(1, '\0'), "\"t\\tr\\rn\\nz\\0\""},
      {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
      {"é\u200b", "\"é\\u{200b}\""},
  };
  for (const auto& [text, escaped] : cases) {
    const std::string expected =
        "unknown rename rule `rename_all = " + escaped + "`, expected one of " + all_rule_names;
    UnknownRenamingRule failure{text};
    EXPECT_EQ(failure.message(), expected);
    // The prefix shows that the message is appended to what the string already holds.
    std::string written = "prefix:";
    failure.write_message(written);
    EXPECT_EQ(written, "prefix:" + expected);
  }
}

// `None` counts as unset, side by side: {CamelCase, None} over {UpperCase, KebabCase} keeps its
// first rule and takes the second from the container. A pair built without arguments is unset on
// both sides, so it yields the other pair whole.
TEST(RenamingRulePair, with_fallback_fills_each_side_separately) {
  const RenamingRulePair own{R::CamelCase, R::None};
  const RenamingRulePair container{R::UpperCase, R::KebabCase};
  EXPECT_EQ(own.with_fallback(container), (RenamingRulePair{R::CamelCase, R::KebabCase}));
  EXPECT_EQ(RenamingRulePair{}.with_fallback(container), container);
  EXPECT_EQ(container.with_fallback(RenamingRulePair{}), container);
  EXPECT_EQ(fallback_to(R::None, R::None), R::None);
}

}  // namespace
}  // namespace tamro::internals
