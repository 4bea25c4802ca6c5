/*
 * Checks how the attributes on enum variants turn into VariantAttrs records and error messages.
 * Built parses the variants, runs build_variant_attrs on each and keeps both the records and the
 * rendered messages. The table looks only at messages, while the VariantAttrs tests mostly read
 * the records through their getters. A record is produced even when errors are reported, so
 * several tests check which values survive a duplicate or an invalid one.
 */
#include "internals/attr_variant.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "internals/ctxt.hpp"
#include "syntax/printer.hpp"

namespace {

using tamro::testing::MessageCase;

using namespace tamro::internals;
namespace syntax = tamro::syntax;
using tamro::testing::compact;
using tamro::testing::joined;

// The records of every variant of `enum E { VARIANTS }`, built in order with one collector.
struct Built {
  explicit Built(const std::string& variants) : source("enum E { " + variants + " }") {
    ErrorCollector collector = ErrorCollector::start();
    if (const syntax::EnumBody* body = source.item.enum_body()) {
      for (const syntax::SyntaxVariant& variant : body->variants) {
        attrs.push_back(build_variant_attrs(collector, variant));
      }
    }
    // Finishing waits until the loop is done because it consumes the collector. The messages of
    // all variants thus form one list, and source.names supplies the token names used in their
    // locations.
    messages = tamro::testing::finish_and_describe(collector, source.names);
  }
  // Returns the first record without checking the count, so it needs a source with at least one
  // variant.
  const VariantAttrs& only() const { return attrs.front(); }

  tamro::testing::SourceItem source;
  std::vector<VariantAttrs> attrs;
  std::vector<std::string> messages;
};

// Joins the aliases in set order, which is sorted: names given as d2, z, d1 read "d1 d2 z".
std::string alias_texts(const AliasSet& aliases) {
  std::string out;
  for (const SpannedName& name : aliases) out += (out.empty() ? "" : " ") + name.text;
  return out;
}

class VariantMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(VariantMessages, are_reported_in_order_at_their_spans) {
  Built built(GetParam().source);
  EXPECT_EQ(joined(built.messages), joined(GetParam().messages)) << GetParam().source;
}

// A location names a token and its occurrence in the whole enum source, so `rename#2` is the
// second `rename` and `##1` the first `#`. Groups are counted by delimiter: in the borrow row
// `{...}#2` is B's body, since the enum's own braces come first, and `(...)#4` is C's field list
// after three `(borrow)` groups. `skip` and `with` fill the same slots as their one-sided forms,
// so `skip_serializing` after `skip` is a duplicate. Repeated `alias` and `rename(deserialize =
// ...)` are allowed and expect no message.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantMessages,
    ::testing::Values(
        MessageCase{"#[tamro(skip, skip_serializing)] A",
                    {"duplicate tamro attribute `skip_serializing` @ skip_serializing#1"}},
        MessageCase{"#[tamro(rename = \"a\", rename = \"b\")] A",
                    {"duplicate tamro attribute `rename` @ rename#2"}},
        MessageCase{"#[tamro(alias = \"a\", alias = \"a\", rename(deserialize = \"x\"), "
                    "rename(deserialize = \"y\"))] A",
                    {}},
        MessageCase{"#[tamro(rename_all = \"bad\")] A",
                    {std::string("unknown rename rule `rename_all = \"bad\"`, ") + tamro::testing::kRuleList +
                     " @ \"bad\"#1"}},
        MessageCase{"#[tamro(rename_all(serialize = \"bad\", deserialize = \"worse\"))] A",
                    {std::string("unknown rename rule `rename_all = \"bad\"`, ") + tamro::testing::kRuleList +
                         " @ \"bad\"#1",
                     std::string("unknown rename rule `rename_all = \"worse\"`, ") + tamro::testing::kRuleList +
                         " @ \"worse\"#1"}},
        MessageCase{"#[tamro(borrow)] A, #[tamro(borrow)] B { x: &'a str }, "
                    "#[tamro(borrow)] C(&'a str, u8), #[tamro(borrow)] D(&'a str)",
                    {"#[tamro(borrow)] may only be used on newtype variants @ ##1..A#1",
                     "#[tamro(borrow)] may only be used on newtype variants @ ##2..{...}#2",
                     "#[tamro(borrow)] may only be used on newtype variants @ ##3..(...)#4"}},
        MessageCase{"#[tamro(borrow = \"\")] B { x: &'a str }",
                    {"at least one lifetime must be borrowed @ \"\"#1",
                     "#[tamro(borrow)] may only be used on newtype variants @ ##1..{...}#2"}},
        MessageCase{"#[tamro(borrow, borrow = \"'a\")] D(&'a str)",
                    {"duplicate tamro attribute `borrow` @ borrow#2"}},
        MessageCase{"#[tamro(with = \"m\", serialize_with = \"n\")] A",
                    {"duplicate tamro attribute `serialize_with` @ serialize_with#1"}},
        MessageCase{"#[tamro(deserialize_with = \"f(\")] A",
                    {"failed to parse path: \"f(\" @ \"f(\"#1"}},
        MessageCase{"#[tamro(unknown, rename = \"x\")] #[tamro(rename = 5)] A",
                    {"unknown tamro variant attribute `unknown` @ unknown#1",
                     "expected tamro rename attribute to be a string: `rename = \"...\"` @ 5#1"}},
        MessageCase{"#[tamro(a :: b)] A", {"unknown tamro variant attribute `a::b` @ a#1..b#1"}},
        MessageCase{"#[tamro(::a::b)] A", {"unknown tamro variant attribute `::a::b` @ a#1..b#1"}},
        MessageCase{"#[tamro(other = 1)] A", {"expected `,` @ =#1"}},
        MessageCase{"#[tamro()] #[doc = \"x\"] #[other(rename = 1)] A", {}},
        MessageCase{"#[tamro(untagged, untagged)] A, #[tamro(other)] #[tamro(other)] B",
                    {"duplicate tamro attribute `untagged` @ untagged#2",
                     "duplicate tamro attribute `other` @ other#2"}}));

