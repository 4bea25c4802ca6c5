/*
 * Runs Rust item source through BuiltModel and compares the resulting container model with tables
 * of expected shapes, members, names, spans and error texts. The helpers at the top turn shapes,
 * members and namings into strings, so that whole vectors can be compared at once and a mismatch
 * prints readable text. The tests look at the model only after asserting that it exists, because a
 * union yields none, and at a struct or enum body only after the matching accessor returned a
 * value. The model points into the parsed item held by BuiltModel, so `built` has to stay alive
 * while the model is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internals/ast.hpp"
#include "model_fixture.hpp"

namespace tamro::internals {
namespace {

using tamro::testing::BuiltModel;
using DK = DeriveKind;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// Shape grows. The final return is reached only by a value outside the four cases.
const char* shape_name(Shape shape) {
  switch (shape) {
    case Shape::Struct: return "struct";
    case Shape::Tuple: return "tuple";
    case Shape::Newtype: return "newtype";
    case Shape::Unit: return "unit";
  }
  return "?";
}

// A named member keeps its text as the identifier stores it, so a raw identifier stays `r#type`; a
// positional member becomes its decimal index, such as "0".
std::string member_text(const FieldMember& member) {
  return member.is_named() ? member.identifier().text().str() : std::to_string(member.index());
}

// The member list is empty for `S;`, `S()` and `S {}` alike, so only the shape tells those three
// apart.
struct StructShapeCase {
  std::string source;
  Shape shape;
  std::vector<std::string> members;
};

TEST(ContainerModel, struct_shapes_and_members) {
  // In parentheses the field count decides: exactly one field is a newtype, while none, two or
  // three make a tuple. The trailing comma in the third tuple adds no member, and braces give
  // Struct even when empty.
  const std::vector<StructShapeCase> cases = {
      {"struct S;", Shape::Unit, {}},
      {"struct S();", Shape::Tuple, {}},
      {"struct S(u8);", Shape::Newtype, {"0"}},
      {"struct S(u8, u8);", Shape::Tuple, {"0", "1"}},
      {"struct S(u8, u8, u8,);", Shape::Tuple, {"0", "1", "2"}},
      {"struct S {}", Shape::Struct, {}},
      {"struct S { a: u8, r#type: u8 }", Shape::Struct, {"a", "r#type"}},
  };
  for (const StructShapeCase& c : cases) {
    BuiltModel built(c.source, DK::Serialize);
    ASSERT_TRUE(built.model()) << c.source;
    // GoogleTest evaluates the streamed operands only when the check fails, so messages()[0] is
    // read only when there is a message.
    EXPECT_TRUE(built.messages().empty()) << c.source << ": " << built.messages()[0];
    const ContainerBody::Struct* body = built.model()->body.as_struct();
    ASSERT_NE(body, nullptr) << c.source;
    // The shapes are compared through their names so that a failure prints words instead of raw
    // enum values.
    EXPECT_STREQ(shape_name(body->shape), shape_name(c.shape)) << c.source;
    std::vector<std::string> members;
    for (const Field& f : body->fields) members.push_back(member_text(f.member));
    EXPECT_EQ(members, c.members) << c.source;
  }
}

// Numbering restarts in each variant: A yields 0 and 1, and C starts at 0 again. F() has no fields
// but is still a tuple, unlike the unit variant D.
TEST(ContainerModel, positional_members_count_within_their_own_list_at_the_call_site) {
  BuiltModel built("enum E { A(u8, u8), B { x: u8 }, C(u8), D, F() }", DK::Serialize);
  ASSERT_TRUE(built.model());
  const ContainerBody::Enum* body = built.model()->body.as_enum();
  ASSERT_NE(body, nullptr);
  std::vector<std::string> got;
  for (const Variant& v : body->variants) {
    std::string line = v.identifier.text().str() + ":" + shape_name(v.shape);
    for (const Field& f : v.fields) {
      line += " " + member_text(f.member);
      if (!f.member.is_named()) {
        // A positional member has no identifier token in the source whose span it could take, so
        // its index carries the call site.
        EXPECT_TRUE(f.member.span().is_call_site());
      }
    }
    got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"A:tuple 0 1", "B:struct x", "C:newtype 0", "D:unit",
                                           "F:tuple"}));
  // Named members keep the identifier's own span.
  const Field& x = body->variants[1].fields[0];
  EXPECT_EQ(x.member.span(), x.source_field->ident->span());
  EXPECT_FALSE(x.member.span().is_call_site());
}

TEST(ContainerModel, refers_into_the_item_and_copies_the_identifier) {
  BuiltModel built("struct Pair<T> { a: T, b: Vec<Self> }", DK::Deserialize);
  ASSERT_TRUE(built.model());
  const Container& c = *built.model();
  // Addresses are compared here, not contents: the model has to refer to the very item that
  // BuiltModel owns. The identifier below is checked by text and span instead, because it is a
  // copy.
  EXPECT_EQ(c.source_item, &built.item());
  EXPECT_EQ(c.generics, &built.item().generics);
  EXPECT_EQ(c.identifier.text(), "Pair");
  EXPECT_EQ(c.identifier.span(), built.item().ident.span());
  const ContainerBody::Struct* body = c.body.as_struct();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->fields[1].type, &built.item().struct_body()->fields.fields[1].type);
  // The model is built after the self type was rewritten.
  EXPECT_EQ(tamro::testing::compact(syntax::to_tokens(*body->fields[1].type)), "Vec<Pair<T>>");
}

// An enum without variants is a valid model with an empty list, which must stay distinct from
// having no model at all.
TEST(ContainerModel, empty_enum_builds_without_reports) {
  BuiltModel built("enum E {}", DK::Deserialize);
  ASSERT_TRUE(built.model());
  EXPECT_TRUE(built.messages().empty());
  ASSERT_NE(built.model()->body.as_enum(), nullptr);
  EXPECT_TRUE(built.model()->body.as_enum()->variants.empty());
}

// The bad attribute does not stop the build before the union check, so both errors arrive in one
// run. Their order matters to the span checks below, which take index 1 to be the union message.
TEST(ContainerModel, union_gives_no_model_and_reports_after_its_attribute_errors) {
  BuiltModel built("#[tamro(nope)] union U { a: u8 }", DK::Serialize);
  EXPECT_FALSE(built.model());
  EXPECT_EQ(built.messages(),
            (std::vector<std::string>{"unknown tamro container attribute `nope`",
                                      "Tamro does not support derive for unions"}));
  // The union message spans the whole item: from `#` to the closing brace.
  ASSERT_EQ(built.spans().size(), 2u);
  EXPECT_EQ(built.spans()[1].first, built.item().attrs[0].pound.span());
  EXPECT_EQ(built.spans()[1].second, built.item().union_body()->fields.delimiter.span);
}

struct UntaggedCase {
  std::string source;
  std::vector<std::string> reported;  // identifiers reported, in order
};

// An untagged variant is reported when any tagged variant follows it. In `A, B untagged, C, D
// untagged` the tagged C comes after B, so B is reported, while D has nothing behind it and
// passes.
TEST(ContainerModel, untagged_variants_must_come_last) {
  const std::vector<UntaggedCase> cases = {
      {"enum E { #[tamro(untagged)] A, B, #[tamro(untagged)] C }", {"A"}},
      {"enum E { #[tamro(untagged)] A, #[tamro(untagged)] B, C }", {"A", "B"}},
      {"enum E { #[tamro(untagged)] A, #[tamro(untagged)] B }", {}},
      {"enum E { A, B, #[tamro(untagged)] C }", {}},
      {"enum E { A, #[tamro(untagged)] B, C, #[tamro(untagged)] D }", {"B"}},
  };
  for (const UntaggedCase& c : cases) {
    BuiltModel built(c.source, DK::Deserialize);
    // Misplaced variants are reported but do not suppress the model, so it can be searched for
    // their identifiers below.
    ASSERT_TRUE(built.model()) << c.source;
    std::vector<std::string> reported;
    for (std::size_t i = 0; i < built.messages().size(); ++i) {
      EXPECT_EQ(built.messages()[i],
                "all variants with the #[tamro(untagged)] attribute must be placed at the end of "
                "the enum")
          << c.source;
      // The span is the variant's identifier alone.
      for (const Variant& v : built.model()->body.as_enum()->variants) {
        // The fixture gives each token its own span, so an equal start span identifies one
        // variant. A span that fits no variant adds no entry, and the comparison after the loop
        // then fails.
        if (v.identifier.span() == built.spans()[i].first) {
          EXPECT_EQ(built.spans()[i].second, v.identifier.span());
          reported.push_back(v.identifier.text().str());
        }
      }
    }
    EXPECT_EQ(reported, c.reported) << c.source;
  }
}

struct NamingCase {
  std::string source;
  // "name: serialized/deserialized {aliases}" for each variant and field, in order
  std::vector<std::string> names;
};

// Produces, for example, "bar: BAR/bar {a,b,bar}": the serialized name, the deserialized name,
// then the aliases in the order in which the set iterates.
std::string describe_naming(const std::string& label, const Naming& naming) {
  std::string out = label + ": " + naming.name_when_serializing().text + "/" +
                    naming.name_when_deserializing().text + " {";
  bool first = true;
  for (const SpannedName& alias : naming.alias_set()) {
    if (!first) out += ",";
    first = false;
    out += alias.text;
  }
  return out + "}";
}

// A variant's own line comes before those of its fields, and the fields are labelled
// "Variant.field", so equal field names in different variants stay distinguishable.
std::vector<std::string> all_names(const Container& c) {
  std::vector<std::string> out;
  if (const ContainerBody::Struct* s = c.body.as_struct()) {
    for (const Field& f : s->fields) {
      out.push_back(describe_naming(member_text(f.member), f.attributes.naming()));
    }
  } else if (const ContainerBody::Enum* e = c.body.as_enum()) {
    for (const Variant& v : e->variants) {
      out.push_back(describe_naming(v.identifier.text().str(), v.attributes.naming()));
      for (const Field& f : v.fields) {
        out.push_back(describe_naming(v.identifier.text().str() + "." + member_text(f.member),
                                      f.attributes.naming()));
      }
    }
  }
  return out;
}

// The aliases always contain the deserialized name and not the serialized one: with only serialize
// set to UPPERCASE, `bar` gives BAR/bar and the set {a,b,bar}. An explicit rename such as `x` is
// exempt from the container's rule. The raw prefix stays in the label but is dropped from the
// name, so `r#type` is written as `type`. In `FooÉtat` the capital É starts a new word but is not
// lowercased, giving `foo_État`.
TEST(ContainerModel, names_after_the_rename_pass) {
  const std::vector<NamingCase> cases = {
      {"#[tamro(rename_all = \"camelCase\")] struct S { very_tasty: u8, #[tamro(rename = \"x\")] "
       "other_one: u8, r#type: u8 }",
       {"very_tasty: veryTasty/veryTasty {veryTasty}", "other_one: x/x {x}",
        "r#type: type/type {type}"}},
      {"#[tamro(rename_all(serialize = \"UPPERCASE\"))] struct S { foo: u8, "
       "#[tamro(alias = \"b\", alias = \"a\")] bar: u8 }",
       {"foo: FOO/foo {foo}", "bar: BAR/bar {a,b,bar}"}},
      {"#[tamro(rename_all = \"snake_case\")] enum E { XmlNode { inner_value: u8 }, FooÉtat }",
       {"XmlNode: xml_node/xml_node {xml_node}",
        "XmlNode.inner_value: inner_value/inner_value "
        "{inner_value}",
        "FooÉtat: foo_État/foo_État {foo_État}"}},
      // The variant's own rule decides its fields; the container's rename_all_fields fills
      // the sides a variant left unset.
      {"#[tamro(rename_all_fields = \"UPPERCASE\")] enum E { #[tamro(rename_all = "
       "\"camelCase\")] A { a_b: u8 }, B { a_b: u8 }, #[tamro(rename_all(deserialize = "
       "\"kebab-case\"))] C { a_b: u8 } }",
       {"A: A/A {A}", "A.a_b: aB/aB {aB}", "B: B/B {B}", "B.a_b: A_B/A_B {A_B}", "C: C/C {C}",
        "C.a_b: A_B/a-b {a-b}"}},
      // A struct never reads rename_all_fields (it is rejected), only rename_all.
      {"#[tamro(rename_all = \"kebab-case\")] struct S(u8, u8);", {"0: 0/0 {0}", "1: 1/1 {1}"}},
      {"enum E { #[tamro(rename(deserialize = \"d1\"), rename(deserialize = \"d2\"))] V }",
       {"V: V/d1 {d1,d2}"}},
  };
  for (const NamingCase& c : cases) {
    BuiltModel built(c.source, DK::Deserialize);
    ASSERT_TRUE(built.model()) << c.source;
    EXPECT_TRUE(built.messages().empty()) << c.source << ": " << built.messages()[0];
    EXPECT_EQ(all_names(*built.model()), c.names) << c.source;
  }
}

// Variant B has no fields and contributes nothing, so the walk goes straight from A's u16 to C's
// u32.
TEST(ContainerModel, every_field_walks_variants_in_order) {
  BuiltModel built("enum E { A(u8, u16), B, C { x: u32, y: u64 } }", DK::Serialize);
  ASSERT_TRUE(built.model());
  std::vector<std::string> types;
  for (const Field* f : built.model()->body.every_field()) {
    types.push_back(tamro::testing::compact(syntax::to_tokens(*f->type)));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"u8", "u16", "u32", "u64"}));
  EXPECT_FALSE(built.model()->body.any_getter());
}

// Only the second field has a getter, so a check that looked at the first field alone would fail
// here.
TEST(ContainerModel, any_getter_sees_a_getter_on_any_field) {
  BuiltModel built(
      "#[tamro(remote = \"Other\")] struct S { a: u8, #[tamro(getter = \"Other::b\")] b: u8 }",
      DK::Serialize);
  ASSERT_TRUE(built.model());
  EXPECT_TRUE(built.messages().empty()) << built.messages()[0];
  EXPECT_TRUE(built.model()->body.any_getter());
}

// Skipping the only field of a newtype turns the variant into a unit on the skipped side alone: A
// is Unit when serializing and Newtype when deserializing. C keeps its Tuple shape on both sides
// although its first field is skipped, because it has two fields.
TEST(ContainerModel, skipped_newtype_field_makes_a_unit_variant_on_that_side) {
  BuiltModel built(
      "enum E { A(#[tamro(skip_serializing)] u8), B(#[tamro(skip_deserializing)] u8), "
      "C(#[tamro(skip)] u8, u8), D(u8) }",
      DK::Serialize);
  ASSERT_TRUE(built.model());
  const auto& v = built.model()->body.as_enum()->variants;
  // The pairs hold the serialize shape first and the deserialize shape second. They are matched to
  // the variants by index, so a variant added to the source needs a row here too.
  const std::vector<std::pair<Shape, Shape>> expected = {{Shape::Unit, Shape::Newtype},
                                                         {Shape::Newtype, Shape::Unit},
                                                         {Shape::Tuple, Shape::Tuple},
                                                         {Shape::Newtype, Shape::Newtype}};
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_STREQ(shape_name(shape_for_serialize(v[i])), shape_name(expected[i].first))
        << v[i].identifier.text();
    EXPECT_STREQ(shape_name(shape_for_deserialize(v[i])), shape_name(expected[i].second))
        << v[i].identifier.text();
  }
}

// The derive kind belongs to the case because skip attributes can apply to one side only, which
// changes the set of candidate fields.
struct TransparentCase {
  std::string source;
  DeriveKind kind;
  std::vector<bool> marked;  // per field
};

// PhantomData fields, bare or with a full path, and fields skipped for the derived side are not
// candidates, and a field is marked only when one candidate is left. With skip_serializing on `v`
// and a Deserialize derive, both `v` and `w` remain, so neither is marked; with skip_deserializing
// only `w` remains. The last row lacks the attribute, so its single field stays unmarked.
TEST(ContainerModel, transparency_check_marks_the_one_forwarded_field) {
  const std::vector<TransparentCase> cases = {
      {"#[tamro(transparent)] struct S { p: PhantomData<u8>, v: u8 }",
       DK::Serialize,
       {false, true}},
      {"#[tamro(transparent)] struct S(std::marker::PhantomData<u8>, u8);",
       DK::Deserialize,
       {false, true}},
      {"#[tamro(transparent)] struct S { #[tamro(default)] v: u8, #[tamro(skip)] w: u8 }",
       DK::Serialize,
       {true, false}},
      {"#[tamro(transparent)] struct S { #[tamro(skip_serializing)] v: u8, w: u8 }",
       DK::Deserialize,
       {false, false}},  // two candidates when deserializing: nothing marked
      {"#[tamro(transparent)] struct S { #[tamro(skip_deserializing)] v: u8, w: u8 }",
       DK::Deserialize,
       {false, true}},
      {"struct S { v: u8 }", DK::Serialize, {false}},
  };
  for (const TransparentCase& c : cases) {
    BuiltModel built(c.source, c.kind);
    ASSERT_TRUE(built.model()) << c.source;
    std::vector<bool> marked;
    for (const Field* f : built.model()->body.every_field()) {
      marked.push_back(f->attributes.is_transparent());
    }
    EXPECT_EQ(marked, c.marked) << c.source;
  }
}

}  // namespace
}  // namespace tamro::internals
