/*
 * Generates the match-arm body for a variant written without a tag, either because the whole enum
 * is untagged or because the variant itself is. The content is serialized as if it stood alone,
 * with neither variant name nor index passed on.
 */
#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Shape;
using internals::Variant;

CodeFragment ser_untagged_variant_body(const SerTarget& target, const Variant& variant,
                                       const Container& container) {
  // The wrapper is itself a serializable value, so it takes over the serializer whole and the
  // shape no longer matters.
  if (const syntax::ExpressionPath* with = variant.attributes.serialize_with_path()) {
    return CodeFragment::expression(
        target.quote("_tamro::Serialize::serialize(#value, __serializer)",
                     {{"value", make_variant_serialize_with_wrapper(target, *with, variant)}}));
  }
  switch (internals::shape_for_serialize(variant)) {
    case Shape::Unit:
      return CodeFragment::expression(
          target.quote("_tamro::Serializer::serialize_unit(__serializer)"));
    // Forwards straight to the field, so the output equals that of the field on its own.
    case Shape::Newtype: {
      const internals::Field& field = variant.fields.front();
      return CodeFragment::expression(
          target.quote("#@field_span(_tamro::Serialize::serialize)(#value, __serializer)",
                       {{"field_span", gen::span_of(*field.source_field)},
                        {"value", newtype_variant_value(target, field)}}));
    }
    case Shape::Tuple: return ser_tuple_variant_body(TupleVariantForm{}, target, variant.fields);
    // The default form is the same one that adjacent tagging uses for its content, but here the
    // emitted struct is named after the container.
    case Shape::Struct:
      return ser_struct_variant_body(StructVariantForm{}, target, variant.fields,
                                     container.attributes.naming().name_when_serializing());
  }
  unreachable();
}

}  // namespace tamro::ser
