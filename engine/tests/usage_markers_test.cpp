/*
 * Compares the Rust code made by generate_usage_markers with exact expected text. The generated
 * matches inspect None, so their Some arms never run; they merely mention fields in patterns and
 * construct variants. Each case's source is built into a model, passed on with the packed flag,
 * and the compacted result is compared as one string.
 */
#include "gen/usage_markers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_fixture.hpp"

namespace tamro::gen {
namespace {

using internals::DeriveKind;
using testing::BuiltModel;
using testing::compact;

// The packed flag is handed straight to the generator; no source here carries an attribute for it.
// The expected markers are written without blanks, so "let_=E::A" stands for "let _ = E::A".
struct MarkerCase {
  const char* behaviour;
  const char* source;
  bool packed;
  const char* markers;
};

TEST(UsageMarkers, every_field_is_named_and_every_variant_built) {
  // A packed struct goes through addr_of because Rust rejects references to unaligned packed
  // fields. The enum row also sets the flag but still expects plain patterns. There, unit variant
  // A is left out of the field match yet gets its own building match, and numbering restarts at
  // __v0 for each variant. The comma in "(__v0,)" makes it a one-element tuple.
  const std::vector<MarkerCase> cases = {
      {"unit struct gets nothing", "struct U;", false, ""},
      {"named fields", "struct S { a: u8, r#type: u8 }", false,
       "match_tamro::__private229::None::<&S>{_tamro::__private229::Some(S{a:__v0,r#type:__v1})=>"
       "{}_=>{}}"},
      {"generic struct, tuple fields by position", "struct S<'a, T>(&'a T, T);", false,
       "match_tamro::__private229::None::<&S<'a,T>>{_tamro::__private229::Some(S{0:__v0,1:__v1})"
       "=>{}_=>{}}"},
      {"empty braces", "struct S {}", false,
       "match_tamro::__private229::None::<&S>{_tamro::__private229::Some(S{})=>{}_=>{}}"},
      {"packed fields through addr_of", "struct P(u8, u16);", true,
       "match_tamro::__private229::None::<&P>{_tamro::__private229::Some(__v@P{0:_,1:_})=>{let_="
       "_tamro::__private229::ptr::addr_of!(__v.0);let_=_tamro::__private229::ptr::addr_of!(__v.1)"
       ";}_=>{}}"},
      {"enum: one field statement, then one per variant, placeholders restart",
       "enum E<T> { A, B(T), C { x: u8, y: T } }", true,
       "match_tamro::__private229::None::<&E<T>>{_tamro::__private229::Some(E::B{0:__v0})=>{}"
       "_tamro::__private229::Some(E::C{x:__v0,y:__v1})=>{}_=>{}}"
       "match_tamro::__private229::None{_tamro::__private229::Some(())=>{let_=E::A::<T>;}_=>{}}"
       "match_tamro::__private229::None{_tamro::__private229::Some((__v0,))=>{let_=E::B::<T>(__v0)"
       ";}_=>{}}"
       "match_tamro::__private229::None{_tamro::__private229::Some((__v0,__v1,))=>{let_=E::C::<T>"
       "{x:__v0,y:__v1};}_=>{}}"},
      {"enum of units", "enum E { A }", false,
       "match_tamro::__private229::None::<&E>{_=>{}}match_tamro::__private229::None{_tamro::__"
       "private229::Some(())=>{let_=E::A;}_=>{}}"},
      {"enum without variants", "enum E {}", false, "match_tamro::__private229::None::<&E>{_=>{}}"},
  };
  for (const MarkerCase& c : cases) {
    BuiltModel built(c.source, DeriveKind::Serialize);
    // This must be fatal because the next line dereferences the model; it ends the whole test,
    // whereas a text mismatch lets later cases run.
    ASSERT_TRUE(built.model()) << c.behaviour;
    EXPECT_EQ(compact(generate_usage_markers(*built.model(), c.packed)), c.markers) << c.behaviour;
  }
}

}  // namespace
}  // namespace tamro::gen
