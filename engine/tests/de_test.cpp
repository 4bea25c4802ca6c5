// What the Deserialize derive emits that a compiled run cannot tell apart: the exact punctuation
// of its calls, the heads of its implementations, and the user tokens its tokens point at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib.hpp"
#include "model_fixture.hpp"
#include "span_fixture.hpp"

namespace tamro::de {
namespace {

using testing::compact;
using testing::SpanCase;

// One derive input with the fragments its output must and must not hold. Fragments are looked up
// in compacted text, so they are written without blanks: "let _ =" is spelled "let_=", and even an
// emitted message loses its blanks, as in "fieldindex0<=i<2".
struct TokensCase {
  const char* behaviour;
  const char* source;
  // Neighbouring string literals in a row join into one fragment, and only a comma between them
  // starts the next. A dropped comma therefore changes the check: the joined text has to occur as
  // one unbroken run, while two separate fragments can stand apart in the output.
  std::vector<const char*> present;
  // These depend on the compact spelling even more than the present ones. "fn visit_seq" with its
  // blank could not occur in compacted text, so the row would pass whatever the derive emits;
  // "fnvisit_seq" does catch the method.
  std::vector<const char*> absent;
};

void expect_derived_fragments(const std::vector<TokensCase>& cases) {
  for (const TokensCase& c : cases) {
    // The whole output becomes one string, so a fragment can run from an implementation's head
    // into its body, as "_tamro::Deserialize<'de>{fn" does.
    const std::string text = compact(derive_deserialize(testing::numbered_tokens(c.source)));
    // The behaviour goes along as the label of the row, since all rows of a table share one test
    // name.
    testing::expect_fragments(text, c.present, c.absent, c.behaviour);
  }
}

// Field numbers follow the declaration, not the key list. In the alias row b is field 0, the
// skipped c takes number 1 and d is field 2, so __field2 must occur and __field1 must not. FIELDS
// still reads b, x, d: the alias stands next to its own field and c is left out.
TEST(DeserializeTokens, calls_and_heads_are_written_as_the_runtime_takes_them) {
  // The brackets and commas at the edges of a fragment are part of what a row pins.
  // "PhantomData,},)" holds one comma inside the visitor's braces and one after them, while
  // "new())?)))" leaves no room for a comma after the value. In the index row two fields give
  // "0<=i<2", so the count is the exclusive upper bound.
  const std::vector<TokensCase> cases = {
      {"a flattened struct collects an unknown key with its value, no comma after the value",
       "struct S { a: u8, #[tamro(flatten)] m: M }",
       {"__Field::__other(__name)=>{__collect.push(_tamro::__private229::Some((__name,_tamro::de::"
        "MapAccess::next_value_seed(&mut__map,_tamro::__private229::de::ContentVisitor::new())?)))"
        ";}"},
       {"FIELDS", "fnvisit_seq"}},
      {"a unit struct hands over its visitor with a comma after it",
       "struct U;",
       {"_tamro::Deserializer::deserialize_unit_struct(__deserializer,\"U\",__Visitor{marker:_"
        "tamro::__private229::PhantomData::<U>,lifetime:_tamro::__private229::PhantomData,},)"},
       {}},
      {"an index beyond the keys names their count, with a comma after the text",
       "#[tamro(deny_unknown_fields)] struct S { a: u8, b: u8 }",
       {"_=>_tamro::__private229::Err(_tamro::de::Error::invalid_value(_tamro::de::Unexpected::"
        "Unsigned(__value),&\"fieldindex0<=i<2\",)),}"},
       {"__ignore"}},
      {"a skipped newtype field passes over the input and takes its default",
       "struct N(#[tamro(skip_deserializing)] u8);",
       {"{let_=<_tamro::de::IgnoredAnyas_tamro::Deserialize>::deserialize(__e)?;let__field0:u8=_"
        "tamro::__private229::Default::default();_tamro::__private229::Ok(N(__field0))}"},
       {"<u8as_tamro::Deserialize>"}},
      {"a skipped newtype field under a container default takes the default's member",
       "#[tamro(default)] struct N(#[tamro(skip_deserializing)] u8);",
       {"deserialize(__e)?;let__default:Self::Value=_tamro::__private229::Default::default();let_"
        "_field0:u8=__default.0;"},
       {}},
      {"borrowed lifetimes bound the deserializer lifetime, which comes first",
       "struct S<'a, 'b, T> { a: &'a str, b: &'b [u8], t: T }",
       {"impl<'de:'a+'b,'a,'b,T>_tamro::Deserialize<'de>forS<'a,'b,T>whereT:_tamro::Deserialize<'"
        "de>{",
        "struct__Visitor<'de:'a+'b,'a,'b,T>whereT:_tamro::Deserialize<'de>{",
        "_tamro::de::Visitor<'de>for__Visitor<'de,'a,'b,T>whereT:"},
       {}},
      {"a 'static borrow binds 'static and declares no deserializer lifetime",
       "struct S<T> { s: &'static str, t: T }",
       {"impl<T>_tamro::Deserialize<'static>forS<T>whereT:_tamro::Deserialize<'static>{",
        "lifetime:_tamro::__private229::PhantomData<&'static()>,",
        "impl<T>_tamro::de::Visitor<'static>for__Visitor<T>"},
       {"__Visitor<'de"}},
      {"a remote struct gets an inherent function that reads the foreign type",
       "#[tamro(remote = \"other::P\")] pub struct S { x: u8 }",
       {"impl<'de>S{pubfndeserialize<__D>(__deserializer:__D)->_tamro::__private229::Result<other::"
        "P,__D::Error>where__D:_tamro::Deserializer<'de>,{match_tamro::__private229::None::<&S>"},
       {"Deserialize<'de>forS"}},
      {"a transparent remote struct builds the foreign type through its value path",
       "#[tamro(remote = \"other::W<u8>\", transparent)] struct D { a: u8 }",
       {"|__transparent|other::W::<u8>{a:__transparent})"},
       {"Into"}},
      {"a transparent remote struct with a getter builds its mirror and converts it",
       "#[tamro(remote = \"other::P\", transparent)] struct D { #[tamro(getter = \"g\")] x: u8 }",
       {"|__transparent|_tamro::__private229::Into::<other::P>::into(D{x:__transparent}))"},
       {}},
      {"the key list holds every accepted name of the keyed fields, aliases in text order",
       "struct S { #[tamro(alias = \"x\")] b: u8, #[tamro(skip)] c: u8, d: u8 }",
       {"#[doc(hidden)]constFIELDS:&'static[&'staticstr]=&[\"b\",\"x\",\"d\"];",
        "__Field::__field2=>"},
       {"__Field::__field1"}},
      {"an empty struct that denies unknown keys reads no key",
       "#[tamro(deny_unknown_fields)] struct S {}",
       {"enum__Field{}",
        "_tamro::__private229::Option::map(_tamro::de::MapAccess::next_key::<__Field>(&mut__map)?,"
        "|__impossible|match__impossible{});",
        "constFIELDS:&'static[&'staticstr]=&[];", "fnvisit_seq<__A>(self,_:__A)"},
       {"whilelet"}},
  };
  // Rows are judged by text alone, so a changed runtime path, such as another name for
  // __private229, has to be carried into the fragments that spell it. An absent fragment with the
  // old name would go on passing without checking anything.
  expect_derived_fragments(cases);
}

// Most fragments here run from "forS" to the opening brace, which pins the whole where clause: an
// extra, missing or reordered bound breaks the match. Starting at "forS" also ties them to the
// implementation for the user's type, because the visitor's own head reads "for__Visitor".
TEST(DeserializeBounds, the_where_clause_holds_what_the_read_fields_need) {
  // Order matters as much as content. For a container default with a defaulted field b: U, the
  // clause reads S<T, U>: Default, then T: Deserialize, U: Deserialize, and last U: Default. An
  // empty container bound switches inference off for U, yet the bound written on field a still
  // adds T: Clone.
  const std::vector<TokensCase> cases = {
      {"a field read with a function needs no bound of its own",
       "struct S<T, U> { #[tamro(deserialize_with = \"f\")] a: T, b: U }",
       {"forS<T,U>whereU:_tamro::Deserialize<'de>{"},
       {"T:_tamro"}},
      {"field bounds replace the inferred one, container bounds replace all inference",
       "#[tamro(bound = \"\")] struct S<T, U> { #[tamro(bound = \"T: Clone\")] a: T, b: U }",
       {"forS<T,U>whereT:Clone{"},
       {"_tamro::Deserialize<'de>{fn"}},
      {"a container default bounds the container type first, a field default its parameter last",
       "#[tamro(default)] struct S<T, U> { a: T, #[tamro(default)] b: U }",
       {"forS<T,U>whereS<T,U>:_tamro::__private229::Default,T:_tamro::Deserialize<'de>,U:_tamro::"
        "Deserialize<'de>,U:_tamro::__private229::Default{"},
       {}},
      {"a container default path bounds nothing",
       "#[tamro(default = \"make\")] struct S<T> { a: T }",
       {"forS<T>whereT:_tamro::Deserialize<'de>{"},
       {"S<T>:_tamro::__private229::Default"}},
      {"a skipped field of a transparent container under a default needs its type's default",
       "#[tamro(transparent, default)] struct S<T, U> { a: T, #[tamro(skip)] b: U }",
       {"forS<T,U>whereS<T,U>:_tamro::__private229::Default,T:_tamro::Deserialize<'de>,U:_tamro::"
        "__private229::Default{"},
       {}},
      {"a 'static borrow bounds the parameters by Deserialize<'static>",
       "struct S<T> { s: &'static str, t: T }",
       {"forS<T>whereT:_tamro::Deserialize<'static>{"},
       {}},
  };
  expect_derived_fragments(cases);
}

// A row holds a run of emitted tokens and, in the same order, the source token each one points at,
// with "-" for the call site. A field is shown by its first token, which is "#" when an attribute
// leads it and "pub" in the transparent row.
TEST(DeserializeSpans, tokens_point_at_the_user_source_they_stand_for) {
  // Both lists must have equal length. Operators are split into single characters and an opening
  // bracket counts as a token, but a closing one is not listed: "make ( ;" is three entries. So
  // "None = > make (" needs five marks, three times "-" and then "make" twice, for the name and
  // its bracket.
  const std::vector<SpanCase> cases = {
      {"a missing element's default is at the field, but for the private module",
       "struct T(u8, #[tamro(default)] u8);", "_tamro : : __private229 : : Default : : default (",
       "# # # - # # # # # # #"},
      {"a missing key's default path is at the field, its call at the call site",
       "struct S { #[tamro(default)] a: u8, #[tamro(flatten)] m: M }",
       "= > _tamro : : __private229 : : Default : : default (", "- - # # # - # # # # # # -"},
      {"a missing element's default function is called at its path",
       "struct T(u8, #[tamro(default = \"make\")] u8);", "None = > make (",
       "- - - \"make\" \"make\""},
      {"the container default's statement is at its path, its binding at the call site",
       "#[tamro(default = \"make\")] struct S { a: u8 }",
       "let __default : Self : : Value = make ( ;",
       "\"make\" - \"make\" \"make\" \"make\" \"make\" \"make\" \"make\" \"make\" \"make\" "
       "\"make\""},
      {"a transparent field's deserialize call is at the field",
       "#[tamro(transparent)] struct W { pub v: u16 }",
       "map ( _tamro : : Deserialize : : deserialize ( __deserializer",
       "- - pub pub pub pub pub pub pub - -"},
      {"a flattened field's deserialize call is at the field",
       "struct S { a: u8, #[tamro(flatten)] m: M }",
       "= _tamro : : de : : Deserialize : : deserialize ( _tamro", "- # # # # # # # # # # - -"},
      {"the struct's name is at its rename", "#[tamro(rename = \"R\")] struct S { a: u8 }",
       "deserialize_struct ( __deserializer , \"R\" , FIELDS", "- - - - \"R\" - -"},
      {"a key's text is at the name it came from, its bytes at the call site",
       "struct S { #[tamro(alias = \"x\")] a: u8 }", "[ \"a\" , \"x\" ; _tamro", "- a - \"x\" - -"},
      {"an alias arm's text is at the alias", "struct S { #[tamro(alias = \"x\")] a: u8 }",
       "\"x\" = > _tamro : : __private229 : : Ok ( __Field : : __field0",
       "\"x\" - - - - - - - - - - - - - -"},
      {"an alias arm's byte string is at the call site",
       "struct S { #[tamro(alias = \"x\")] a: u8 }", "b\"x\" = >", "- - -"},
      {"a declared identifier's values are built from the enum's own identifiers",
       "#[tamro(field_identifier)] enum K { A, B(String) }",
       "0u64 = > _tamro : : __private229 : : Ok ( K : : A", "- - - - - - - - - - - K - - A"},
      {"a declared identifier's fallthrough builds its last variant",
       "#[tamro(field_identifier)] enum K { A, B(String) }", "from ( __value , K : : B",
       "- - - - K - - B"},
  };
  // The derive is handed over as a function rather than called here, unlike in the fragment
  // tables, because the helper takes the source from the row itself.
  for (const SpanCase& c : cases) testing::expect_run_spans(c, derive_deserialize);
}

}  // namespace
}  // namespace tamro::de
