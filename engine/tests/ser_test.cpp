#include <gtest/gtest.h>

#include <vector>

#include "lib.hpp"
#include "span_fixture.hpp"

namespace tamro::ser {
namespace {

using testing::SpanCase;

TEST(SerializeSpans, tokens_point_at_the_user_source_they_stand_for) {
  const std::vector<SpanCase> cases = {
      {"a with-call's parentheses and punctuation are at the path, its values at the call site",
       "struct S { #[tamro(serialize_with = \"f\")] a: u8 }", "f ( self . values . 0 , __s",
       "\"f\" \"f\" - \"f\" \"f\" \"f\" - \"f\" -"},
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
  };
  for (const SpanCase& c : cases) testing::expect_run_spans(c, derive_serialize);
}

}  // namespace
}  // namespace tamro::ser
