#include "internals/attr_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "base/optional.hpp"
#include "internals/attr_variant.hpp"
#include "internals/ctxt.hpp"
#include "syntax/printer.hpp"

namespace {

using tamro::testing::MessageCase;

using namespace tamro::internals;
namespace syntax = tamro::syntax;
using tamro::testing::compact;
using tamro::testing::joined;

// The call-site span matters: this identifier becomes the second segment of generated paths such
// as `_tamro::__private229::de::borrow_cow_str`, and the Cow test below requires every segment of
// such a path to sit at the call site.
const syntax::Identifier kPrivate("__private229", syntax::Span::call_site());

// The field records of a struct, or of the first variant of an enum (its variant record built
// first, as the model does), with the container default given.
struct Built {
  // An item without fields leaves `attrs` empty. An enum source needs at least one variant,
  // because `front()` is taken from its variant list.
  explicit Built(const std::string& item, FieldDefault container_default = FieldDefault::absent())
      : source(item) {
    ErrorCollector collector = ErrorCollector::start();
    const syntax::FieldList* fields = nullptr;
    if (const syntax::StructBody* body = source.item.struct_body()) {
      fields = &body->fields;
    } else if (const syntax::EnumBody* body = source.item.enum_body()) {
      // The variant goes through the same collector ahead of its fields, so its messages come
      // first, and a `borrow` written on it is known by the time the field is built.
      variant.emplace(build_variant_attrs(collector, body->variants.front()));
      fields = &body->variants.front().fields;
    }
    if (fields != nullptr) {
      for (std::size_t i = 0; i < fields->fields.size(); ++i) {
        // The index names an unnamed field, which is why `struct S(u8)` is reported as field `0`.
        // The variant pointer is null for a struct.
        attrs.push_back(build_field_attrs(collector, i, fields->fields[i],
                                          variant ? &*variant : nullptr, container_default,
                                          kPrivate));
      }
    }
    // Finishing moves the collector's contents out, so this has to follow the last build.
    messages = tamro::testing::finish_and_describe(collector, source.names);
  }
  // Needs at least one field. The reference points into `attrs`, so a test that wants to change
  // the record copies it first.
  const FieldAttrs& only() const { return attrs.front(); }

  tamro::testing::SourceItem source;
  tamro::Optional<VariantAttrs> variant;
  std::vector<FieldAttrs> attrs;
  std::vector<std::string> messages;
};

// Lists the lifetimes in the set's own order with single blanks between them. A field that borrows
// nothing gives an empty string.
std::string lifetimes(const FieldAttrs& attrs) {
  std::string out;
  for (const auto& l : attrs.borrowed_lifetime_set()) out += (out.empty() ? "" : " ") + l.text();
  return out;
}

// A null path becomes "none", so present and missing paths can be compared with the same string
// check.
std::string path_text(const syntax::ExpressionPath* path) {
  return path ? compact(syntax::to_tokens(*path)) : "none";
}

class FieldMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FieldMessages, are_reported_in_order_at_their_spans) {
  Built built(GetParam().source);
  // Joining both lists into one text compares number, order and wording at once, and a failure
  // shows them whole.
  EXPECT_EQ(joined(built.messages), joined(GetParam().messages)) << GetParam().source;
}

