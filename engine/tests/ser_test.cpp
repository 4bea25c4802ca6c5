#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib.hpp"
#include "syntax_fixture.hpp"

namespace tamro::ser {
namespace {

using syntax::Span;
using syntax::TokenSequence;

// One token of a sequence walked in order, a group as its opening delimiter (at the group's
// span) before its contents.
struct FlatToken {
  std::string text;
  Span span;
};

void flatten(const TokenSequence& tokens, std::vector<FlatToken>& out) {
  for (const syntax::TokenTree& t : tokens) {
    if (t.is_group()) {
      static const char* const open[] = {"(", "{", "[", ""};
      out.push_back({open[static_cast<int>(t.delimiter)], t.span});
      flatten(t.stream, out);
    } else if (t.is_punct()) {
      out.push_back({std::string(1, t.punct), t.span});
    } else {
      out.push_back({t.text, t.span});
    }
  }
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ') {
      word.push_back(c);
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// The span of the first input token with that text.
Span input_span(const TokenSequence& input, const std::string& text) {
  std::vector<FlatToken> flat;
  flatten(input, flat);
  for (const FlatToken& t : flat) {
    if (t.text == text) return t.span;
  }
  ADD_FAILURE() << "no input token " << text;
  return Span::call_site();
}

struct SpanCase {
  const char* behaviour;
  const char* source;
  // Output tokens to find in a row, separated by blanks ("::" written as ": :").
  const char* run;
  // For each token of the run: the input token whose span it carries, or "-" for the call site.
  const char* spans;
};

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
  for (const SpanCase& c : cases) {
    const TokenSequence input = testing::numbered_tokens(c.source);
    const TokenSequence output = derive_serialize(input);
    std::vector<FlatToken> flat;
    flatten(output, flat);
    const std::vector<std::string> run = words(c.run);
    const std::vector<std::string> spans = words(c.spans);
    ASSERT_EQ(run.size(), spans.size()) << c.behaviour;
    std::size_t at = flat.size();
    for (std::size_t i = 0; i + run.size() <= flat.size() && at == flat.size(); ++i) {
      bool same = true;
      for (std::size_t k = 0; k < run.size() && same; ++k) same = flat[i + k].text == run[k];
      if (same) at = i;
    }
    ASSERT_LT(at, flat.size()) << c.behaviour << ": no `" << c.run << "` in "
                               << syntax::to_text(output);
    for (std::size_t k = 0; k < run.size(); ++k) {
      const Span expected = spans[k] == "-" ? Span::call_site() : input_span(input, spans[k]);
      EXPECT_EQ(flat[at + k].span.index(), expected.index())
          << c.behaviour << ": token " << k << " `" << run[k] << "`";
    }
  }
}

}  // namespace
}  // namespace tamro::ser
