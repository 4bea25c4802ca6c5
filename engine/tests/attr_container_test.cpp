/*
 * Checks what the container attribute builder makes of `#[tamro(...)]` on a struct, enum or union:
 * which errors it reports, in which order and at which tokens, and which values it keeps. The
 * tests go through Built, which parses the item, runs build_container_attrs with a new
 * ErrorCollector and then turns the collected errors into strings. The parameterized suites
 * compare those strings, while the tests after them mostly read the resulting ContainerAttrs,
 * which exists even when errors were reported. A message ending in `@ rename#2` points to the
 * second `rename` in the source.
 */
#include "internals/attr_container.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "internals/ctxt.hpp"
#include "base/optional.hpp"
#include "syntax/printer.hpp"

namespace {

using tamro::testing::MessageCase;

using namespace tamro::internals;
namespace syntax = tamro::syntax;
using tamro::testing::compact;
using tamro::testing::joined;

// The source is declared first, so the parsed item is ready when the constructor body reads it. It
// stays alive beside the attributes, which lets a test compare spans from both.
struct Built {
  explicit Built(const std::string& text) : source(text) {
    ErrorCollector collector = ErrorCollector::start();
    attrs.emplace(build_container_attrs(collector, source.item));
    // Has to follow the build, since the errors are collected while the attributes are read and
    // checked.
    messages = tamro::testing::finish_and_describe(collector, source.names);
  }
  tamro::testing::SourceItem source;
  // Optional because the value can only be built in the constructor body, once the collector has
  // started.
  tamro::Optional<ContainerAttrs> attrs;
  std::vector<std::string> messages;
};

// The suites below share this fixture and its one test body; a new case needs only an item and its
// expected messages.
class ContainerMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ContainerMessages, are_reported_in_order_at_their_spans) {
  Built built(GetParam().source);
  // The whole lists are compared, so an extra, missing or reordered message fails the case as well
  // as a wrong text or span. An empty expected list means the item must be accepted.
  EXPECT_EQ(joined(built.messages), joined(GetParam().messages)) << GetParam().source;
}

// Slots are the places where a key's value is kept, and a second value for a full slot is a
// duplicate. A plain `rename` fills the serialize and the deserialize name, so repeating it gives
// two equal messages, while `rename_all(deserialize = ...)` after a plain `rename_all` clashes on
// one side and gives one. Inside one `rename(...)` list, three `serialize` entries give a single
// message, at the second. `tag = 5` is rejected before it fills the slot, so the `tag = "t"` after
// it is no duplicate.
INSTANTIATE_TEST_SUITE_P(
    Slots, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro(transparent, transparent)] struct S { a: u8 }",
                    {"duplicate tamro attribute `transparent` @ transparent#2"}},
        MessageCase{"#[tamro(rename = \"a\")] #[tamro(rename = \"b\")] struct S;",
                    {"duplicate tamro attribute `rename` @ rename#2",
                     "duplicate tamro attribute `rename` @ rename#2"}},
        MessageCase{"#[tamro(rename(serialize = \"a\", serialize = \"b\", serialize = \"c\"))] "
                    "struct S;",
                    {"duplicate tamro attribute `rename` @ serialize#2"}},
        MessageCase{"#[tamro(tag = 5, tag = \"t\")] struct S { a: u8 }",
                    {"expected tamro tag attribute to be a string: `tag = \"...\"` @ 5#1"}},
        MessageCase{"#[tamro(rename_all = \"camelCase\", rename_all(deserialize = \"lowercase\"))] "
                    "struct S;",
                    {"duplicate tamro attribute `rename_all` @ rename_all#2"}}));

