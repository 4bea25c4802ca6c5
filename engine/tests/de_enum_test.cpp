// The enum bodies of the Deserialize derive: the exact token forms a run cannot tell apart
// (commas, placements, the forms an empty enum takes) and the user tokens each piece points at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "de/de_target.hpp"
#include "lib.hpp"
#include "model_fixture.hpp"
#include "span_fixture.hpp"
#include "syntax_fixture.hpp"

namespace tamro {
namespace {

using syntax::TokenSequence;
using testing::compact;

// One case of the form test: a source enum, texts that its expansion must contain and texts that
// it must not. They are written without blanks because compact drops these even inside string
// literals, so `data did not match` appears as `datadidnotmatch`. A blank left in an expected text
// makes it impossible to find, and one left in an absent text makes that check pass for the wrong
// reason.
struct FormCase {
  const char* behaviour;
  const char* source;
  // Runs of the expansion without blanks: each present one must appear, no absent one.
  std::vector<const char*> present;
  // Matched as bare substrings, so `__field1` also rules out `__field10`: an enum in such a case
  // must have fewer than eleven variants. A misspelt entry passes unnoticed.
  std::vector<const char*> absent;
};

// Two numberings meet in these forms. The identifier `__fieldN` uses the variant's declared
// position, while the index read from the input counts only kept variants. With A, a skipped B and
// C, the identifiers are `__field0` and `__field2`, index 1 leads to `__field2`, and the valid
// range is 0 to 1. VARIANTS lists names and includes aliases, so it has three entries there: A,
// its alias a, and C.
TEST(DeEnumForms, every_tagging_mode_emits_its_exact_tokens) {
  // The longest adjacently tagged case shows what happens when the map ends after the tag. U is
  // built as a unit, N takes the result of `missing_field`, and S, whose one field is skipped, is
  // built from the default. T with two fields, and W and F with their own functions, share the `_`
  // arm, which fails. The skipped X gets no arm of its own. With N alone, as in the case after it,
  // no `_` arm is expected.
  const std::vector<FormCase> cases = {
      {"a tagged head is one closure between the buffering and the untagged attempts",
       "enum E { A(u8), #[tamro(untagged)] C(f64) }",
       {"::new(&__content);iflet_tamro::__private229::Result::<_,__D::Error>::Ok(__ok)=(||{",
        "VARIANTS,__Visitor{marker:_tamro::__private229::PhantomData::<E>,lifetime:_tamro::__"
        "private229::PhantomData,},)})(){return_tamro::__private229::Ok(__ok);}iflet_tamro::__"
        "private229::Ok(__ok)=_tamro::__private229::Result::map(<f64as_tamro::Deserialize>::"
        "deserialize(__deserializer),E::C){return_tamro::__private229::Ok(__ok);}_tamro::__"
        "private229::Err(_tamro::de::Error::custom(\"datadidnotmatchanyvariantofuntaggedenumE\"))"},
       {"VariantAccess::newtype_variant::<f64>"}},
      {"a head without variants still reads the enum protocol, through the empty identifier",
       "enum E { #[tamro(untagged)] A(u8) }",
       {"(||{#[allow(non_camel_case_types)]#[doc(hidden)]enum__Field{}",
        "_tamro::__private229::Result::map(_tamro::de::EnumAccess::variant::<__Field>(__data),|(__"
        "impossible,_)|match__impossible{})",
        "constVARIANTS:&'static[&'staticstr]=&[];"},
       {}},
      {"skipped variants keep their positions and leave the names and the index range",
       "enum E { #[tamro(alias = \"a\")] A, #[tamro(skip_deserializing)] B, C }",
       {"enum__Field{__field0,__field2,}",
        "constVARIANTS:&'static[&'staticstr]=&[\"A\",\"a\",\"C\"];",
        "1u64=>_tamro::__private229::Ok(__Field::__field2),", "\"variantindex0<=i<2\",))",
        "_tamro::__private229::Ok((__Field::__field2,__variant))=>{"},
       {"__field1"}},
      {"a kept other variant takes every unknown name and index",
       "enum E { A, #[tamro(alias = \"o\", other)] U }",
       {"_=>_tamro::__private229::Ok(__Field::__field1),",
        "_=>{_tamro::__private229::Ok(__Field::__field1)}",
        "constVARIANTS:&'static[&'staticstr]=&[\"A\",\"U\",\"o\"];"},
       {"unknown_variant", "from_utf8_lossy"}},
      {"a skipped other variant takes nothing",
       "enum E { A, #[tamro(skip_deserializing, other)] U }",
       {"_tamro::de::Error::unknown_variant(__value,VARIANTS)", "from_utf8_lossy"},
       {"__field1"}},
      {"externally tagged variants are read in their declared shapes, then the error arm",
       "enum E { A, B(u8), C(u8, u8), D { x: u8 }, F(#[tamro(skip_deserializing)] u8) }",
       {"_tamro::__private229::Ok((__Field::__field0,__variant))=>{_tamro::de::VariantAccess::"
        "unit_variant(__variant)?;_tamro::__private229::Ok(E::A)}_tamro::__private229::Ok((__"
        "Field::__field1,__variant))=>_tamro::__private229::Result::map(_tamro::de::VariantAccess"
        "::newtype_variant::<u8>(__variant),E::B),_tamro::__private229::Ok((__Field::__field2,__"
        "variant))=>{",
        "_tamro::__private229::Ok((__Field::__field4,__variant))=>{_tamro::de::VariantAccess::"
        "unit_variant(__variant)?;_tamro::__private229::Ok(E::F(_tamro::__private229::Default::"
        "default()))}_tamro::__private229::Err(__err)=>_tamro::__private229::Err(__err),}",
        "fnvisit_enum<__A>(self,__data:__A)->_tamro::__private229::Result<Self::Value,__A::Error>"
        "where__A:_tamro::de::EnumAccess<'de>,{match_tamro::de::EnumAccess::variant(__data){",
        "_tamro::Deserializer::deserialize_enum(__deserializer,\"E\",VARIANTS,__Visitor{"},
       {"#[inline]fnvisit_enum"}},
      {"variant functions read the content as one newtype value",
       "enum E { #[tamro(deserialize_with = \"f\")] C(u8, u16), B(#[tamro(deserialize_with = "
       "\"g\")] u8) }",
       {"newtype_variant::<__DeserializeWith<'de>>(__variant),|__wrap|E::C(__wrap.value.0,__"
        "wrap.value.1))",
        "value:(u8,u16),", "value:u8,",
        "newtype_variant::<__DeserializeWith<'de>>(__variant),|__wrapper|E::B(__wrapper.value))"},
       {}},
      {"untagged unit, skipped and function-read variants",
       "#[tamro(untagged)] enum E { C, D(#[tamro(skip_deserializing)] u8), B(#[tamro("
       "deserialize_with = \"f\")] u8), #[tamro(deserialize_with = \"g\")] W(u8, u8) }",
       {"iflet_tamro::__private229::Ok(__ok)=match_tamro::Deserializer::deserialize_any(__"
        "deserializer,_tamro::__private229::de::UntaggedUnitVisitor::new(\"E\",\"C\")){_tamro::__"
        "private229::Ok(())=>_tamro::__private229::Ok(E::C),_tamro::__private229::Err(__err)=>_"
        "tamro::__private229::Err(__err),}{",
        "Ok(())=>_tamro::__private229::Ok(E::D(_tamro::__private229::Default::default())),",
        "{let__value:_tamro::__private229::Result<u8,__D::Error>=f(__deserializer);_tamro::__"
        "private229::Result::map(__value,E::B)}",
        "{let__value:_tamro::__private229::Result<(u8,u8),__D::Error>=g(__deserializer);_tamro::"
        "__private229::Result::map(__value,|__wrap:(u8,u8)|E::W(__wrap.0,__wrap.1))}"},
       {"VARIANTS"}},
      {"internally tagged variants are matched on the tag taken out of the content",
       "#[tamro(tag = \"type\")] enum E { A, #[tamro(skip_deserializing)] S, B { x: u8 } }",
       {"constVARIANTS:&'static[&'staticstr]=&[\"A\",\"B\"];let(__tag,__content)=_tamro::"
        "Deserializer::deserialize_any(__deserializer,_tamro::__private229::de::"
        "TaggedContentVisitor::<__Field>::new(\"type\",\"internallytaggedenumE\"))?;let__"
        "deserializer=_tamro::__private229::de::ContentDeserializer::<__D::Error>::new(__content);"
        "match__tag{__Field::__field0=>{_tamro::Deserializer::deserialize_any(__deserializer,_"
        "tamro::__private229::de::InternallyTaggedUnitVisitor::new(\"E\",\"A\"))?;_tamro::__"
        "private229::Ok(E::A)}__Field::__field2=>{",
        "_tamro::Deserializer::deserialize_any(__deserializer,__Visitor{"},
       {"__Field::__field1=>"}},
      {"an internally tagged enum without kept variants matches on nothing",
       "#[tamro(tag = \"t\")] enum E { #[tamro(skip_deserializing)] A }",
       {"match__tag{}"},
       {}},
      {"adjacently tagged maps and sequences",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { A(u8) }",
       {"=_tamro::de::MapAccess::next_value_seed(&mut__map,_tamro::__private229::de::"
        "AdjacentlyTaggedEnumVariantSeed::<__Field>{enum_name:\"E\",variants:VARIANTS,fields_"
        "enum:_tamro::__private229::PhantomData})?;",
        "let__ret=_tamro::de::MapAccess::next_value_seed(&mut__map,__Seed{variant:__field,"
        "marker:_tamro::__private229::PhantomData,lifetime:_tamro::__private229::PhantomData,})?;",
        "let__content=_tamro::de::MapAccess::next_value_seed(&mut__map,_tamro::__private229::de::"
        "ContentVisitor::new())?;",
        "_tamro::de::SeqAccess::next_element_seed(&mut__seq,__Seed{variant:__variant,marker:_"
        "tamro::__private229::PhantomData,lifetime:_tamro::__private229::PhantomData,},){",
        "_tamro::__private229::Err(_tamro::de::Error::invalid_length(1,&self))",
        "_tamro::__private229::Err(_tamro::de::Error::invalid_length(0,&self))",
        "TagContentOtherField::Other=>{let_=_tamro::de::MapAccess::next_value::<_tamro::de::"
        "IgnoredAny>(&mut__map)?;continue;},_tamro::__private229::de::TagContentOtherField::Tag"
        "=>{__rk=_tamro::__private229::Some(_tamro::__private229::de::TagOrContentField::Tag);"
        "break;}_tamro",
        "\"adjacentlytaggedenumE\"",
        "constFIELDS:&'static[&'staticstr]=&[\"t\",\"c\"];_tamro::Deserializer::deserialize_"
        "struct(__deserializer,\"E\",FIELDS,__Visitor{marker:_tamro::__private229::PhantomData::"
        "<E>,lifetime:_tamro::__private229::PhantomData,},)"},
       {"#[inline]fnvisit_map", "#[inline]fnvisit_seq", "TagOrContentFieldVisitor"}},
      {"a map ending after the tag builds what needs no content and fails the rest",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { U, N(u8), T(u8, u8), "
       "#[tamro(deserialize_with = \"f\")] W(u8), S(#[tamro(skip_deserializing)] u8), "
       "F(#[tamro(deserialize_with = \"g\")] u8), #[tamro(skip_deserializing)] X(u8) }",
       {"_tamro::__private229::None=>match__field{__Field::__field0=>_tamro::__private229::Ok(E::"
        "U),__Field::__field1=>_tamro::__private229::de::missing_field(\"c\").map(E::N),__Field::"
        "__field4=>_tamro::__private229::Ok(E::S(_tamro::__private229::Default::default())),_=>_"
        "tamro::__private229::Err(<__A::Erroras_tamro::de::Error>::missing_field(\"c\"))}}"},
       {"missing_field(\"c\").map(E::F)", "missing_field(\"c\").map(E::W)"}},
      {"a map ending after the tag of a newtype-only enum needs no fallthrough",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { N(u8) }",
       {"match__field{__Field::__field0=>_tamro::__private229::de::missing_field(\"c\").map(E::N),"
        "}"},
       {}},
      {"an adjacently tagged enum without kept variants reads no content",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { #[tamro(skip_deserializing)] A }",
       {"matchself.variant{}", "fields_enum:_tamro::__private229::PhantomData})?{}",
        "_tamro::__private229::None=>_tamro::__private229::Err(<__A::Erroras_tamro::de::Error>::"
        "missing_field(\"c\"))}}"},
       {"__seed", "match__field"}},
      {"denied unknown keys go to the strict key visitor without a skipping loop",
       "#[tamro(tag = \"t\", content = \"c\", deny_unknown_fields)] enum E { A(u8) }",
       {"match_tamro::de::MapAccess::next_key_seed(&mut__map,_tamro::__private229::de::"
        "TagOrContentFieldVisitor{tag:\"t\",content:\"c\",})?{"},
       {"TagContentOtherField", "IgnoredAny", "__rk"}},
      {"keys that need escapes are written as the same texts",
       "#[tamro(tag = \"t\\\"q\", content = \"c\\\\d\")] enum E { A(u8) }",
       {"constFIELDS:&'static[&'staticstr]=&[\"t\\\"q\",\"c\\\\d\"];", "missing_field(\"c\\\\d\")"},
       {}},
  };
  for (const FormCase& c : cases) {
    // Runs the whole derive, so an absent text is searched for in the complete expansion and not
    // just in the enum body. Only text is compared here; positions are left to the span test
    // below.
    const std::string expansion = compact(derive_deserialize(testing::numbered_tokens(c.source)));
    // An expansion that reports an error contains no implementation, and the absent texts could
    // then be absent for that reason alone, so this is ruled out first. The assertion is fatal:
    // after a failure the later cases do not run.
    ASSERT_EQ(expansion.find("compile_error"), std::string::npos) << c.behaviour << expansion;
    // Each part is searched from the start of the expansion, so the order among parts is not
    // checked. Where order matters it has to lie inside one part: in the first case a single run
    // goes from the end of the closure, `)})()`, over the early return and the untagged attempt to
    // the final error.
    for (const char* part : c.present) {
      EXPECT_NE(expansion.find(part), std::string::npos) << c.behaviour << ": no\n"
                                                         << part << "\nin\n"
                                                         << expansion;
    }
    for (const char* part : c.absent) {
      EXPECT_EQ(expansion.find(part), std::string::npos) << c.behaviour << ": " << part << " in\n"
                                                         << expansion;
    }
  }
}

// Compares where tokens point rather than what they say. rustc places a diagnostic at the spans of
// the tokens concerned, so a call that carries the span of `u16` makes a trait error show at the
// user's field type.
TEST(DeEnumSpans, tokens_point_at_the_variant_source_they_stand_for) {
  // A case holds a label, a source, a run of expansion tokens and one origin per token of the run.
  // An origin names the source token whose span is expected, and `-` stands for the call site. A
  // run writes `::` as two tokens and a group only by its opening delimiter, so `( ( = >` is `(())
  // =>`. In the third case `missing_field` and most of its path are at B, while `__private229`
  // within that path stays at the call site.
  const std::vector<testing::SpanCase> cases = {
      {"an external newtype variant's access path is at the field", "enum E { B(u16) }",
       "_tamro : : de : : VariantAccess : : newtype_variant : : < u16 > ( __variant , E : : B",
       "u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 - - - E - - B"},
      {"an untagged newtype variant's deserialize call is at the field",
       "#[tamro(untagged)] enum E { B(u16) }",
       "< u16 as _tamro : : Deserialize > : : deserialize ( __deserializer",
       "u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 u16 - -"},
      {"an adjacently tagged newtype variant without content reads it at the variant",
       "#[tamro(tag = \"t\", content = \"c\")] enum E { B(u16) }",
       "_tamro : : __private229 : : de : : missing_field ( \"c\" . map ( E : : B",
       "B B B - B B B B B B B B - - - E - - B"},
      {"variant names are at the rename's literal, the enum's name at its own",
       "#[tamro(rename = \"Shape\")] enum E { #[tamro(rename = \"x\")] A }", "= & [ \"x\"",
       "- - - \"x\""},
      {"the enum's deserialize name is at its rename literal",
       "#[tamro(rename = \"Shape\")] enum E { A }",
       "deserialize_enum ( __deserializer , \"Shape\" , VARIANTS", "- - - - \"Shape\" - -"},
      {"the names an untagged unit variant passes are texts of the call site",
       "#[tamro(untagged)] enum E { A }",
       "UntaggedUnitVisitor : : new ( \"E\" , \"A\" { _tamro : : __private229 : : Ok ( ( = > "
       "_tamro : : __private229 : : Ok ( E : : A",
       "- - - - - - - - - - - - - - - - - - - - - - - - - - - - E - - A"},
  };
  for (const testing::SpanCase& c : cases) testing::expect_run_spans(c, derive_deserialize);
}

// message is the whole text of the panic, compared for equality, unlike the partial texts of
// FormCase. The source must be an enum, because the loop uses the result of as_enum() without a
// check.
struct PanicCase {
  const char* behaviour;
  const char* source;
  const char* message;
};

// Inputs the front end rejects, generated anyway: the generators stop with their own message.
TEST(DeEnumPanics, variants_the_checks_exclude_stop_generation) {
  // The first case reaches a branch that the generator treats as unreachable, hence the wording of
  // its message. The two flatten cases expect one text for the externally tagged and the untagged
  // form, so a change to that text has to be made in both.
  const std::vector<PanicCase> cases = {
      {"an internally tagged tuple variant", "#[tamro(tag = \"t\")] enum E { A(u8, u8) }",
       "internal error: entered unreachable code: checked in tamro_derive_internals"},
      {"a flattened field of a tuple variant", "enum E { A(u8, #[tamro(flatten)] u8) }",
       "tuples and tuple variants cannot have flatten fields"},
      {"a flattened field of an untagged tuple variant",
       "#[tamro(untagged)] enum E { A(u8, #[tamro(flatten)] u8) }",
       "tuples and tuple variants cannot have flatten fields"},
  };
  for (const PanicCase& c : cases) {
    testing::BuiltModel built(c.source, internals::DeriveKind::Deserialize);
    // Both halves are preconditions. Without a model there is nothing to generate from, and
    // without messages the checks have let the source through, so the case would no longer show a
    // generator stopping on rejected input.
    ASSERT_TRUE(built.model() && !built.messages().empty()) << c.behaviour;
    // Refers into built, which therefore has to live until the generator has run.
    const internals::Container& container = *built.model();
    const de::DeTarget target = de::DeTarget::from_container(container);
    try {
      de::de_enum_body(target, container.body.as_enum()->variants, container.attributes);
      // Reached only when the generator returns normally. The failure is non-fatal, so the
      // remaining cases still run; an exception other than Panic is not caught here and ends the
      // whole test.
      ADD_FAILURE() << c.behaviour << ": no panic";
    } catch (const Panic& p) {
      EXPECT_EQ(p.message(), c.message) << c.behaviour;
    }
  }
}

}  // namespace
}  // namespace tamro
