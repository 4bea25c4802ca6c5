// The Deserialize pieces whose output the enum bodies and the spans of generated paths depend on:
// absent-field values and variant rebuild closures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de/de_target.hpp"
#include "model_fixture.hpp"

namespace tamro::de {
namespace {

using internals::DeriveKind;
using testing::BuiltModel;
using testing::compact;

// Returns a reference into the container, so the model that owns it has to stay alive while the
// field is used. Both branches call front() unchecked, so a source needs at least one field, and
// for an enum that field has to be in its first variant.
const Field& first_field(const Container& container) {
  if (const internals::ContainerBody::Struct* body = container.body.as_struct()) {
    return body->fields.front();
  }
  return container.body.as_enum()->variants.front().fields.front();
}

// One row: a Rust item and the text expected for its first field when the input lacks it. The text
// is compared after compact() has dropped every blank, so `return _tamro::` appears as
// `return_tamro::` and `<__A::Error as _tamro` as `Erroras_tamro`.
struct AbsentCase {
  const char* behaviour;
  const char* source;
  const char* expression;
};

// The rows run from no default to competing defaults. With `#[tamro(default)]` on the struct and
// `default = "f"` on the field, the result is `f()` and not `__default.x`, so the field's
// attribute is consulted before the container's.
TEST(AbsentFieldExpr, takes_the_first_default_that_applies) {
  const std::vector<AbsentCase> cases = {
      {"no default is the missing-field error", "struct S { x: u32 }",
       "_tamro::__private229::de::missing_field(\"x\")?"},
      {"the error names the deserialize name", "struct S { #[tamro(rename = \"y\")] x: u32 }",
       "_tamro::__private229::de::missing_field(\"y\")?"},
      {"a field default", "struct S { #[tamro(default)] x: u32 }",
       "_tamro::__private229::Default::default()"},
      {"a field default path", "struct S { #[tamro(default = \"make\")] x: u32 }", "make()"},
      {"the container default's member", "#[tamro(default)] struct S { x: u32 }", "__default.x"},
      {"a positional member of the container default", "#[tamro(default)] struct S(u8, u32);",
       "__default.0"},
      {"the field's own default wins",
       "#[tamro(default)] struct S { #[tamro(default = \"f\")] x: u8 }", "f()"},
      {"a deserialize-with field returns the error itself",
       "struct S { #[tamro(deserialize_with = \"parse\")] x: u32 }",
       "return_tamro::__private229::Err(<__A::Erroras_tamro::de::Error>::missing_field(\"x\"))"},
  };
  for (const AbsentCase& c : cases) {
    BuiltModel built(c.source, DeriveKind::Deserialize);
    ASSERT_TRUE(built.model() && built.messages().empty()) << c.behaviour;
    const Container& container = *built.model();
    // The container's attributes go in beside the field because a container default is not
    // recorded on the field itself: `struct S { x: u32 }` gives the error call, and the same
    // struct under `#[tamro(default)]` gives `__default.x`.
    CodeFragment fragment = absent_field_expr(first_field(container), container.attributes);
    EXPECT_EQ(fragment.kind(), CodeFragment::Kind::Expression) << c.behaviour;
    EXPECT_EQ(compact(fragment.tokens()), c.expression) << c.behaviour;
  }
}

// The path of the missing-field call points at the field; what the derive adds around it (the
// private module, the call's parentheses and `?`) stays at the call site.
TEST(AbsentFieldExpr, missing_field_path_carries_the_field_span) {
  // The field under test is the second one and starts with `pub`, so its first token differs from
  // its name. Each token has its own span here, which lets the test tell a span taken from `pub`
  // apart from one taken from `x`.
  BuiltModel built("struct S { a: u8, pub x: u32 }", DeriveKind::Deserialize);
  ASSERT_TRUE(built.model());
  const Container& container = *built.model();
  const Field& x = container.body.as_struct()->fields[1];
  const auto* pub = tamro::get_if<syntax::VisPublic>(&x.source_field->vis.kind);
  ASSERT_NE(pub, nullptr);
  const syntax::Span pub_span = pub->pub_token.span();
  const TokenSequence tokens = absent_field_expr(x, container.attributes).tokens();
  std::vector<std::string> at_field;
  std::vector<std::string> at_call_site;
  // Walks the top level only. A group has its text replaced by `()` and its contents are not
  // visited, so the span of the "x" literal inside the call is not checked here.
  for (const syntax::TokenTree& token : tokens) {
    std::string text = token.is_punct() ? std::string(1, token.punct) : token.text.str();
    if (token.is_group()) text = "()";
    (token.span == pub_span ? at_field : at_call_site).push_back(text);
  }
  // Punctuation is one token per character, so each `::` adds two colons. The four colons in a row
  // are the `::` on both sides of `__private229`, which itself lands in the other list.
  EXPECT_EQ(at_field, (std::vector<std::string>{"_tamro", ":", ":", ":", ":", "de", ":", ":",
                                                "missing_field"}));
  EXPECT_EQ(at_call_site, (std::vector<std::string>{"__private229", "()", "?"}));
}

// One row: the first variant of the enum is rebuilt by a closure. With from_wrapper set, the
// argument is untyped and the fields are read through `__wrap.value`; without it, the argument
// carries the tuple type and is read directly.
struct ClosureCase {
  const char* behaviour;
  const char* source;
  bool from_wrapper;
  const char* closure;
};

// The number of fields decides the access: two fields are read as `.0` and `.1` of a tuple, while
// a single field is the value itself, because its type is held bare and has no `.0` to read.
TEST(VariantRebuildClosure, rebuilds_each_variant_shape_from_a_tuple) {
  const std::vector<ClosureCase> cases = {
      {"tuple from a wrapper", "enum E { V(A, B) }", true,
       "|__wrap|E::V(__wrap.value.0,__wrap.value.1)"},
      {"one named field reads the value itself", "enum E { V { a: A } }", true,
       "|__wrap|E::V{a:__wrap.value}"},
      {"named fields", "enum E { V { a: A, b: B } }", true,
       "|__wrap|E::V{a:__wrap.value.0,b:__wrap.value.1}"},
      {"a newtype reads the value itself", "enum E { V(A) }", true, "|__wrap|E::V(__wrap.value)"},
      {"without a wrapper the argument is typed", "enum E { V(A, B) }", false,
       "|__wrap:(A,B)|E::V(__wrap.0,__wrap.1)"},
      {"a unit variant", "enum E { U }", false, "|__wrap:()|E::U"},
      {"a remote enum builds through its value path",
       "#[tamro(remote = \"other::E<u8>\")] enum E { V(u8) }", false,
       "|__wrap:u8|other::E::<u8>::V(__wrap)"},
  };
  for (const ClosureCase& c : cases) {
    BuiltModel built(c.source, DeriveKind::Deserialize);
    ASSERT_TRUE(built.model() && built.messages().empty()) << c.behaviour;
    const Container& container = *built.model();
    // The target supplies the path that the closure builds through. For the remote row it turns
    // `other::E<u8>` into `other::E::<u8>`, the form that Rust requires in an expression.
    const DeTarget target = DeTarget::from_container(container);
    const Variant& variant = container.body.as_enum()->variants.front();
    EXPECT_EQ(compact(variant_rebuild_closure(target, variant, c.from_wrapper)), c.closure)
        << c.behaviour;
  }
}

// The wrapper around the function `f` for the first variant of `source`, compacted.
struct CompactWrapper {
  std::string declaration;
  std::string wrapper_type;
  std::string rebuild_closure;
};

// Reports a source without a clean model as a test failure and returns empty strings, so the
// caller's own checks then fail too instead of reading a missing model. ASSERT_TRUE is no option
// here, since it can only be used in a function returning void.
CompactWrapper first_variant_wrapper(const char* source) {
  BuiltModel built(source, DeriveKind::Deserialize);
  if (!built.model() || !built.messages().empty()) {
    ADD_FAILURE() << "no model of " << source;
    return {};
  }
  const Container& container = *built.model();
  const DeTarget target = DeTarget::from_container(container);
  const Variant& variant = container.body.as_enum()->variants.front();
  const syntax::ExpressionPath path{
      {}, syntax::SyntaxPath::from_ident(syntax::Identifier("f", syntax::Span()))};
  VariantWrapperParts parts = make_variant_deserialize_with_wrapper(target, variant, path);
  // The parts are turned into strings before `built` goes out of scope, so the result holds
  // nothing that refers to the model.
  return {compact(parts.declaration), compact(parts.wrapper_type), compact(parts.rebuild_closure)};
}

// The second field is marked `skip_serializing`, which has no bearing on reading: the tuple type
// has to stay `(A,B)`, or the closure's `__wrap.value.1` would have nothing to read.
TEST(VariantDeserializeWithWrapper, wraps_the_tuple_of_every_field_type) {
  const CompactWrapper wrapper =
      first_variant_wrapper("enum E { V(A, #[tamro(skip_serializing)] B) }");
  EXPECT_NE(wrapper.declaration.find("value:(A,B),"), std::string::npos) << wrapper.declaration;
  EXPECT_NE(wrapper.declaration.find("value:f(__deserializer)?,"), std::string::npos)
      << wrapper.declaration;
  EXPECT_EQ(wrapper.wrapper_type, "__DeserializeWith<'de>");
  EXPECT_EQ(wrapper.rebuild_closure, "|__wrap|E::V(__wrap.value.0,__wrap.value.1)");
}

// `(A)` is the type `A` too, but parenthesised it would warn of unused parentheses.
TEST(VariantDeserializeWithWrapper, holds_a_single_field_type_without_parentheses) {
  const CompactWrapper wrapper = first_variant_wrapper("enum E { V { a: A } }");
  EXPECT_NE(wrapper.declaration.find("value:A,"), std::string::npos) << wrapper.declaration;
  EXPECT_EQ(wrapper.rebuild_closure, "|__wrap|E::V{a:__wrap.value}");
}

}  // namespace
}  // namespace tamro::de
