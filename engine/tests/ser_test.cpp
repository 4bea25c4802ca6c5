/*
 * Checks, for a table of small item declarations, which source token each generated token of the
 * Serialize derive points at, since that decides where the compiler reports an error in the
 * expansion. Each source is lexed and its tokens numbered, the derive runs on them, and a run of
 * its output is located by text and compared span by span with the source tokens named in the
 * case. Generated tokens that stand for nothing the user wrote are expected at the call site. The
 * cases share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lib.hpp"
#include "span_fixture.hpp"

namespace tamro::ser {
namespace {

using testing::SpanCase;

// Spans are compared by number. In `struct S { #[tamro(rename = "x")] b: u8 }` the tokens count
// from `struct` as 1, a group's opening delimiter taking a number before its contents, so `"x"` is
// 10 and `b` is 11. The renamed key must therefore carry 10, and the two tokens before it the call
// site.
TEST(SerializeSpans, tokens_point_at_the_user_source_they_stand_for) {
  // Run and spans are split at blanks and must have equally many words, so a string literal in
  // them cannot contain a blank, and a run broken over two lines needs one at the break. A span
  // word means the first source token with that text, and the run is matched at its first
  // occurrence in the output, so both must be unambiguous in a new case.
  const std::vector<SpanCase> cases = {
      {"a with-call passes its values through names at the path, so that a value of the wrong "
       "type is reported there",
       "struct S { #[tamro(serialize_with = \"f\")] a: u8 }",
       "f ( match ( self . values . 0 , { ( __arg , = > __arg , __s",
       "\"f\" \"f\" - - - - - - - - - \"f\" \"f\" \"f\" - - \"f\" \"f\" -"},
      {"a skip test passes the field through a name at the path",
       "struct S { #[tamro(skip_serializing_if = \"f\")] a: u8 }",
       "f ( match ( & self . a , { ( __arg , = > __arg",
       "\"f\" \"f\" - - - - - a - - \"f\" \"f\" \"f\" - - \"f\""},
      {"a field method path is at the field's first token, the key at the name",
       "struct S { pub b: u8 }",
       "_tamro : : ser : : SerializeStruct : : serialize_field ( & mut __tamro_state , \"b\"",
       "pub pub pub pub pub pub pub pub pub pub - - - - - b"},
      {"a renamed key is at the rename's literal", "struct S { #[tamro(rename = \"x\")] b: u8 }",
       "__tamro_state , \"x\"", "- - \"x\""},
      {"an internally tagged newtype call is at the field, the private module at the call site",
       "#[tamro(tag = \"t\")] enum E { A(u8) }",
       "_tamro : : __private229 : : ser : : serialize_tagged_newtype (",
       "u8 u8 u8 - u8 u8 u8 u8 u8 u8 -"},
      {"a newtype struct's serializer call is at the field", "struct N(u16);",
       "_tamro : : Serializer : : serialize_newtype_struct (", "u16 u16 u16 u16 u16 u16 u16 -"},
      {"a skip method path is at the field's first token, an attribute's `#` included",
       "struct S { #[tamro(skip_serializing_if = \"f\")] b: u8 }",
       "_tamro : : ser : : SerializeStruct : : skip_field ( & mut __tamro_state , \"b\"",
       "# # # # # # # # # # - - - - - b"},
      {"a flattened field's serialize call is at the field, its value at the call site",
       "struct S { pub a: u8, #[tamro(flatten)] m: M }",
       "_tamro : : Serialize : : serialize ( & & self . m", "# # # # # # # - - - - - m"},
      {"an element method path is at its own field, its index at the call site",
       "struct T(u8, pub u16);",
       "_tamro : : ser : : SerializeTupleStruct : : serialize_field ( & mut __tamro_state , & "
       "self . 1",
       "pub pub pub pub pub pub pub pub pub pub - - - - - - - - -"},
      {"an externally tagged newtype call is at the field", "enum E { A(u16) }",
       "_tamro : : Serializer : : serialize_newtype_variant ( __serializer",
       "u16 u16 u16 u16 u16 u16 u16 - -"},
      {"an untagged newtype call is at the field", "#[tamro(untagged)] enum E { A(u16) }",
       "_tamro : : Serialize : : serialize ( __field0 , __serializer",
       "u16 u16 u16 u16 u16 u16 u16 - - - -"},
      {"an adjacently tagged newtype's content entry is at the field",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { A(u16) }",
       "_tamro : : ser : : SerializeStruct : : serialize_field ( & mut __struct , \"c\" , "
       "__field0",
       "u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 - - - - - - - -"},
      {"a transparent struct's serialize call is at its field",
       "#[tamro(transparent)] struct W { pub v: u16 }",
       "_tamro : : Serialize : : serialize ( & self . v , __serializer",
       "pub pub pub pub pub pub pub - - - - v - -"},
      {"a variant pattern and its names are at the source, its index at the call site",
       "enum E { #[tamro(rename = \"x\")] A }",
       "E : : A = > _tamro : : Serializer : : serialize_unit_variant ( __serializer , \"E\" , "
       "0u32 , \"x\" ,",
       "E - - A - - - - - - - - - - - - E - - - \"x\" -"},
      {"the implemented type is the item's identifier, the trait at the call site",
       "struct S { a: u8 }", "_tamro : : Serialize for S {", "- - - - - S -"},
      {"an internal tag entry is at the call site, the struct's name at the name",
       "#[tamro(tag = \"type\")] struct S {}",
       "serialize_field ( & mut __tamro_state , \"type\" , \"S\"", "- - - - - - - - S"},
  };
  // Inside `tamro::ser` the name `testing` finds `tamro::testing` before GoogleTest's global
  // namespace. A fatal assertion in the helper returns from the helper alone, so the remaining
  // cases still run.
  for (const SpanCase& c : cases) testing::expect_run_spans(c, derive_serialize);
}

}  // namespace
}  // namespace tamro::ser