// An error in an argument list ends the reading of that list but not of later attributes: after
// the unknown key `other`, the `rename = 5` beside it goes unreported, while `rename = 6` in the
// next attribute is still reported. Likewise `transparent = true` stops at the `=`, where a comma
// was due. Empty lists and attributes with another name give no message, and brackets are accepted
// in place of parentheses. `non_exhaustive` is unknown here because it is read from the plain
// `#[non_exhaustive]` attribute.
INSTANTIATE_TEST_SUITE_P(
    Lists, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro()] #[tamro[]] #[other(x)] struct S;", {}},
        MessageCase{"#[tamro] struct S;",
                    {"expected attribute arguments in parentheses: #[tamro(...)] @ tamro#1"}},
        MessageCase{"#[tamro = \"x\"] struct S;", {"expected parentheses: #[tamro(...)] @ =#1"}},
        MessageCase{"#[tamro(other, rename = 5)] #[tamro(rename = 6)] struct S;",
                    {"unknown tamro container attribute `other` @ other#1",
                     "expected tamro rename attribute to be a string: `rename = \"...\"` @ 6#1"}},
        MessageCase{"#[tamro(a::b)] struct S;",
                    {"unknown tamro container attribute `a::b` @ a#1..b#1"}},
        // The span starts at the first identifier; the message shows the path as written.
        MessageCase{"#[tamro(::a)] struct S;", {"unknown tamro container attribute `::a` @ a#1"}},
        MessageCase{"#[tamro(non_exhaustive)] struct S;",
                    {"unknown tamro container attribute `non_exhaustive` @ non_exhaustive#1"}},
        MessageCase{"#[tamro(transparent = true, deny_unknown_fields)] struct S { a: u8 }",
                    {"expected `,` @ =#1"}},
        MessageCase{"#[tamro(rename)] #[tamro(rename = \"x\")] struct S;",
                    {"unexpected end of input, expected `=` or parentheses @ (...)#1"}}));

// The two sides of `rename_all(...)` are checked separately, so two bad rules give two messages,
// each at its own string. `rename_all_fields` reports a bad rule under the name `rename_all`. On
// anything but an enum, its placement is reported instead and the bad rule `camel` is not
// mentioned. That span runs from the key to the end of its value; in the list form this is
// `(...)#2`, since the outer `tamro(...)` group counts as the first.
INSTANTIATE_TEST_SUITE_P(
    RenameRules, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro(rename_all = \"camel\")] struct S;",
                    {std::string("unknown rename rule `rename_all = \"camel\"`, ") + tamro::testing::kRuleList +
                     " @ \"camel\"#1"}},
        MessageCase{
            "#[tamro(rename_all(serialize = \"camel\", deserialize = \"\"))] struct S;",
            {std::string("unknown rename rule `rename_all = \"camel\"`, ") + tamro::testing::kRuleList +
                 " @ \"camel\"#1",
             std::string("unknown rename rule `rename_all = \"\"`, ") + tamro::testing::kRuleList + " @ \"\"#1"}},
        MessageCase{"#[tamro(rename_all_fields = \"camel\")] enum E {}",
                    {std::string("unknown rename rule `rename_all = \"camel\"`, ") + tamro::testing::kRuleList +
                     " @ \"camel\"#1"}},
        MessageCase{"#[tamro(rename_all_fields = \"camel\")] struct S;",
                    {"#[tamro(rename_all_fields)] can only be used on enums @ "
                     "rename_all_fields#1..\"camel\"#1"}},
        MessageCase{"#[tamro(rename_all_fields(serialize = \"UPPERCASE\"))] union U { a: u8 }",
                    {"#[tamro(rename_all_fields)] can only be used on enums @ "
                     "rename_all_fields#1..(...)#2"}}));