// Occurrences are counted over the whole source, so `##1..str#1` runs from the first `#` to the
// first `str`, while a field inside an attributed variant starts at `##2`. `with` fills both the
// serialize and deserialize functions, so a later `serialize_with` is a duplicate; `skip` followed
// by `skip_deserializing` works the same way. An unknown key ends its own attribute: `rename = 5`
// after `unknown` gives no message, yet the next attribute is still read and `rename = 6` is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldMessages,
    ::testing::Values(
        MessageCase{"struct S { #[tamro(borrow = \"'b\")] x: &'a str }",
                    {"field `x` does not have lifetime 'b @ ##1..str#1"}},
        MessageCase{"struct S { #[tamro(borrow = \"'c + 'b + 'a\")] x: &'a Cow<'b, str> }",
                    {"field `x` does not have lifetime 'c @ ##1..>#1"}},
        MessageCase{"struct S { #[tamro(borrow)] x: u32 }",
                    {"field `x` has no lifetimes to borrow @ ##1..u32#1"}},
        MessageCase{"struct S { #[tamro(borrow = \"'a + 'a\")] x: u32 }",
                    {"duplicate borrowed lifetime `'a` @ \"'a + 'a\"#1",
                     "field `x` has no lifetimes to borrow @ ##1..u32#1"}},
        MessageCase{"struct S(#[tamro(borrow)] u8);",
                    {"field `0` has no lifetimes to borrow @ ##1..u8#1"}},
        MessageCase{"enum E { #[tamro(borrow)] V(#[tamro(borrow)] &'a str) }",
                    {"duplicate tamro attribute `borrow` @ borrow#2"}},
        MessageCase{"enum E { #[tamro(borrow = \"'b\")] V(#[tamro(rename = 5)] &'a str) }",
                    {"field `0` does not have lifetime 'b @ ##2..str#1",
                     "expected tamro rename attribute to be a string: `rename = \"...\"` @ 5#1"}},
        MessageCase{"struct S { #[tamro(with = \"m\", serialize_with = \"n\")] x: u8 }",
                    {"duplicate tamro attribute `serialize_with` @ serialize_with#1"}},
        MessageCase{"struct S { #[tamro(rename = \"a\", rename = \"b\")] x: u8 }",
                    {"duplicate tamro attribute `rename` @ rename#2"}},
        MessageCase{"struct S { #[tamro(skip, skip_deserializing, default, default)] x: u8 }",
                    {"duplicate tamro attribute `skip_deserializing` @ skip_deserializing#1",
                     "duplicate tamro attribute `default` @ default#2"}},
        MessageCase{"struct S { #[tamro(flatten, getter = \"g\", getter = \"h\", flatten)] x: u8 }",
                    {"duplicate tamro attribute `getter` @ getter#2",
                     "duplicate tamro attribute `flatten` @ flatten#2"}},
        MessageCase{"struct S { #[tamro(skip_serializing_if = 3)] x: u8 }",
                    {"expected tamro skip_serializing_if attribute to be a string: "
                     "`skip_serializing_if = \"...\"` @ 3#1"}},
        MessageCase{"struct S { #[tamro(unknown, rename = 5)] #[tamro(rename = 6)] x: u8 }",
                    {"unknown tamro field attribute `unknown` @ unknown#1",
                     "expected tamro rename attribute to be a string: `rename = \"...\"` @ 6#1"}},
        MessageCase{"struct S { #[tamro(crate::x)] x: u8 }",
                    {"unknown tamro field attribute `crate::x` @ crate#1..x#1"}},
        MessageCase{"struct S { #[tamro(::x)] x: u8 }",
                    {"unknown tamro field attribute `::x` @ x#1"}},
        MessageCase{"struct S { #[tamro(flatten = true)] x: u8 }", {"expected `,` @ =#1"}},
        MessageCase{"struct S { #[tamro(default = \"::\")] x: u8 }",
                    {"failed to parse path: \"::\" @ \"::\"#1"}}));

TEST(FieldAttrs, skip_implies_a_type_default_only_without_a_container_default) {
  // Three cases side by side: `skip` alone brings in the type default, an explicit `default = "f"`
  // is kept over it, and `skip_serializing` implies no default since the field is still
  // deserialized.
  Built plain(
      "struct S { #[tamro(skip)] x: u8, #[tamro(skip, default = \"f\")] y: u8, "
      "#[tamro(skip_serializing)] z: u8 }");
  ASSERT_TRUE(plain.messages.empty());
  EXPECT_TRUE(plain.attrs[0].skips_serializing());
  EXPECT_TRUE(plain.attrs[0].skips_deserializing());
  EXPECT_TRUE(plain.attrs[0].default_kind().is_type_default());
  ASSERT_EQ(plain.attrs[1].default_kind().kind(), FieldDefault::Kind::CallPath);
  EXPECT_EQ(compact(syntax::to_tokens(*plain.attrs[1].default_kind().path())), "f");
  EXPECT_TRUE(plain.attrs[2].default_kind().is_absent());

  // With a default on the container the field's own default stays absent, even though the field is
  // skipped when deserializing.
  Built defaulted("struct S { #[tamro(skip_deserializing)] x: u8 }", FieldDefault::type_default());
  EXPECT_TRUE(defaulted.only().default_kind().is_absent());
}

