/*
 * Feeds small item declarations through the model builder and compares what the semantic checks
 * report. The table-driven suite looks at the complete list of messages for each source, including
 * their order, while a separate test looks at the source range that a report covers. In both, a
 * BuiltModel is constructed from the source text and a derive kind, and its recorded results are
 * then read back. The last test covers the notation for a field, which also appears inside the
 * messages about with-functions and skips.
 */
#include "internals/check.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model_fixture.hpp"

namespace tamro::internals {
namespace {

using tamro::testing::BuiltModel;
using DK = DeriveKind;
using Messages = std::vector<std::string>;

// One source item with the derive kind it is built for and every message it must yield. An empty
// `messages` means the item is accepted, so such rows guard against checks that report too much.
// `behaviour` only labels the row in test output.
struct CheckCase {
  const char* behaviour;
  std::string source;
  DeriveKind kind;
  Messages messages;
};

// Prints the label alone, which keeps long sources out of the parameter listing; the source is
// added by the failure text of the test itself.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.behaviour; }

// Rows run under the suite name Checks/SemanticChecks, which leaves the bare name free for the
// plain span test below.
class SemanticChecks : public ::testing::TestWithParam<CheckCase> {};

// Whole vectors are compared, so a missing, extra or reordered message fails the row. Reporting
// does not stop at the first problem: the transparent enum with from, try_from and into expects
// five messages, three for the conversions, one for being an enum, and last the conflict between
// from and try_from. A new check therefore has to be placed with care, since its position changes
// the expected lists.
TEST_P(SemanticChecks, report_exactly_these_messages_in_order) {
  const CheckCase& c = GetParam();
  BuiltModel built(c.source, c.kind);
  EXPECT_EQ(built.messages(), c.messages) << c.behaviour << "\n  in: " << c.source;
}

// Applies to a shape with several unnamed fields, such as A(u8, u8). A variant with named fields
// may flatten, so C in the same row yields nothing.
const std::string flatten_tuple = "#[tamro(flatten)] cannot be used on tuple structs";
// Applies to a shape with exactly one unnamed field. The message is expected even when the field
// is also skipped, so skipping does not excuse a misplaced flatten.
const std::string flatten_newtype = "#[tamro(flatten)] cannot be used on newtype structs";
// Expected for a unit variant marked `other` that has variants after it, in ordinary enums and
// field identifiers alike. Variant identifiers and untagged enums have their own messages.
const std::string other_last = "#[tamro(other)] must be on the last variant";
// Shape is judged before position, with one message per variant. In the row with three marked
// variants, B(u8) is neither a unit nor last, yet only this message is expected for it; A gets the
// position message and C none.
const std::string other_unit = "#[tamro(other)] must be on a unit variant";
// Expected when no field can carry the transparent value while serializing, either because there
// are no fields or because the only one is phantom data. Phantom data is recognized with or
// without a leading path.
const std::string not_skipped =
    "#[tamro(transparent)] requires at least one field that is not skipped";
// The deserializing counterpart. Here a field with a default is no candidate either, so a struct
// whose only field is defaulted fails with this message.
const std::string no_default =
    "#[tamro(transparent)] requires at least one field that is neither skipped nor has a default";

// The position in the tuple messages is that of the first defaulted field, with skipped fields
// counted: for a skipped u8, a defaulted u16, a u32 and a u64 it is 1, and the message comes
// twice, for u32 and u64. In contrast, two getters in a struct without remote, or two fields equal
// to the tag, give one message. The derive kind does not hide problems of the other direction: the
// row using `with` is built for Serialize and still expects the deserialize_with message. The
// final row mixes several problems to fix the order between checks.
INSTANTIATE_TEST_SUITE_P(
    Checks, SemanticChecks,
    ::testing::Values(
        // 1. defaults of tuple structs
        CheckCase{"later field without default is reported with the position",
                  "struct S(#[tamro(default)] u8, u16);",
                  DK::Deserialize,
                  {"field must have #[tamro(default)] because previous field 0 has "
                   "#[tamro(default)]"}},
        CheckCase{"container default excuses every field",
                  "#[tamro(default)] struct S(#[tamro(default)] u8, u16);",
                  DK::Deserialize,
                  {}},
        CheckCase{"fields before the first default are never reported",
                  "struct S(u8, #[tamro(default)] u16);",
                  DK::Deserialize,
                  {}},
        CheckCase{"skipped fields are passed over",
                  "struct S(#[tamro(default)] u8, #[tamro(skip_deserializing)] u16, u32);",
                  DK::Deserialize,
                  {"field must have #[tamro(default)] because previous field 0 has "
                   "#[tamro(default)]"}},
        CheckCase{"a skipped first field does not count as the first default",
                  "struct S(#[tamro(skip_deserializing)] u8, #[tamro(default)] u16, u32, u64);",
                  DK::Serialize,
                  {"field must have #[tamro(default)] because previous field 1 has "
                   "#[tamro(default)]",
                   "field must have #[tamro(default)] because previous field 1 has "
                   "#[tamro(default)]"}},
        CheckCase{"named structs are not checked",
                  "struct S { #[tamro(default)] a: u8, b: u16 }",
                  DK::Deserialize,
                  {}},
        // 2. generic remote paths
        CheckCase{"remote path with arguments on a generic item",
                  "#[tamro(remote = \"Other<T>\")] struct S<T> { t: T }",
                  DK::Serialize,
                  {"remove generic parameters from this path"}},
        CheckCase{"remote path without arguments on a generic item",
                  "#[tamro(remote = \"Other\")] struct S<T> { t: T }",
                  DK::Serialize,
                  {}},
        CheckCase{"remote path with arguments on an item without generics",
                  "#[tamro(remote = \"Other<u8>\")] struct S { t: u8 }",
                  DK::Serialize,
                  {}},
        CheckCase{"a lifetime parameter counts as generics",
                  "#[tamro(remote = \"a::Other<'a>\")] struct S<'a> { t: &'a u8 }",
                  DK::Serialize,
                  {"remove generic parameters from this path"}},
        // 3. getters
        CheckCase{"getter in an enum",
                  "enum E { A(#[tamro(getter = \"g\")] u8) }",
                  DK::Serialize,
                  {"#[tamro(getter = \"...\")] is not allowed in an enum"}},
        CheckCase{"getter in a struct without remote, reported once",
                  "struct S { #[tamro(getter = \"g\")] a: u8, #[tamro(getter = \"h\")] b: u8 }",
                  DK::Serialize,
                  {"#[tamro(getter = \"...\")] can only be used in structs that have "
                   "#[tamro(remote = \"...\")]"}},
        // 4. flatten placement
        CheckCase{"flatten in tuple and newtype shapes",
                  "enum E { A(#[tamro(flatten)] u8, u8), B(#[tamro(flatten)] u8), "
                  "C { #[tamro(flatten)] c: u8 } }",
                  DK::Serialize,
                  {flatten_tuple, flatten_newtype}},
        CheckCase{"flatten in a newtype struct, skip not looked at",
                  "struct S(#[tamro(flatten, skip)] u8);",
                  DK::Serialize,
                  {flatten_newtype}},
        // 5. identifier enums and `other`
        CheckCase{"other on a variant identifier",
                  "#[tamro(variant_identifier)] enum E { A, #[tamro(other)] B }",
                  DK::Deserialize,
                  {"#[tamro(other)] may not be used on a variant identifier"}},
        CheckCase{"other in an untagged enum",
                  "#[tamro(untagged)] enum E { A, #[tamro(other)] B }",
                  DK::Deserialize,
                  {"#[tamro(other)] cannot appear on untagged enum"}},
        CheckCase{"two other variants are judged each on its own",
                  "enum E { #[tamro(other)] A, #[tamro(other)] B(u8), #[tamro(other)] C }",
                  DK::Deserialize,
                  {other_last, other_unit}},
        CheckCase{"other on a field identifier",
                  "#[tamro(field_identifier)] enum E { #[tamro(other)] A, B }",
                  DK::Deserialize,
                  {other_last}},
        CheckCase{"newtype of a field identifier must be last",
                  "#[tamro(field_identifier)] enum E { A(String), B, C(String) }",
                  DK::Deserialize,
                  {"`A` must be the last variant"}},
        CheckCase{"field identifiers hold unit variants",
                  "#[tamro(field_identifier)] enum E { A { x: u8 }, B(u8, u8), C }",
                  DK::Deserialize,
                  {"#[tamro(field_identifier)] may only contain unit variants",
                   "#[tamro(field_identifier)] may only contain unit variants"}},
        CheckCase{"variant identifiers hold unit variants",
                  "#[tamro(variant_identifier)] enum E { A(u8), B }",
                  DK::Deserialize,
                  {"#[tamro(variant_identifier)] may only contain unit variants"}},
        // 6. with-functions beside skips
        CheckCase{"serialize_with beside skips",
                  "enum E { #[tamro(serialize_with = \"f\", skip_serializing)] "
                  "A(#[tamro(skip_serializing, "
                  "skip_serializing_if = \"p\")] u8, #[tamro(skip)] u8) }",
                  DK::Serialize,
                  {"variant `A` cannot have both #[tamro(serialize_with)] and "
                   "#[tamro(skip_serializing)]",
                   "variant `A` cannot have both #[tamro(serialize_with)] and a field #0 marked "
                   "with #[tamro(skip_serializing)]",
                   "variant `A` cannot have both #[tamro(serialize_with)] and a field #0 marked "
                   "with #[tamro(skip_serializing_if)]",
                   "variant `A` cannot have both #[tamro(serialize_with)] and a field #1 marked "
                   "with #[tamro(skip_serializing)]"}},
        CheckCase{"deserialize_with beside skips",
                  "enum E { #[tamro(deserialize_with = \"f\", skip)] B { "
                  "#[tamro(skip_deserializing)] x: u8, y: u8 } }",
                  DK::Deserialize,
                  {"variant `B` cannot have both #[tamro(deserialize_with)] and "
                   "#[tamro(skip_deserializing)]",
                   "variant `B` cannot have both #[tamro(deserialize_with)] and a field `x` "
                   "marked with #[tamro(skip_deserializing)]"}},
        CheckCase{"with sets both sides",
                  "enum E { #[tamro(with = \"m\")] A(#[tamro(skip)] u8) }",
                  DK::Serialize,
                  {"variant `A` cannot have both #[tamro(serialize_with)] and a field #0 marked "
                   "with #[tamro(skip_serializing)]",
                   "variant `A` cannot have both #[tamro(deserialize_with)] and a field #0 "
                   "marked with #[tamro(skip_deserializing)]"}},
        // 7. internal tag clash
        CheckCase{"renamed field equal to the tag",
                  "#[tamro(tag = \"type\")] enum E { A { #[tamro(rename = \"type\")] t: u8 }, "
                  "B { r#type: u8 } }",
                  DK::Serialize,
                  {"variant field name `type` conflicts with internal tag"}},
        CheckCase{"an alias equal to the tag counts when deserializing",
                  "#[tamro(tag = \"type\")] enum E { A { #[tamro(skip_serializing, alias = "
                  "\"type\")] t: u8 } }",
                  DK::Serialize,
                  {"variant field name `type` conflicts with internal tag"}},
        CheckCase{"a field skipped on both sides never clashes",
                  "#[tamro(tag = \"t\")] enum E { A { #[tamro(skip)] t: u8 } }",
                  DK::Serialize,
                  {}},
        CheckCase{"tuple-like and untagged variants are not compared",
                  "#[tamro(tag = \"t\")] enum E { A(u8), #[tamro(untagged)] B { t: u8 } }",
                  DK::Serialize,
                  {}},
        CheckCase{"names are compared after the rename pass",
                  "#[tamro(tag = \"TYPE\", rename_all_fields = \"UPPERCASE\")] enum E { A { "
                  "r#type: u8 } }",
                  DK::Serialize,
                  {"variant field name `TYPE` conflicts with internal tag"}},
        // 8. adjacent tags
        CheckCase{"equal tag and content",
                  "#[tamro(tag = \"x\", content = \"x\")] enum E { A(u8) }",
                  DK::Serialize,
                  {"enum tags `x` for type and content conflict with each other"}},
        // 9. transparency
        CheckCase{"transparent with conversions, then on an enum",
                  "#[tamro(transparent, from = \"A\", try_from = \"B\", into = \"C\")] enum E { "
                  "A(u8) }",
                  DK::Deserialize,
                  {"#[tamro(transparent)] is not allowed with #[tamro(from = \"...\")]",
                   "#[tamro(transparent)] is not allowed with #[tamro(try_from = \"...\")]",
                   "#[tamro(transparent)] is not allowed with #[tamro(into = \"...\")]",
                   "#[tamro(transparent)] is not allowed on an enum",
                   "#[tamro(from = \"...\")] and #[tamro(try_from = \"...\")] conflict with each "
                   "other"}},
        CheckCase{"transparent unit struct",
                  "#[tamro(transparent)] struct S;",
                  DK::Serialize,
                  {"#[tamro(transparent)] is not allowed on a unit struct"}},
        CheckCase{"transparent with two candidates",
                  "#[tamro(transparent)] struct S { a: u8, b: u8 }",
                  DK::Serialize,
                  {"#[tamro(transparent)] requires struct to have at most one transparent field"}},
        CheckCase{"transparent with only phantom data, serializing",
                  "#[tamro(transparent)] struct S { p: PhantomData<u8> }",
                  DK::Serialize,
                  {not_skipped}},
        CheckCase{"transparent with only phantom data, deserializing",
                  "#[tamro(transparent)] struct S(marker::PhantomData<u8>);",
                  DK::Deserialize,
                  {no_default}},
        CheckCase{"a defaulted field is a candidate only when serializing",
                  "#[tamro(transparent)] struct S { #[tamro(default)] a: u8 }",
                  DK::Deserialize,
                  {no_default}},
        CheckCase{"transparent with an empty tuple struct",
                  "#[tamro(transparent)] struct S();",
                  DK::Serialize,
                  {not_skipped}},
        // 10. conversions
        CheckCase{"from beside try_from",
                  "#[tamro(from = \"A\", try_from = \"B\")] struct S;",
                  DK::Serialize,
                  {"#[tamro(from = \"...\")] and #[tamro(try_from = \"...\")] conflict with each "
                   "other"}},
        // order of the checks
        CheckCase{"checks report in their fixed order",
                  "#[tamro(tag = \"k\", transparent)] enum E { #[tamro(other)] A, "
                  "B { #[tamro(rename = \"k\", getter = \"g\")] x: u8 }, C(#[tamro(flatten)] u8) }",
                  DK::Serialize,
                  {"#[tamro(getter = \"...\")] is not allowed in an enum", flatten_newtype,
                   other_last, "variant field name `k` conflicts with internal tag",
                   "#[tamro(transparent)] is not allowed on an enum"}}));

// The first and last span of a node as printed: what a report on that node covers.
template <class Node>
std::pair<syntax::Span, syntax::Span> node_spans(const Node& node) {
  // Printing the node gives its tokens in source order, so the outer two spans bound it whatever
  // its type. The same helper thus serves types, paths, variants, fields and whole items.
  const syntax::TokenSequence tokens = syntax::to_tokens(node);
  return {tokens.first_span(), tokens.last_span()};
}

TEST(SemanticChecks, spans_point_at_type_path_variant_field_and_item) {
  using Spans = std::pair<syntax::Span, syntax::Span>;
  // `expected` is a function because the node it points at belongs to a model that does not exist
  // until the loop has built it.
  struct SpanCase {
    std::string source;
    std::function<Spans(const BuiltModel&)> expected;
  };
  // Each source breaks exactly one rule, and each rule reports on a different kind of node. Adding
  // a second problem to a source would break the size check below.
  const std::vector<SpanCase> cases = {
      {"struct S(#[tamro(default)] u8, Vec<u16>);",
       [](const BuiltModel& b) {
         // Field 0 has the default, so field 1 is the one reported, and the range covers its type.
         // Vec<u16> spans several tokens, which makes the first and last span differ.
         return node_spans(*b.model()->body.as_struct()->fields[1].type);
       }},
      {"#[tamro(remote = \"Other<T>\")] struct S<T>(T);",
       [](const BuiltModel& b) { return node_spans(*b.model()->attributes.remote_path()); }},
      {"enum E { A, #[tamro(other)] B(u8) }",
       [](const BuiltModel& b) {
         // B is already the last variant, so its shape is the only problem. The range is the whole
         // variant, not just its name or the attribute.
         return node_spans(*b.model()->body.as_enum()->variants[1].source_variant);
       }},
      {"struct S(#[tamro(flatten)] pub u8);",
       [](const BuiltModel& b) {
         // Here the whole field is covered, unlike the default check above, which covers just the
         // type.
         return node_spans(*b.model()->body.as_struct()->fields[0].source_field);
       }},
      {"#[tamro(from = \"A\", try_from = \"B\")] pub struct S;",
       [](const BuiltModel& b) { return node_spans(b.item()); }},
  };
  for (const SpanCase& c : cases) {
    BuiltModel built(c.source, DK::Serialize);
    // The comparisons read element 0, so the count must stop the test before they run.
    ASSERT_EQ(built.spans().size(), 1u) << c.source;
    // A model is still expected after a check has reported, and the function called next
    // dereferences it without looking.
    ASSERT_TRUE(built.model()) << c.source;
    const Spans expected = c.expected(built);
    EXPECT_EQ(built.spans()[0].first, expected.first) << c.source;
    EXPECT_EQ(built.spans()[0].second, expected.second) << c.source;
  }
}

// Positions are written in decimal after a hash and names in backticks, as in "field #0 marked"
// and "field `x` marked" in the rows above. The value 12 covers a position of more than one digit.
TEST(DescribeFieldMember, positional_and_named) {
  EXPECT_EQ(describe_field_member(FieldMember::positional(0)), "#0");
  EXPECT_EQ(describe_field_member(FieldMember::positional(12)), "#12");
  EXPECT_EQ(describe_field_member(FieldMember::named(syntax::Identifier("name", {}))), "`name`");
}

}  // namespace
}  // namespace tamro::internals