// Whether `default` fits depends on the form of the struct: `S(u8)` and `S {}` are accepted, while
// the unit struct `S;` is rejected. For the bare `default` on a unit struct the message is at the
// call site, but with a path it covers the key and its value. The path is parsed before the
// placement is checked, so `default = "x::"` on an enum gives only the parse error. `tag` is
// accepted on a struct only with named fields, and `content` and `untagged` are rejected on
// structs.
INSTANTIATE_TEST_SUITE_P(
    Placement, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro(default)] struct S;",
                    {"#[tamro(default)] can only be used on structs that have fields @ "
                     "<call-site>"}},
        MessageCase{"#[tamro(default)] struct S(u8);", {}},
        MessageCase{"#[tamro(default)] struct S {}", {}},
        MessageCase{"#[tamro(default)] enum E { A }",
                    {"#[tamro(default)] can only be used on structs @ default#1"}},
        MessageCase{"#[tamro(default = \"x::\")] enum E { A }",
                    {"failed to parse path: \"x::\" @ \"x::\"#1"}},
        MessageCase{"#[tamro(default = \"make\")] enum E { A }",
                    {"#[tamro(default = \"...\")] can only be used on structs @ "
                     "default#1..\"make\"#1"}},
        MessageCase{"#[tamro(default = \"make\")] union U { a: u8 }",
                    {"#[tamro(default = \"...\")] can only be used on structs @ "
                     "default#1..\"make\"#1"}},
        MessageCase{"#[tamro(default = \"make\")] struct S;",
                    {"#[tamro(default = \"...\")] can only be used on structs that have fields @ "
                     "default#1..\"make\"#1"}},
        MessageCase{"#[tamro(untagged)] struct S { a: u8 }",
                    {"#[tamro(untagged)] can only be used on enums @ untagged#1"}},
        MessageCase{"#[tamro(tag = \"t\")] struct S(u8, u8);",
                    {"#[tamro(tag = \"...\")] can only be used on enums and structs with named "
                     "fields @ tag#1..\"t\"#1"}},
        MessageCase{"#[tamro(tag = \"t\")] struct S;",
                    {"#[tamro(tag = \"...\")] can only be used on enums and structs with named "
                     "fields @ tag#1..\"t\"#1"}},
        MessageCase{"#[tamro(tag = \"t\")] struct S { a: u8 }", {}},
        MessageCase{"#[tamro(content = \"c\")] struct S { a: u8 }",
                    {"#[tamro(content = \"...\")] can only be used on enums @ "
                     "content#1..\"c\"#1"}}));

// Internal tagging allows unit, struct and one-field variants but not other tuple variants, and
// `C()` with no fields counts as one of those. Only the first offender is reported: in the first
// case `A(u8)` passes and `B` is named, while `C()` after it is not. The span includes the
// variant's own attributes, hence the start at the second `#` in the next case. Conflicts between
// keys give one message per key, `untagged` first even where `tag` was written before it, and then
// the variants are not checked: `A(u8, u8)` beside `untagged` goes unmentioned.
INSTANTIATE_TEST_SUITE_P(
    Tagging, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro(tag = \"t\")] enum E { A(u8), B(u8, u8), C(), D { x: u8 } }",
                    {"#[tamro(tag = \"...\")] cannot be used with tuple variants @ B#1..(...)#3"}},
        MessageCase{"#[tamro(tag = \"t\")] enum E { #[x] C(), B(u8, u8) }",
                    {"#[tamro(tag = \"...\")] cannot be used with tuple variants @ ##2..(...)#2"}},
        MessageCase{"#[tamro(untagged, tag = \"t\", content = \"c\")] enum E {}",
                    {"untagged enum cannot have #[tamro(tag = \"...\", content = \"...\")] @ "
                     "untagged#1",
                     "untagged enum cannot have #[tamro(tag = \"...\", content = \"...\")] @ tag#1",
                     "untagged enum cannot have #[tamro(tag = \"...\", content = \"...\")] @ "
                     "content#1"}},
        MessageCase{"#[tamro(content = \"c\")] enum E {}",
                    {"#[tamro(tag = \"...\", content = \"...\")] must be used together @ "
                     "content#1"}},
        MessageCase{"#[tamro(tag = \"t\")] #[tamro(untagged)] enum E { A(u8, u8) }",
                    {"enum cannot be both untagged and internally tagged @ untagged#1",
                     "enum cannot be both untagged and internally tagged @ tag#1"}},
        MessageCase{"#[tamro(untagged, content = \"c\")] enum E {}",
                    {"untagged enum cannot have #[tamro(content = \"...\")] @ untagged#1",
                     "untagged enum cannot have #[tamro(content = \"...\")] @ content#1"}}));