TEST(FieldAttrs, references_to_str_and_bytes_borrow_without_an_attribute) {
  // Only `a`, `b` and `c` borrow by themselves. A `Cow`, a reference to `String` and a mutable
  // slice reference do not, even though each names a lifetime.
  Built built(
      "struct S<'a> { a: &'a str, b: Option<&'a [u8]>, c: &'static str, d: Cow<'a, str>, "
      "e: &'a String, f: Option<&'x mut [u8]> }");
  ASSERT_TRUE(built.messages.empty());
  EXPECT_EQ(lifetimes(built.attrs[0]), "'a");
  EXPECT_EQ(lifetimes(built.attrs[1]), "'a");
  EXPECT_EQ(lifetimes(built.attrs[2]), "'static");
  EXPECT_EQ(lifetimes(built.attrs[3]), "");
  EXPECT_EQ(path_text(built.attrs[3].deserialize_with_path()), "none");
  EXPECT_EQ(lifetimes(built.attrs[4]), "");
  EXPECT_EQ(lifetimes(built.attrs[5]), "");
}

TEST(FieldAttrs, borrowed_cow_gets_the_borrowing_function) {
  // The generated function is a fallback: `deserialize_with` on `c` and `with` on `d` take
  // precedence. `e` shows that borrowing and the function are separate, as `Cow<'a, String>`
  // records `'a` but gets no function.
  Built built(
      "struct S<'a> { #[tamro(borrow)] a: Cow<'a, str>, #[tamro(borrow)] b: Cow<'a, [u8]>, "
      "#[tamro(borrow, deserialize_with = \"mine\")] c: Cow<'a, str>, "
      "#[tamro(borrow = \"'a\", with = \"m\")] d: std::borrow::Cow<'a, [u8]>, "
      "#[tamro(borrow)] e: Cow<'a, String> }");
  ASSERT_TRUE(built.messages.empty());
  EXPECT_EQ(lifetimes(built.attrs[0]), "'a");
  EXPECT_EQ(path_text(built.attrs[0].deserialize_with_path()),
            "_tamro::__private229::de::borrow_cow_str");
  EXPECT_EQ(path_text(built.attrs[1].deserialize_with_path()),
            "_tamro::__private229::de::borrow_cow_bytes");
  EXPECT_EQ(path_text(built.attrs[2].deserialize_with_path()), "mine");
  EXPECT_EQ(path_text(built.attrs[3].deserialize_with_path()), "m::deserialize");
  EXPECT_EQ(path_text(built.attrs[3].serialize_with_path()), "m::serialize");
  EXPECT_EQ(path_text(built.attrs[4].deserialize_with_path()), "none");
  EXPECT_EQ(lifetimes(built.attrs[4]), "'a");
  const syntax::ExpressionPath* generated = built.attrs[0].deserialize_with_path();
  // The path starts at the plain name `_tamro`, so it resolves through whatever that name means in
  // scope and not from a crate root.
  EXPECT_FALSE(generated->path.leading_colon.has_value());
  for (const auto& segment : generated->path.segments) {
    EXPECT_TRUE(segment.ident.span().is_call_site());
  }
}

TEST(FieldAttrs, listed_lifetimes_are_stored_as_listed_even_when_reported) {
  // The type has only `'a`, so `'b` is reported, but the record still holds `'b`. A bare `borrow`
  // on a type without lifetimes leaves the set empty.
  Built built("struct S { #[tamro(borrow = \"'b\")] x: &'a str }");
  EXPECT_EQ(lifetimes(built.only()), "'b");
  Built none("struct S { #[tamro(borrow)] x: u32 }");
  EXPECT_EQ(lifetimes(none.only()), "");
}

