/*
 * Generates the match-arm body for one variant of an externally tagged enum. The serializer itself
 * is told the enum name, the variant index and the variant name, through the `*_variant` method
 * that fits the shape. Unit, newtype and serialize-with variants become a single call expression.
 * Tuple and struct variants fill a form and leave the body to the shared builders.
 */
#include <cstdint>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Field;
using internals::Shape;
using internals::Variant;

namespace {

syntax::TokenTree variant_name(const Variant& variant) {
  return gen::name_literal(variant.attributes.naming().name_when_serializing());
}

}  // namespace

CodeFragment ser_external_variant_body(const SerTarget& target, const Variant& variant,
                                       std::uint32_t index, const Container& container) {
  // Kept as a reference because the tuple form stores its address. The names in both forms point
  // into the container and the variant, so those must outlive the builder call.
  const internals::SpannedName& name = container.attributes.naming().name_when_serializing();
  // A variant-level serialize function overrides the shape: whatever fields there are go into one
  // wrapper value, and the variant is written as a newtype, even if it has no fields or several.
  if (const syntax::ExpressionPath* with = variant.attributes.serialize_with_path()) {
    return CodeFragment::expression(
        target.quote(R"rs(
      _tamro::Serializer::serialize_newtype_variant(__serializer, #name, #index, #vname, #value,)
    )rs",
                     {{"name", gen::name_literal(name)},
                      {"index", syntax::u32_lit(index)},
                      {"vname", variant_name(variant)},
                      {"value", make_variant_serialize_with_wrapper(target, *with, variant)}}));
  }
  switch (internals::shape_for_serialize(variant)) {
    case Shape::Unit:
      return CodeFragment::expression(target.quote(R"rs(
        _tamro::Serializer::serialize_unit_variant(__serializer, #name, #index, #vname,)
      )rs",
                                                   {{"name", gen::name_literal(name)},
                                                    {"index", syntax::u32_lit(index)},
                                                    {"vname", variant_name(variant)}}));
    // The method path carries the field's span, so a missing `Serialize` implementation is
    // reported at the field and not at the derive.
    case Shape::Newtype: {
      const Field& field = variant.fields.front();
      return CodeFragment::expression(
          target.quote(R"rs(
        #@field_span(_tamro::Serializer::serialize_newtype_variant)(
            __serializer, #name, #index, #vname, #value,)
      )rs",
                       {{"field_span", gen::span_of(*field.source_field)},
                        {"name", gen::name_literal(name)},
                        {"index", syntax::u32_lit(index)},
                        {"vname", variant_name(variant)},
                        {"value", newtype_variant_value(target, field)}}));
    }
    case Shape::Tuple: {
      TupleVariantForm form;
      form.kind = TupleVariantForm::Kind::External;
      form.variant_index = index;
      // The tuple builder has no separate parameter for the enum's name, so it travels in the
      // form. The struct builder below takes it as its last argument instead.
      form.enum_name = &name;
      form.variant_name = &variant.attributes.naming().name_when_serializing();
      return ser_tuple_variant_body(form, target, variant.fields);
    }
    case Shape::Struct: {
      StructVariantForm form;
      form.kind = StructVariantForm::Kind::External;
      form.variant_index = index;
      form.variant_name = &variant.attributes.naming().name_when_serializing();
      return ser_struct_variant_body(form, target, variant.fields, name);
    }
  }
  unreachable();
}

}  // namespace tamro::ser