// Setting both keys is reported as a conflict at each of them, and the item kind is then not
// mentioned even though `S` is a struct. With one key on a struct or union, the message is at the
// keyword `struct` or `union`, so `pub` is not part of the span.
INSTANTIATE_TEST_SUITE_P(
    IdentifierKinds, ContainerMessages,
    ::testing::Values(
        MessageCase{"#[tamro(field_identifier, variant_identifier)] struct S;",
                    {"#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be "
                     "set @ field_identifier#1",
                     "#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be "
                     "set @ variant_identifier#1"}},
        MessageCase{"#[tamro(field_identifier)] pub struct S;",
                    {"#[tamro(field_identifier)] can only be used on an enum @ struct#1"}},
        MessageCase{"#[tamro(variant_identifier)] union U { a: u8 }",
                    {"#[tamro(variant_identifier)] can only be used on an enum @ union#1"}},
        MessageCase{"#[tamro(field_identifier)] enum E { A }", {}}));

// Parse-time errors in attribute and item order, then tagging, then identifier kind.
INSTANTIATE_TEST_SUITE_P(
    Order, ContainerMessages,
    ::testing::Values(MessageCase{
        "#[tamro(variant_identifier, content = \"c\")] #[tamro(field_identifier, rename = 5)] "
        "#[tamro(expecting = 1)] enum E {}",
        {"expected tamro rename attribute to be a string: `rename = \"...\"` @ 5#1",
         "expected tamro expecting attribute to be a string: `expecting = \"...\"` @ 1#1",
         "#[tamro(tag = \"...\", content = \"...\")] must be used together @ content#1",
         "#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be set @ "
         "field_identifier#1",
         "#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be set @ "
         "variant_identifier#1"}}));

// Fixes the state of an item with no attributes, which the other tests rely on when they expect a
// rejected value to leave its key unset.
TEST(ContainerAttrs, defaults_when_nothing_is_given) {
  Built built("struct r#Plain { a: u8 }");
  ASSERT_TRUE(built.messages.empty());
  const ContainerAttrs& attrs = *built.attrs;
  // The raw identifier prefix is not part of the name: `r#Plain` is called `Plain` on both sides.
  EXPECT_EQ(attrs.naming().name_when_serializing().text, "Plain");
  EXPECT_EQ(attrs.naming().name_when_deserializing().text, "Plain");
  EXPECT_TRUE(attrs.naming().alias_set().empty());
  EXPECT_FALSE(attrs.is_transparent());
  EXPECT_FALSE(attrs.denies_unknown_fields());
  EXPECT_TRUE(attrs.default_kind().is_absent());
  EXPECT_EQ(attrs.rename_all_pair(), RenamingRulePair{});
  EXPECT_EQ(attrs.rename_all_fields_pair(), RenamingRulePair{});
  // Null means that no bound was given, which is not the same as a list with no predicates.
  EXPECT_EQ(attrs.ser_bound_list(), nullptr);
  EXPECT_EQ(attrs.de_bound_list(), nullptr);
  EXPECT_EQ(attrs.tagging().kind(), EnumTagging::Kind::ExternallyTagged);
  EXPECT_EQ(attrs.from_type(), nullptr);
  EXPECT_EQ(attrs.try_from_type(), nullptr);
  EXPECT_EQ(attrs.into_type(), nullptr);
  EXPECT_EQ(attrs.remote_path(), nullptr);
  EXPECT_EQ(attrs.identifier_kind(), IdentifierKind::NotIdentifier);
  EXPECT_EQ(attrs.crate_path(), nullptr);
  EXPECT_FALSE(attrs.has_packed_repr());
  EXPECT_FALSE(attrs.expecting_text().has_value());
  EXPECT_FALSE(attrs.is_non_exhaustive());
}

