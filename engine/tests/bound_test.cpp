/*
 * Checks the helpers that prepare generics and type paths for generated impls: inferring and
 * appending where predicates, adding a lifetime, stripping defaults and spelling the container's
 * path. The tests build a container model from a line of Rust source and pass it, usually with its
 * generics, to the helpers. The append helpers return generics that can be fed to the next one, so
 * call order decides predicate order. Printed results are compared in compacted form, so `where T:
 * B` is expected as "whereT:B".
 */
#include "gen/bound.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "model_fixture.hpp"
#include "syntax/generics.hpp"

namespace tamro::gen {
namespace {

using internals::DeriveKind;
using internals::FieldAttrs;
using internals::VariantAttrs;
using testing::BuiltModel;
using testing::compact;

// The field filter handed to bound_used_type_params: parameters used only by rejected fields get
// no bound. The variant is null for struct fields; for enum fields, a skipped variant rules out
// all its fields.
bool wants_serialize(const FieldAttrs& field, const VariantAttrs* variant) {
  if (field.skips_serializing()) return false;
  return variant == nullptr || !variant->skips_serializing();
}

// A where clause without predicates prints as an empty string, so this text cannot show whether a
// clause exists. Tests that care check where_clause directly.
std::string where_of(const syntax::GenericParams& generics) {
  return compact(syntax::to_tokens(syntax::split_generics(generics).where_clause));
}

std::string impl_params_of(const syntax::GenericParams& generics) {
  return compact(syntax::to_tokens(syntax::split_generics(generics).impl_params));
}

struct BoundCase {
  const char* behaviour;
  const char* source;
  // Expected clause in compacted form, empty when no predicate is added.
  const char* where;
};

TEST(BoundUsedTypeParams, infers_the_parameters_field_types_use) {
  // Parameters come in declaration order, whatever the field order: `x: B::Item, y: B, z: A` on
  // `S<A, B>` gives A, then B, then B::Item. A parameter is bounded once however often it is used,
  // while associated paths are listed per field, so two `T::Value` fields give two equal
  // predicates.
  const std::vector<BoundCase> cases = {
      {"phantom data needs no bound", "struct S<T, U> { a: T, b: PhantomData<U> }", "whereT:B"},
      {"a parameter is bounded once", "struct S<T> { a: T, b: Option<T> }", "whereT:B"},
      {"associated paths repeat and replace the parameter",
       "struct S<T> { a: T::Value, b: T::Value }", "whereT::Value:B,T::Value:B"},
      {"an associated path inside arguments counts for nothing", "struct S<T> { a: Vec<T::Value> }",
       ""},
      {"lifetimes never get a predicate", "struct S<'a, T> { a: &'a T }", "whereT:B"},
      {"array lengths are not searched", "struct S<T> { a: [u8; 4] }", ""},
      {"a leading colon hides the parameter", "struct S<T> { a: ::T }", ""},
      {"a longer path hides the parameter", "struct S<T> { a: other::T }", ""},
      {"a skipped field is filtered out", "struct S<T> { #[tamro(skip_serializing)] a: T }", ""},
      {"declaration order, then associated paths", "struct S<A, B> { x: B::Item, y: B, z: A }",
       "whereA:B,B:B,B::Item:B"},
      {"fn, tuple, trait object and qualifier positions",
       "struct S<A, B, C, D> { f: fn(A) -> B, t: (C,), d: Box<dyn Fn(D)> }",
       "whereA:B,B:B,C:B,D:B"},
      {"the qualifier of a qualified path", "struct S<T> { a: <T as Tr>::Value }", "whereT:B"},
      {"associated type bindings", "struct S<T> { a: Box<dyn Iterator<Item = T>> }", "whereT:B"},
      {"enum fields of skipped variants are filtered out",
       "enum E<T, U> { A(T), #[tamro(skip_serializing)] B(U) }", "whereT:B"},
      {"a where clause already there is extended", "struct S<T> where T: Clone { a: T }",
       "whereT:Clone,T:B"},
  };
  // The bound is itself named B, so in rows that declare a parameter B, the predicate "B:B" has
  // the parameter on the left and the bound on the right.
  const syntax::SyntaxPath bound = parse_bound_path("B");
  for (const BoundCase& c : cases) {
    BuiltModel built(c.source, DeriveKind::Serialize);
    ASSERT_TRUE(built.model()) << c.behaviour;
    const internals::Container& container = *built.model();
    // The container's own generics are the starting point, which is why an existing `T: Clone`
    // stays in front of the inferred predicate.
    EXPECT_EQ(
        where_of(bound_used_type_params(container, *container.generics, wants_serialize, bound)),
        c.where)
        << c.behaviour;
  }
}

TEST(BoundChain, field_variant_and_container_predicates_in_chain_order) {
  BuiltModel built(
      "enum E<T> { #[tamro(bound(serialize = \"T: V\"))] A(#[tamro(bound = \"T: F\")] T) }",
      DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  const internals::Container& c = *built.model();
  // Each step takes the previous result and appends to it. Field predicates go in before variant
  // ones, giving `T: F` and then `T: V`; swapping the calls would swap the predicates.
  syntax::GenericParams g = strip_param_defaults(*c.generics);
  // The member pointer selects which bound list is read from each field. The plain `bound = "T:
  // F"` form fills the serialize list as well.
  g = append_field_bound_predicates(c, g, &FieldAttrs::ser_bound_list);
  g = append_variant_bound_predicates(c, g, &VariantAttrs::ser_bound_list);
  EXPECT_EQ(where_of(g), "whereT:F,T:V");
}

TEST(BoundChain, container_predicates_follow_and_an_empty_list_still_makes_a_clause) {
  BuiltModel built("#[tamro(bound = \"T: C\")] struct S<T> { a: T }", DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  const internals::Container& c = *built.model();
  // The list can be dereferenced because the source sets a container bound.
  const syntax::GenericParams g =
      append_where_predicates(*c.generics, *c.attributes.ser_bound_list());
  EXPECT_EQ(where_of(g), "whereT:C");
  // Appending nothing still creates a clause, which only the has_value check can show, since it
  // prints as an empty string.
  const syntax::GenericParams none = append_where_predicates(*c.generics, {});
  EXPECT_TRUE(none.where_clause.has_value());
  EXPECT_EQ(where_of(none), "");
}

TEST(BoundChain, a_struct_gets_no_where_clause_from_variant_predicates) {
  BuiltModel built("struct S<T> { a: T }", DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  const internals::Container& c = *built.model();
  // A struct has no variants to visit, so the generics keep their missing clause, unlike after
  // appending an empty list.
  const syntax::GenericParams g =
      append_variant_bound_predicates(c, *c.generics, &VariantAttrs::ser_bound_list);
  EXPECT_FALSE(g.where_clause.has_value());
}

TEST(StripParamDefaults, only_type_parameters_lose_their_defaults) {
  BuiltModel built("struct S<T = u8, const N: usize = 3> { a: [T; N] }", DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  // `T` loses `= u8`, while the const parameter keeps `= 3`.
  EXPECT_EQ(compact(syntax::to_tokens(strip_param_defaults(*built.model()->generics))),
            "<T,constN:usize=3>");
}

TEST(AddLifetimeToParams, every_parameter_outlives_the_new_first_lifetime) {
  struct Case {
    const char* source;
    const char* params;
  };
  // The new lifetime is declared first, even when there were no parameters, and is added after
  // existing bounds: `'b: 'c` becomes `'b: 'c + '__a`. Const parameters stay as they are, since
  // Rust gives them no bounds.
  const std::vector<Case> cases = {
      {"struct S<'a, T: Clone, const N: usize> { a: &'a [T; N] }",
       "<'__a,'a:'__a,T:Clone+'__a,constN:usize>"},
      {"struct S<'b: 'c, 'c, T> { a: &'b &'c T }", "<'__a,'b:'c+'__a,'c:'__a,T:'__a>"},
      {"struct S { a: u8 }", "<'__a>"},
  };
  for (const Case& c : cases) {
    BuiltModel built(c.source, DeriveKind::Serialize);
    ASSERT_TRUE(built.model()) << c.source;
    EXPECT_EQ(impl_params_of(add_lifetime_to_params(*built.model()->generics, "'__a")), c.params)
        << c.source;
  }
}

TEST(ContainerPaths, remote_paths_with_and_without_turbofish) {
  struct Case {
    const char* source;
    // Path as written in expressions, where Rust needs `::` before generic arguments.
    const char* value_path;
    // Path as written in type position, without that `::`, even if the remote attribute spelled
    // it: `a::B::<u8>` gives `a::B<u8>`. Parenthesised arguments, as in `F(u8)`, are the same in
    // both.
    const char* type_path;
  };
  const std::vector<Case> cases = {
      {"struct L { a: u8 }", "L", "L"},
      {"#[tamro(remote = \"other::Wrapper<u8>\")] struct L { a: u8 }", "other::Wrapper::<u8>",
       "other::Wrapper<u8>"},
      {"#[tamro(remote = \"Wrapper<>\")] struct L { a: u8 }", "Wrapper::<>", "Wrapper<>"},
      {"#[tamro(remote = \"a::B::<u8>\")] struct L { a: u8 }", "a::B::<u8>", "a::B<u8>"},
      {"#[tamro(remote = \"F(u8)\")] struct L { a: u8 }", "F(u8)", "F(u8)"},
      // An enum's variant paths take no arguments once a lifetime is among them.
      {"#[tamro(remote = \"m::B<'static>\")] struct L { a: &'static str }", "m::B::<'static>",
       "m::B<'static>"},
      {"#[tamro(remote = \"m::B<'static>\")] enum L { V { a: &'static str } }", "m::B",
       "m::B<'static>"},
      {"#[tamro(remote = \"m::B<'static, u8, 2>\")] enum L { V }", "m::B", "m::B<'static,u8,2>"},
      {"#[tamro(remote = \"m::B<u8, 2>\")] enum L { V }", "m::B::<u8,2>", "m::B<u8,2>"},
  };
  for (const Case& c : cases) {
    BuiltModel built(c.source, DeriveKind::Serialize);
    ASSERT_TRUE(built.model()) << c.source;
    EXPECT_EQ(compact(syntax::to_tokens(container_value_path(*built.model()))), c.value_path)
        << c.source;
    EXPECT_EQ(compact(syntax::to_tokens(container_type_path(*built.model()))), c.type_path)
        << c.source;
  }
}

TEST(ContainerPaths, the_forced_turbofish_carries_the_span_of_its_bracket) {
  BuiltModel built("#[tamro(remote = \"W<u8>\")] struct L { a: u8 }", DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  const syntax::SyntaxPath path = container_value_path(*built.model());
  const syntax::AngleBracketedArgs* args = path.segments[0].arguments.angle_bracketed();
  // The lookup gives null for a segment whose arguments are not in angle brackets, so this has to
  // hold before the fields are read.
  ASSERT_NE(args, nullptr);
  ASSERT_TRUE(args->turbofish.has_value());
  EXPECT_EQ(args->turbofish->span(), args->lt.span());
  // Rules out the case where both spans are equal merely because both are the call-site default.
  EXPECT_FALSE(args->lt.span().is_call_site());
}

TEST(BoundContainerType, names_the_container_with_every_parameter) {
  BuiltModel built("struct S<'a, T> { a: &'a T }", DeriveKind::Deserialize);
  ASSERT_TRUE(built.model());
  const internals::Container& c = *built.model();
  // The predicate is on the whole container type, not on its parameters. The leading PRIVATE
  // segment is printed as the path of the private module.
  EXPECT_EQ(where_of(bound_container_type(c, *c.generics, parse_bound_path("PRIVATE::Default"))),
            "whereS<'a,T>:_tamro::__private229::Default");
  BuiltModel plain("struct P { a: u8 }", DeriveKind::Deserialize);
  ASSERT_TRUE(plain.model());
  // Without parameters the brackets remain, as `P<>`, which Rust accepts as a type.
  EXPECT_EQ(compact(syntax::to_tokens(container_type_with_params(*plain.model()))), "P<>");
}

TEST(BoundContainerType, const_parameters_are_not_supported) {
  BuiltModel built("struct S<const N: usize> { a: [u8; N] }", DeriveKind::Deserialize);
  ASSERT_TRUE(built.model());
  const internals::Container& c = *built.model();
  try {
    (void)bound_container_type(c, *c.generics, parse_bound_path("X"));
    // Reached only if the call returns normally. Catching by hand, rather than with EXPECT_THROW,
    // lets the test compare the panic's message too.
    ADD_FAILURE() << "no panic";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message(), "Tamro does not support const generics yet");
  }
}

}  // namespace
}  // namespace tamro::gen
