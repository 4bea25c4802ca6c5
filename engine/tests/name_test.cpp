/*
 * Checks how a field, variant or container gets its serialized name, its deserialized name and its
 * set of accepted aliases. Most cases build a Naming from its parts, apply a pair of rename rules
 * and then read the names back, since it is the rename pass that puts the deserialize name among
 * the aliases. Spans are small made-up numbers that show which attribute or identifier a resulting
 * name came from. The remaining tests cover the ordering of the alias set, the removal of raw
 * prefixes and the string literal a name is emitted as.
 */
#include "internals/name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/optional.hpp"
#include "syntax/tokens.hpp"

namespace tamro::internals {
namespace {

using syntax::Span;

SpannedName name(std::string text, std::uint32_t span) { return {std::move(text), Span(span)}; }

// "text@span" for every alias, in iteration order.
std::vector<std::string> alias_list(const Naming& naming) {
  std::vector<std::string> out;
  for (const SpannedName& n : naming.alias_set()) {
    out.push_back(n.text + "@" + std::to_string(n.span.index()));
  }
  return out;
}

// One row: the inputs of from_parts, the rule for each side, and what has to come out. The
// explicit flags are expected to be true just where that side was given a name, whatever the rule
// is.
struct NamingCase {
  const char* behaviour;
  SpannedName source;
  tamro::Optional<SpannedName> serialize_name;
  tamro::Optional<SpannedName> deserialize_name;
  List<SpannedName> aliases;
  RenamingRule ser_rule;
  RenamingRule de_rule;
  std::string serialized;
  std::string deserialized;
  std::vector<std::string> expected_aliases;
  bool serialized_explicit;
  bool deserialized_explicit;
};

// An explicit name shields its own side from the rule: with `s` given for serializing and
// UpperCase on both sides, `foo` becomes `s` and `FOO`. The source span follows the converted
// name, hence the alias `FOO@1`.
TEST(Naming, names_after_the_field_rename_pass) {
  const std::vector<NamingCase> cases = {
      {"plain field keeps its own name everywhere",
       name("foo", 1),
       std::nullopt,
       std::nullopt,
       {},
       RenamingRule::None,
       RenamingRule::None,
       "foo",
       "foo",
       {"foo@1"},
       false,
       false},
      {"aliases are ordered by text, not by attribute order",
       name("foo", 1),
       std::nullopt,
       std::nullopt,
       {name("b", 2), name("a", 3)},
       RenamingRule::None,
       RenamingRule::None,
       "foo",
       "foo",
       {"a@3", "b@2", "foo@1"},
       false,
       false},
      {"an explicit rename is not converted",
       name("foo", 1),
       name("x", 2),
       name("x", 2),
       {name("x", 2)},
       RenamingRule::UpperCase,
       RenamingRule::UpperCase,
       "x",
       "x",
       {"x@2"},
       true,
       true},
      {"a serialize-only rename leaves the deserialize side to the rule",
       name("foo", 1),
       name("s", 2),
       std::nullopt,
       {},
       RenamingRule::UpperCase,
       RenamingRule::UpperCase,
       "s",
       "FOO",
       {"FOO@1"},
       true,
       false},
      {"the first deserialize rename wins, every one is an alias",
       name("foo", 1),
       std::nullopt,
       name("d1", 2),
       {name("d1", 2), name("d2", 3)},
       RenamingRule::CamelCase,
       RenamingRule::None,
       "foo",
       "d1",
       {"d1@2", "d2@3"},
       false,
       true},
      {"an alias equal to the name keeps the alias's span",
       name("foo", 1),
       std::nullopt,
       std::nullopt,
       {name("foo", 9)},
       RenamingRule::None,
       RenamingRule::None,
       "foo",
       "foo",
       {"foo@9"},
       false,
       false},
      {"aliases are never converted",
       name("a_b", 1),
       std::nullopt,
       std::nullopt,
       {name("x_y", 2)},
       RenamingRule::PascalCase,
       RenamingRule::KebabCase,
       "AB",
       "a-b",
       {"a-b@1", "x_y@2"},
       false,
       false},
      {"sides follow their own rule",
       name("very_tasty", 1),
       std::nullopt,
       std::nullopt,
       {},
       RenamingRule::CamelCase,
       RenamingRule::ScreamingKebabCase,
       "veryTasty",
       "VERY-TASTY",
       {"VERY-TASTY@1"},
       false,
       false},
      {"repeated alias texts keep the first",
       name("f", 1),
       std::nullopt,
       std::nullopt,
       {name("z", 2), name("z", 3)},
       RenamingRule::None,
       RenamingRule::None,
       "f",
       "f",
       {"f@1", "z@2"},
       false,
       false},
  };
  for (const NamingCase& c : cases) {
    Naming naming = Naming::from_parts(c.source, c.serialize_name, c.deserialize_name, c.aliases);
    // This has to run before the checks, because it converts the names that were not given
    // explicitly and adds the deserialize name to the aliases. An alias with the same text stays
    // in place, so `foo@9` is kept over `foo@1`.
    naming.apply_field_rename_rules(c.ser_rule, c.de_rule);
    EXPECT_EQ(naming.name_when_serializing().text, c.serialized) << c.behaviour;
    EXPECT_EQ(naming.name_when_deserializing().text, c.deserialized) << c.behaviour;
    EXPECT_EQ(alias_list(naming), c.expected_aliases) << c.behaviour;
    EXPECT_EQ(naming.serialized_explicit(), c.serialized_explicit) << c.behaviour;
    EXPECT_EQ(naming.deserialized_explicit(), c.deserialized_explicit) << c.behaviour;
  }
}

// The variant pass reads words from capitals, where the field pass reads them from underscores:
// `XmlNode` splits into `xml` and `node`. Both results keep span 4, so an error about a converted
// name still points at the identifier in the source.
TEST(Naming, converted_names_keep_the_source_span) {
  Naming naming = Naming::from_parts(name("XmlNode", 4), std::nullopt, std::nullopt, {});
  naming.apply_variant_rename_rules(RenamingRule::SnakeCase, RenamingRule::KebabCase);
  EXPECT_EQ(naming.name_when_serializing().text, "xml_node");
  EXPECT_EQ(naming.name_when_serializing().span, Span(4));
  EXPECT_EQ(naming.name_when_deserializing().text, "xml-node");
  EXPECT_EQ(naming.name_when_deserializing().span, Span(4));
  EXPECT_EQ(alias_list(naming), (std::vector<std::string>{"xml-node@4"}));
}

// No rename pass is run, so the deserialize name is not added to the aliases and the set stays
// empty. The side without a given name falls back to the source name `S`.
TEST(Naming, container_naming_has_no_aliases) {
  Naming naming = Naming::from_parts(name("S", 1), name("T", 2), std::nullopt, {});
  EXPECT_TRUE(naming.alias_set().empty());
  EXPECT_EQ(naming.name_when_serializing().text, "T");
  EXPECT_EQ(naming.name_when_deserializing().text, "S");
}

TEST(AliasSet, orders_bytes_as_unsigned) {
  AliasSet set;
  // The first byte, 0xC3, is 195 as an unsigned value and -61 as a signed char. A comparison of
  // plain chars could therefore put this text before `a` on platforms where char is signed.
  EXPECT_TRUE(set.insert(name("\xC3\xA9", 1)));  // é, above every ASCII byte
  EXPECT_TRUE(set.insert(name("z", 2)));
  EXPECT_TRUE(set.insert(name("ab", 3)));
  EXPECT_TRUE(set.insert(name("a", 4)));  // a proper prefix sorts first
  // Only the text decides what counts as a duplicate: the span differs from that of the first `z`,
  // and the insertion is still refused.
  EXPECT_FALSE(set.insert(name("z", 5)));
  std::vector<std::string> texts;
  for (const SpannedName& n : set) texts.push_back(n.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab", "z", "\xC3\xA9"}));
  EXPECT_TRUE(set.contains("ab"));
  EXPECT_FALSE(set.contains("b"));
}

// `r#r#x` loses both prefixes, while `rr#x` is left alone because it does not begin with `r#`, and
// a lone `r` is no prefix either.
TEST(StripRawPrefix, removes_every_leading_raw_prefix_and_keeps_the_span) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"r#type", "type"}, {"plain", "plain"}, {"r#r#x", "x"}, {"rr#x", "rr#x"}, {"r", "r"}};
  for (const auto& [text, expected] : cases) {
    syntax::Identifier stripped = strip_raw_prefix(syntax::Identifier(text, Span(7)));
    EXPECT_EQ(stripped.text(), expected) << text;
    EXPECT_EQ(stripped.span(), Span(7)) << text;
    EXPECT_EQ(SpannedName::from_identifier(stripped).text, expected);
  }
}

TEST(SpannedName, emits_one_string_literal_at_its_span) {
  syntax::TokenSequence out;
  // The name is the five characters a, quote, b, backslash, c. The quote and the backslash each
  // gain a backslash and the whole gets outer quotes, so the token is the literal as it would be
  // written in source.
  name("a\"b\\c", 5).emit_string_literal(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is_literal());
  EXPECT_EQ(out[0].text, "\"a\\\"b\\\\c\"");
  EXPECT_EQ(out[0].span, Span(5));
}

}  // namespace
}  // namespace tamro::internals