// Conflicting keys are left out, so the values can share one enum. The two attributes are merged
// into one result.
TEST(ContainerAttrs, every_key_stores_its_value) {
  Built built(
      "#[tamro(rename(serialize = \"Out\", deserialize = \"In\"), transparent, "
      "deny_unknown_fields, default = \"make\", rename_all = \"camelCase\", "
      "rename_all_fields(deserialize = \"kebab-case\"))]\n"
      "#[tamro(bound(serialize = \"T: A\"), tag = \"t\", content = \"c\", from = \"F<T>\", "
      "try_from = \"u8\", into = \"I\", remote = \"other::E\", field_identifier, "
      "crate = \"::fw\", expecting = \"an E\")]\n"
      "enum E<T> { A }");
  // `default` on an enum is rejected; everything else is accepted.
  EXPECT_EQ(joined(built.messages),
            joined({"#[tamro(default = \"...\")] can only be used on structs @ "
                    "default#1..\"make\"#1"}));
  const ContainerAttrs& attrs = *built.attrs;
  EXPECT_EQ(attrs.naming().name_when_serializing().text, "Out");
  EXPECT_EQ(attrs.naming().name_when_deserializing().text, "In");
  EXPECT_TRUE(attrs.naming().serialized_explicit());
  EXPECT_TRUE(attrs.is_transparent());
  EXPECT_TRUE(attrs.denies_unknown_fields());
  // The rejected `default` leaves no trace in the result, and the keys after it in the same list
  // are still read, because a placement error does not end the list.
  EXPECT_TRUE(attrs.default_kind().is_absent());
  // The plain form sets both sides, while the `deserialize` form below leaves the serialize side
  // at None.
  EXPECT_EQ(attrs.rename_all_pair(),
            (RenamingRulePair{RenamingRule::CamelCase, RenamingRule::CamelCase}));
  EXPECT_EQ(attrs.rename_all_fields_pair(),
            (RenamingRulePair{RenamingRule::None, RenamingRule::KebabCase}));
  ASSERT_NE(attrs.ser_bound_list(), nullptr);
  ASSERT_EQ(attrs.ser_bound_list()->size(), 1u);
  EXPECT_EQ(compact(syntax::to_tokens(attrs.ser_bound_list()->front())), "T:A");
  // `bound(serialize = ...)` touches one side only, so the deserialize side stays unset.
  EXPECT_EQ(attrs.de_bound_list(), nullptr);
  // `tag` and `content` together give adjacent tagging; `tag` alone would give internal tagging.
  EXPECT_EQ(attrs.tagging().kind(), EnumTagging::Kind::AdjacentlyTagged);
  EXPECT_EQ(attrs.tagging().tag(), "t");
  EXPECT_EQ(attrs.tagging().content(), "c");
  ASSERT_NE(attrs.from_type(), nullptr);
  EXPECT_EQ(compact(syntax::to_tokens(*attrs.from_type())), "F<T>");
  ASSERT_NE(attrs.try_from_type(), nullptr);
  ASSERT_NE(attrs.into_type(), nullptr);
  ASSERT_NE(attrs.remote_path(), nullptr);
  EXPECT_EQ(compact(syntax::to_tokens(*attrs.remote_path())), "other::E");
  EXPECT_EQ(attrs.identifier_kind(), IdentifierKind::FieldIdentifier);
  ASSERT_NE(attrs.crate_path(), nullptr);
  EXPECT_EQ(compact(syntax::to_tokens(*attrs.crate_path())), "::fw");
  EXPECT_EQ(attrs.expecting_text(), tamro::Optional<std::string_view>("an E"));
}