TEST(VariantAttrs, skip_raises_both_sides) {
  // `skip_serializing` is reported as a repeat of what `skip` already set, but the flag stays
  // raised. On B only one side is set.
  Built built("#[tamro(skip, skip_serializing)] A, #[tamro(skip_deserializing)] B");
  EXPECT_TRUE(built.attrs[0].skips_serializing());
  EXPECT_TRUE(built.attrs[0].skips_deserializing());
  EXPECT_FALSE(built.attrs[1].skips_serializing());
  EXPECT_TRUE(built.attrs[1].skips_deserializing());
}

TEST(VariantAttrs, repeated_rename_keeps_the_first_names_and_collects_aliases) {
  // The second rename is an error for the serialized name, yet "b" still ends up among the
  // aliases: every name given for deserializing is collected there, and the first one becomes the
  // main name.
  Built built("#[tamro(rename = \"a\", rename = \"b\")] A");
  const Naming& naming = built.only().naming();
  EXPECT_EQ(naming.name_when_serializing().text, "a");
  EXPECT_EQ(naming.name_when_deserializing().text, "a");
  EXPECT_EQ(alias_texts(built.only().alias_names()), "a b");
}

TEST(VariantAttrs, first_deserialize_name_wins_silently) {
  // Several deserialize names are legal, so the first written (d2) is the main one and the others
  // are accepted as aliases. The serialize side was not given and falls back to the identifier,
  // which the explicit flag makes visible.
  Built built(
      "#[tamro(rename(deserialize = \"d2\"), alias = \"z\", rename(deserialize = \"d1\"))] "
      "Source");
  const Naming& naming = built.only().naming();
  EXPECT_EQ(naming.name_when_serializing().text, "Source");
  EXPECT_FALSE(naming.serialized_explicit());
  EXPECT_EQ(naming.name_when_deserializing().text, "d2");
  EXPECT_TRUE(naming.deserialized_explicit());
  EXPECT_EQ(alias_texts(built.only().alias_names()), "d1 d2 z");
}

TEST(VariantAttrs, raw_identifier_is_named_by_its_plain_text) {
  // The `r#` prefix is only an escape in the source and is not part of the name.
  Built built("r#type");
  EXPECT_EQ(built.only().naming().name_when_serializing().text, "type");
}

