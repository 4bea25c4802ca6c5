/*
 * Generates the match-arm body for one variant of an internally tagged enum, where the tag sits
 * among the content's own entries. Unit and struct variants know their entries here and write the
 * tag as a struct field. For newtype and serialize-with variants the entries come from another
 * type, so a runtime helper receives the tag along with the value. Tuple variants have no keys for
 * the tag to join and do not reach this point.
 */
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Shape;
using internals::Variant;
using syntax::TokenSequence;

namespace {

syntax::TokenTree variant_literal(const Variant& variant) {
  return gen::name_literal(variant.attributes.naming().name_when_serializing());
}

const internals::SpannedName& serialized_container_name(const Container& container) {
  return container.attributes.naming().name_when_serializing();
}

}  // namespace

CodeFragment ser_internal_variant_body(const SerTarget& target, const Variant& variant,
                                       const Container& container, std::string_view tag) {
  // The runtime reports these identifiers when the value is of a shape that cannot carry the
  // tag, so they are the source identifiers, raw prefix and all.
  const std::string type_ident = target.display_name();
  const std::string_view variant_ident = variant.identifier.text();
  // Tested before the shape, so a variant-level function also covers the tuple case that would
  // panic below. Whether its output can carry the tag shows only when the generated code runs.
  if (const syntax::ExpressionPath* with = variant.attributes.serialize_with_path()) {
    return CodeFragment::expression(
        target.quote(R"rs(
      PRIVATE::ser::serialize_tagged_newtype(
          __serializer, #type_ident, #variant_ident, #tag, #vname, #value,)
    )rs",
                     {{"type_ident", type_ident},
                      {"variant_ident", variant_ident},
                      {"tag", tag},
                      {"vname", variant_literal(variant)},
                      {"value", make_variant_serialize_with_wrapper(target, *with, variant)}}));
  }
  switch (internals::shape_for_serialize(variant)) {
    // The field's type decides what gets serialized, and a derive sees tokens, not types. The
    // helper therefore has to add the tag at run time, or report the two identifiers if it cannot.
    case Shape::Newtype: {
      const internals::Field& field = variant.fields.front();
      return CodeFragment::expression(
          target.quote(R"rs(
        #@field_span(PRIVATE::ser::serialize_tagged_newtype)(
            __serializer, #type_ident, #variant_ident, #tag, #vname, #value,)
      )rs",
                       {{"field_span", gen::span_of(*field.source_field)},
                        {"type_ident", type_ident},
                        {"variant_ident", variant_ident},
                        {"tag", tag},
                        {"vname", variant_literal(variant)},
                        {"value", newtype_variant_value(target, field)}}));
    }
    // A struct with the tag as its one entry. For variant `A` and tag `t`, a JSON serializer would
    // write `{"t":"A"}`.
    case Shape::Unit:
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let mut __struct = _tamro::Serializer::serialize_struct(__serializer, #name, 1)?;
        _tamro::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #vname)?;
        _tamro::ser::SerializeStruct::end(__struct)
      )rs",
                       {{"name", gen::name_literal(serialized_container_name(container))},
                        {"tag", tag},
                        {"vname", variant_literal(variant)}}));
    // The form holds a view of `tag` and a pointer to the variant's name; both are used during the
    // call alone. The struct builder adds the tag entry and counts it in the length.
    case Shape::Struct: {
      StructVariantForm form;
      form.kind = StructVariantForm::Kind::Internal;
      form.tag = tag;
      form.variant_name = &variant.attributes.naming().name_when_serializing();
      return ser_struct_variant_body(form, target, variant.fields,
                                     serialized_container_name(container));
    }
    // The attribute checks reject this combination earlier, so getting here means that those
    // checks and this switch have come apart.
    case Shape::Tuple: unreachable("checked in tamro_derive_internals");
  }
  unreachable();
}

}  // namespace tamro::ser