// A duplicate across separate attributes is reported but does not displace the value already
// stored.
TEST(ContainerAttrs, repeated_rename_keeps_the_first_names) {
  Built built("#[tamro(rename = \"a\")] #[tamro(rename = \"b\")] struct S;");
  EXPECT_EQ(built.attrs->naming().name_when_serializing().text, "a");
  EXPECT_EQ(built.attrs->naming().name_when_deserializing().text, "a");
}

// Unlike a repeat across attributes, a repeat inside one `rename(...)` list drops that side
// altogether. Neither `a` nor `b` is kept, so the name falls back to the item's own `S` and does
// not count as explicit. The other side is unaffected and keeps `d`.
TEST(ContainerAttrs, repeated_serialize_rename_leaves_the_own_name) {
  Built built(
      "#[tamro(rename(serialize = \"a\", serialize = \"b\", deserialize = \"d\"))] struct S;");
  EXPECT_EQ(built.attrs->naming().name_when_serializing().text, "S");
  EXPECT_FALSE(built.attrs->naming().serialized_explicit());
  EXPECT_EQ(built.attrs->naming().name_when_deserializing().text, "d");
}

// The slot is filled only once the string has parsed as a type. `Vec<` fails and leaves it empty,
// so `u8` is stored and the parse error is the only message, with no duplicate beside it.
TEST(ContainerAttrs, a_value_rejected_by_its_reader_lets_a_later_one_in) {
  Built built("#[tamro(from = \"Vec<\", from = \"u8\")] struct S;");
  EXPECT_EQ(joined(built.messages), joined({"failed to parse type: from = \"Vec<\" @ \"Vec<\"#1"}));
  ASSERT_NE(built.attrs->from_type(), nullptr);
  EXPECT_EQ(compact(syntax::to_tokens(*built.attrs->from_type())), "u8");
}

// Callers see the same null as for a missing `from`; only the reported error tells the two apart.
TEST(ContainerAttrs, unparsable_from_stays_unset) {
  Built built("#[tamro(from = \"Vec<\")] struct S;");
  EXPECT_EQ(built.attrs->from_type(), nullptr);
}

// A path that is just `Self` is replaced by the item's name.
TEST(ContainerAttrs, remote_self_names_the_item_itself) {
  Built built("#[tamro(remote = \"Self\")] struct Value;");
  ASSERT_TRUE(built.messages.empty());
  ASSERT_NE(built.attrs->remote_path(), nullptr);
  const syntax::SyntaxPath& path = *built.attrs->remote_path();
  EXPECT_EQ(compact(syntax::to_tokens(path)), "Value");
  // The replaced segment also takes the span of the item's name, not that of the string in the
  // attribute.
  EXPECT_EQ(path.segments.front().ident.span(), built.source.item.ident.span());

  // With more segments the path is kept as written, so `Self` is not replaced at its start.
  Built qualified("#[tamro(remote = \"Self::Value\")] struct Value;");
  EXPECT_EQ(compact(syntax::to_tokens(*qualified.attrs->remote_path())), "Self::Value");
}

// These two facts come from plain attributes outside `#[tamro(...)]`, and odd forms of them must
// pass without a message. `packed` counts with or without an argument and in whichever `repr` list
// it stands, but not as a string value or nested inside `C(packed)`. `non_exhaustive` counts only
// as a bare, single-segment path: arguments or a prefix such as `a::` rule it out.
TEST(ContainerAttrs, packed_repr_and_non_exhaustive) {
  struct Case {
    const char* item;
    bool packed;
    bool non_exhaustive;
  };
  for (const Case& c :
       {Case{"#[repr(C, packed(2))] struct S;", true, false},
        Case{"#[repr(C)] #[repr(packed)] struct S;", true, false},
        Case{"#[repr(transparent)] struct S;", false, false},
        Case{"#[repr] #[repr = \"packed\"] #[repr(C(packed))] struct S;", false, false},
        Case{"#[non_exhaustive] struct S;", false, true},
        Case{"#[non_exhaustive(x)] #[a::non_exhaustive] struct S;", false, false}}) {
    Built built(c.item);
    EXPECT_TRUE(built.messages.empty()) << c.item;
    EXPECT_EQ(built.attrs->has_packed_repr(), c.packed) << c.item;
    EXPECT_EQ(built.attrs->is_non_exhaustive(), c.non_exhaustive) << c.item;
  }
}