TEST(VariantAttrs, unknown_rules_leave_the_sides_unset) {
  // A bad rule on one side leaves that side at None and does not discard the valid rule on the
  // other.
  Built built("#[tamro(rename_all(serialize = \"bad\", deserialize = \"snake_case\"))] A");
  EXPECT_EQ(built.only().rename_all_pair(),
            (RenamingRulePair{RenamingRule::None, RenamingRule::SnakeCase}));
}

TEST(VariantAttrs, with_makes_both_function_paths) {
  // One module path yields two function paths by appending a segment to each. The getters return
  // pointers that can be null, so they are asserted before being dereferenced.
  Built built("#[tamro(with = \"m\")] A");
  ASSERT_NE(built.only().serialize_with_path(), nullptr);
  ASSERT_NE(built.only().deserialize_with_path(), nullptr);
  EXPECT_EQ(compact(syntax::to_tokens(*built.only().serialize_with_path())), "m::serialize");
  EXPECT_EQ(compact(syntax::to_tokens(*built.only().deserialize_with_path())), "m::deserialize");
}

TEST(VariantAttrs, borrow_is_kept_only_on_newtype_variants) {
  Built built(
      "#[tamro(borrow)] A(&'a str), #[tamro(borrow = \"'a + 'b\")] B(Cow<'a, str>), "
      "#[tamro(borrow)] C(&'a str, &'a str)");
  ASSERT_NE(built.attrs[0].borrow_spec(), nullptr);
  // A bare `borrow` leaves the lifetimes absent, which is distinct from an explicit set.
  EXPECT_FALSE(built.attrs[0].borrow_spec()->lifetimes.has_value());
  EXPECT_EQ(compact(syntax::to_tokens(built.attrs[0].borrow_spec()->attr_path)), "borrow");
  ASSERT_NE(built.attrs[1].borrow_spec(), nullptr);
  ASSERT_TRUE(built.attrs[1].borrow_spec()->lifetimes.has_value());
  // Both named lifetimes are kept as written, although the field type `Cow<'a, str>` mentions only
  // 'a.
  EXPECT_EQ(built.attrs[1].borrow_spec()->lifetimes->size(), 2u);
  // Two fields do not make a newtype variant, so the spec is dropped and the getter returns null.
  EXPECT_EQ(built.attrs[2].borrow_spec(), nullptr);
}

TEST(VariantAttrs, flags_bounds_and_untagged) {
  Built built("#[tamro(other, untagged, bound(deserialize = \"T: D\"))] A, B");
  EXPECT_TRUE(built.messages.empty());
  EXPECT_TRUE(built.attrs[0].is_other_variant());
  EXPECT_TRUE(built.attrs[0].is_untagged());
  // A null list means that no bound was given for that side; `bound(deserialize = ...)` fills only
  // the other one.
  EXPECT_EQ(built.attrs[0].ser_bound_list(), nullptr);
  ASSERT_NE(built.attrs[0].de_bound_list(), nullptr);
  EXPECT_EQ(built.attrs[0].de_bound_list()->size(), 1u);
  EXPECT_FALSE(built.attrs[1].is_other_variant());
  EXPECT_FALSE(built.attrs[1].is_untagged());
  EXPECT_EQ(built.attrs[1].borrow_spec(), nullptr);
}

TEST(VariantAttrs, rename_pass_converts_only_sides_not_given) {
  Built built("#[tamro(rename(serialize = \"Fixed\"), alias = \"Keep\")] XmlNode");
  // Works on a copy, since only() returns a const reference and applying the rules changes the
  // record.
  VariantAttrs attrs = built.only();
  // The serialize rule comes first, then the deserialize rule. "Fixed" was given explicitly, so
  // snake case is not applied to it. The other side still has its default, so XmlNode is split
  // before the N, put in capitals and joined with a hyphen as XML-NODE. The alias set receives
  // that converted name, not XmlNode, while the written alias "Keep" is left unchanged.
  attrs.apply_rename_rules(RenamingRule::SnakeCase, RenamingRule::ScreamingKebabCase);
  EXPECT_EQ(attrs.naming().name_when_serializing().text, "Fixed");
  EXPECT_EQ(attrs.naming().name_when_deserializing().text, "XML-NODE");
  EXPECT_EQ(alias_texts(attrs.alias_names()), "Keep XML-NODE");
}

}  // namespace