TEST(FieldAttrs, newtype_variant_borrow_applies_to_its_field) {
  Built bare("enum E { #[tamro(borrow)] V(Cow<'a, str>) }");
  ASSERT_TRUE(bare.messages.empty());
  EXPECT_EQ(lifetimes(bare.only()), "'a");
  EXPECT_EQ(path_text(bare.only().deserialize_with_path()),
            "_tamro::__private229::de::borrow_cow_str");

  // The variant's list is taken first, so the field's own `borrow` is the duplicate and `'a`
  // stays, although `'b` also occurs in the type.
  Built listed("enum E { #[tamro(borrow = \"'a\")] V(#[tamro(borrow = \"'b\")] &'a &'b str) }");
  EXPECT_EQ(joined(listed.messages), joined({"duplicate tamro attribute `borrow` @ borrow#2"}));
  EXPECT_EQ(lifetimes(listed.only()), "'a");
}

TEST(FieldAttrs, names_of_unnamed_and_raw_fields) {
  // A positional name has no token in the source, hence the call-site span. A raw identifier loses
  // its `r#` prefix but keeps a source span.
  Built tuple("struct S(u8, u8);");
  EXPECT_EQ(tuple.attrs[0].naming().name_when_serializing().text, "0");
  EXPECT_EQ(tuple.attrs[1].naming().name_when_serializing().text, "1");
  EXPECT_TRUE(tuple.attrs[1].naming().name_when_serializing().span.is_call_site());
  Built raw("struct S { r#type: u8 }");
  EXPECT_EQ(raw.only().naming().name_when_serializing().text, "type");
  EXPECT_FALSE(raw.only().naming().name_when_serializing().span.is_call_site());
}

TEST(FieldAttrs, rename_and_alias_fill_the_naming) {
  Built built(
      "struct S { #[tamro(rename(serialize = \"s\", deserialize = \"d1\"), "
      "alias = \"b\", rename(deserialize = \"d2\"))] foo: u8 }");
  ASSERT_TRUE(built.messages.empty());
  FieldAttrs attrs = built.only();
  // Explicit names must survive the rules; otherwise the names would come out as `S` and `D1`.
  attrs.apply_rename_rules(RenamingRule::UpperCase, RenamingRule::UpperCase);
  EXPECT_EQ(attrs.naming().name_when_serializing().text, "s");
  EXPECT_EQ(attrs.naming().name_when_deserializing().text, "d1");
  // The first deserialize name, `d1`, becomes the main one, and the later `d2` only adds an alias
  // without counting as a duplicate. The aliases come out sorted, not in source order, where `d1`
  // precedes `b`.
  std::string aliases;
  for (const SpannedName& n : attrs.alias_names()) aliases += n.text + " ";
  EXPECT_EQ(aliases, "b d1 d2 ");
}

TEST(FieldAttrs, remaining_keys_are_stored) {
  Built built(
      "struct S<T> { #[tamro(skip_serializing_if = \"Vec::is_empty\", "
      "serialize_with = \"ser\", deserialize_with = \"de\", bound = \"T: X\", "
      "getter = \"S::get\", flatten)] x: T, y: T }");
  ASSERT_TRUE(built.messages.empty());
  const FieldAttrs& x = built.attrs[0];
  EXPECT_EQ(path_text(x.skip_serializing_if_path()), "Vec::is_empty");
  EXPECT_EQ(path_text(x.serialize_with_path()), "ser");
  EXPECT_EQ(path_text(x.deserialize_with_path()), "de");
  // A single `bound = "T: X"` fills both sides, so neither list may be null.
  ASSERT_NE(x.ser_bound_list(), nullptr);
  ASSERT_NE(x.de_bound_list(), nullptr);
  EXPECT_EQ(path_text(x.getter_path()), "S::get");
  EXPECT_TRUE(x.is_flattened());
  EXPECT_FALSE(x.is_transparent());
  const FieldAttrs& y = built.attrs[1];
  EXPECT_EQ(y.skip_serializing_if_path(), nullptr);
  EXPECT_EQ(y.ser_bound_list(), nullptr);
  EXPECT_FALSE(y.is_flattened());
  // The flag is set on a copy because `y` is a const reference into `built`.
  FieldAttrs marked = y;
  marked.flag_as_transparent();
  EXPECT_TRUE(marked.is_transparent());
}

}  // namespace