// A bound without predicates must stay distinct from a missing one, so the lists exist but hold
// nothing. The plain form sets both sides.
TEST(ContainerAttrs, empty_bound_is_present_on_both_sides) {
  Built built("#[tamro(bound = \"\")] struct S;");
  ASSERT_TRUE(built.messages.empty());
  // ASSERT stops the test here on null, since the checks below dereference the pointers.
  ASSERT_NE(built.attrs->ser_bound_list(), nullptr);
  ASSERT_NE(built.attrs->de_bound_list(), nullptr);
  EXPECT_TRUE(built.attrs->ser_bound_list()->empty());
  EXPECT_TRUE(built.attrs->de_bound_list()->empty());
}

// Shows the tagging left after an error as well. A forbidden tuple variant is reported, yet the
// enum stays internally tagged with `t`, whereas conflicting keys or `content` without `tag` fall
// back to external tagging. The messages themselves are checked in the Tagging suite.
TEST(ContainerAttrs, tagging_results) {
  struct Case {
    const char* item;
    EnumTagging::Kind kind;
    const char* tag;
  };
  for (const Case& c :
       {Case{"#[tamro(tag = \"t\")] struct S { a: u8 }", EnumTagging::Kind::InternallyTagged, "t"},
        Case{"#[tamro(tag = \"t\")] enum E { A(u8, u8) }", EnumTagging::Kind::InternallyTagged,
             "t"},
        Case{"#[tamro(untagged)] enum E {}", EnumTagging::Kind::Untagged, ""},
        Case{"#[tamro(untagged, tag = \"t\")] enum E {}", EnumTagging::Kind::ExternallyTagged, ""},
        Case{"#[tamro(content = \"c\")] enum E {}", EnumTagging::Kind::ExternallyTagged, ""}}) {
    Built built(c.item);
    EXPECT_EQ(built.attrs->tagging().kind(), c.kind) << c.item;
    EXPECT_EQ(built.attrs->tagging().tag(), c.tag) << c.item;
  }
}

// The bare key and the path form give different kinds: the first asks for the type's own default,
// the second keeps the path to call, here `make::it`. On a unit struct the key is rejected and the
// default stays absent.
TEST(ContainerAttrs, defaults_of_structs) {
  Built bare("#[tamro(default)] struct S(u8);");
  EXPECT_TRUE(bare.attrs->default_kind().is_type_default());
  Built call("#[tamro(default = \"make::it\")] struct S { a: u8 }");
  ASSERT_EQ(call.attrs->default_kind().kind(), FieldDefault::Kind::CallPath);
  EXPECT_EQ(compact(syntax::to_tokens(*call.attrs->default_kind().path())), "make::it");
  Built unit("#[tamro(default)] struct S;");
  EXPECT_TRUE(unit.attrs->default_kind().is_absent());
}

// A side that is not named keeps the rule None.
TEST(ContainerAttrs, rename_all_sides) {
  Built built("#[tamro(rename_all(serialize = \"snake_case\"))] struct S;");
  EXPECT_EQ(built.attrs->rename_all_pair(),
            (RenamingRulePair{RenamingRule::SnakeCase, RenamingRule::None}));
  // The rule itself is valid, but the key is rejected on a struct, so neither side is set.
  Built fields_on_struct("#[tamro(rename_all_fields = \"snake_case\")] struct S;");
  EXPECT_EQ(fields_on_struct.attrs->rename_all_fields_pair(), RenamingRulePair{});
}

}  // namespace
