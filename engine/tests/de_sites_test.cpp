// The variant sites of the tuple and struct bodies, which only the enum bodies reach: what each
// site reads from, the texts it expects and the pieces it declares.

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

// Picks the body builder and the site factory in `site_body`: the two tuple sites go to
// `de_tuple_body`, the other three to `de_struct_body`. A value added here needs its own case
// there, or the body comes back empty.
enum class Site { ExternalTuple, UntaggedTuple, External, Internal, Untagged };

struct SiteCase {
  const char* behaviour;
  const char* source;
  Site site;
  // Written as `compact` leaves the text, with no spaces even inside string literals: `tuple
  // variant E::V` is listed as `tuplevariantE::V`.
  std::vector<const char*> present;
  // Rules out a wrong form that could stand beside the right one, such as `visit_newtype_struct`
  // in the body of an untagged variant with a single field.
  std::vector<const char*> absent;
};

// Goes straight to the body builder with the first variant's fields, not through the whole derive.
// The container has to be an enum with at least one variant, because neither `as_enum()` nor
// `front()` is checked here.
std::string site_body(const Container& container, const DeTarget& target, Site site) {
  const Variant& variant = container.body.as_enum()->variants.front();
  const syntax::Identifier& v = variant.identifier;
  const ContainerAttrs& attrs = container.attributes;
  switch (site) {
    case Site::ExternalTuple:
      return compact(
          de_tuple_body(target, variant.fields, attrs, TupleSite::external_variant(v)).tokens());
    case Site::UntaggedTuple:
      return compact(
          de_tuple_body(target, variant.fields, attrs, TupleSite::untagged_variant(v)).tokens());
    case Site::External:
      return compact(
          de_struct_body(target, variant.fields, attrs, StructSite::external_variant(v)).tokens());
    case Site::Internal:
      return compact(
          de_struct_body(target, variant.fields, attrs, StructSite::internal_variant(v)).tokens());
    case Site::Untagged:
      return compact(
          de_struct_body(target, variant.fields, attrs, StructSite::untagged_variant(v)).tokens());
  }
  // Not reached for the listed sites, each of which returns above; it gives the function a value
  // on the path after the switch.
  return {};
}

TEST(DeVariantSites, read_from_their_site_and_name_the_variant) {
  // In the first row the skipped middle field has no element in the input. Two elements are asked
  // for and `u16` is element 1, hence `2usize` and `invalid_length(1usize,`, yet the constructor
  // still takes all three fields, `__field0` to `__field2`. In the last row the expecting text has
  // to reach the length errors as well as the visitor's own text.
  const std::vector<SiteCase> cases = {
      {"an external tuple variant reads from the variant access",
       "enum E { V(u8, #[tamro(skip_deserializing)] u8, u16) }",
       Site::ExternalTuple,
       {"\"tuplevariantE::V\"", "\"tuplevariantE::Vwith2elements\"",
        "_tamro::de::VariantAccess::tuple_variant(__variant,2usize,__Visitor{",
        "invalid_length(1usize,", "E::V(__field0,__field1,__field2)"},
       {"visit_newtype_struct"}},
      {"an untagged tuple variant reads a tuple",
       "enum E { V(u8) }",
       Site::UntaggedTuple,
       {"_tamro::Deserializer::deserialize_tuple(__deserializer,1usize,__Visitor{",
        "\"tuplevariantE::Vwith1element\""},
       {"visit_newtype_struct"}},
      {"an external struct variant names its fields",
       "enum E { V { a: u8 } }",
       Site::External,
       {"\"structvariantE::V\"", "constFIELDS:&'static[&'staticstr]=&[\"a\"];",
        "_tamro::de::VariantAccess::struct_variant(__variant,FIELDS,__Visitor{", "fnvisit_seq",
        "E::V{a:__field0}"},
       {"DeserializeSeed"}},
      {"an external struct variant with a flattened field is read as a map through a seed",
       "enum E { V { a: u8, #[tamro(flatten)] rest: M } }",
       Site::External,
       {"impl<'de>_tamro::de::DeserializeSeed<'de>for__Visitor<'de>",
        "_tamro::Deserializer::deserialize_map(__deserializer,self)",
        "_tamro::de::VariantAccess::newtype_variant_seed(__variant,__Visitor{",
        "__other(_tamro::__private229::de::Content<'de>),"},
       {"FIELDS", "fnvisit_seq"}},
      {"an internal struct variant reads any input and still declares its field list",
       "enum E { V { a: u8 } }",
       Site::Internal,
       {"_tamro::Deserializer::deserialize_any(__deserializer,__Visitor{", "fnvisit_seq",
        "constFIELDS:&'static[&'staticstr]=&[\"a\"];"},
       {}},
      {"denied unknown fields name the field list in their error",
       "#[tamro(deny_unknown_fields)] enum E { V { a: u8 } }",
       Site::Internal,
       {"constFIELDS", "unknown_field(__value,FIELDS)"},
       {}},
      {"an untagged struct variant has no sequence form but a field list",
       "enum E { V { a: u8 } }",
       Site::Untagged,
       {"_tamro::Deserializer::deserialize_any(__deserializer,__Visitor{", "fnvisit_map",
        "constFIELDS:&'static[&'staticstr]=&[\"a\"];"},
       {"fnvisit_seq"}},
      {"an expecting text replaces the variant texts",
       "#[tamro(expecting = \"a shape\")] enum E { V(u8, u8) }",
       Site::ExternalTuple,
       {"write_str(__formatter,\"ashape\")", "invalid_length(0usize,&\"ashape\")"},
       {"tuplevariant"}},
  };
  for (const SiteCase& c : cases) {
    BuiltModel built(c.source, DeriveKind::Deserialize);
    // Ends the whole test at the first source that gives no model or leaves a message, since the
    // lines below dereference the model.
    ASSERT_TRUE(built.model() && built.messages().empty()) << c.behaviour;
    const Container& container = *built.model();
    const DeTarget target = DeTarget::from_container(container);
    testing::expect_fragments(site_body(container, target, c.site), c.present, c.absent,
                              c.behaviour);
  }
}

}  // namespace
}  // namespace tamro::de
