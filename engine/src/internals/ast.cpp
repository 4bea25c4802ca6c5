#include "internals/ast.hpp"

#include "internals/check.hpp"
#include "internals/ctxt.hpp"
#include "internals/receiver.hpp"

namespace tamro::internals {
namespace {

using syntax::FieldList;
using syntax::FieldListKind;

// Shared by structs and enum variants; a null `variant` means the fields belong to a struct.
// `position` advances for named fields too, so build_field_attrs gets the place in the declared
// list in both cases. For `(A, B)` the members are 0 and 1.
List<Field> build_field_models(const ErrorCollector& collector, const FieldList& list,
                               const VariantAttrs* variant, const FieldDefault& container_default,
                               const syntax::Identifier& private_ident) {
  List<Field> fields;
  fields.reserve(list.fields.size());
  std::size_t position = 0;
  for (const syntax::SyntaxField& field : list.fields) {
    FieldMember member =
        field.ident ? FieldMember::named(*field.ident) : FieldMember::positional(position);
    FieldAttrs attributes =
        build_field_attrs(collector, position, field, variant, container_default, private_ident);
    // The loop variable must stay a reference: these two addresses have to point into the parsed
    // item, not at a copy that ends with the iteration.
    fields.push_back(Field{std::move(attributes), std::move(member), &field.type, &field});
    ++position;
  }
  return fields;
}

struct ShapeAndFields {
  Shape shape;
  List<Field> fields;
};

// `(A)` becomes Newtype, while `()` and `(A, B)` both become Tuple. A unit list leaves the switch
// and gets an empty field list without any field parsing.
ShapeAndFields build_shape_and_fields(const ErrorCollector& collector, const FieldList& list,
                                      const VariantAttrs* variant,
                                      const FieldDefault& container_default,
                                      const syntax::Identifier& private_ident) {
  switch (list.kind) {
    case FieldListKind::Named:
      return {Shape::Struct,
              build_field_models(collector, list, variant, container_default, private_ident)};
    case FieldListKind::Unnamed:
      return {list.fields.size() == 1 ? Shape::Newtype : Shape::Tuple,
              build_field_models(collector, list, variant, container_default, private_ident)};
    case FieldListKind::Unit: break;
  }
  return {Shape::Unit, {}};
}

// Untagged variants are tried in order after the tagged ones, so they must come last.
void report_misplaced_untagged_variants(const ErrorCollector& collector,
                                        const List<Variant>& variants) {
  // The size serves as the mark for "no tagged variant", in which case there is nothing to report.
  // For tagged, untagged, tagged, untagged the backward search stops at index 2, so only the
  // variant at index 1 is reported and the one at index 3 is well placed.
  std::size_t last_tagged = variants.size();
  // Counts from the size down to 1 and looks at `i - 1`, since an unsigned index could not drop
  // below zero to end the loop.
  for (std::size_t i = variants.size(); i > 0; --i) {
    if (!variants[i - 1].attributes.is_untagged()) {
      last_tagged = i - 1;
      break;
    }
  }
  if (last_tagged == variants.size()) return;
  for (std::size_t i = 0; i < last_tagged; ++i) {
    if (variants[i].attributes.is_untagged()) {
      collector.report_spanned(
          variants[i].identifier,
          "all variants with the #[tamro(untagged)] attribute must be placed at the end of the "
          "enum");
    }
  }
}

List<Variant> build_variant_models(const ErrorCollector& collector, const syntax::EnumBody& body,
                                   const FieldDefault& container_default,
                                   const syntax::Identifier& private_ident) {
  List<Variant> variants;
  variants.reserve(body.variants.size());
  for (const syntax::SyntaxVariant& variant : body.variants) {
    // Built before the fields because field parsing gets a pointer to it. The record is moved into
    // the Variant further down, so nothing built from the fields may hold on to that pointer.
    VariantAttrs attributes = build_variant_attrs(collector, variant);
    ShapeAndFields shaped = build_shape_and_fields(collector, variant.fields, &attributes,
                                                   container_default, private_ident);
    variants.push_back(Variant{std::move(attributes), std::move(shaped.fields), variant.ident,
                               &variant, shaped.shape});
  }
  report_misplaced_untagged_variants(collector, variants);
  return variants;
}

// In an enum, `rename_all` of the container renames variants, not their fields. Fields follow the
// variant's own `rename_all`, with the container's `rename_all_fields` as the fallback. In a
// struct, `rename_all` applies to the fields directly.
void apply_rename_rules(ContainerBody& body, const ContainerAttrs& attributes) {
  if (ContainerBody::Enum* enum_body = body.as_enum()) {
    for (Variant& variant : enum_body->variants) {
      variant.attributes.apply_rename_rules(attributes.rename_all_pair());
      const RenamingRulePair field_rules =
          variant.attributes.rename_all_pair().with_fallback(attributes.rename_all_fields_pair());
      for (Field& field : variant.fields) field.attributes.apply_rename_rules(field_rules);
    }
  } else if (ContainerBody::Struct* struct_body = body.as_struct()) {
    for (Field& field : struct_body->fields) {
      field.attributes.apply_rename_rules(attributes.rename_all_pair());
    }
  }
}

// The member function pointer picks the direction, so both shape functions share one test. The
// emptiness check guards front().
bool newtype_field_skipped(const Variant& variant, bool (FieldAttrs::*skips)() const) {
  return variant.shape == Shape::Newtype && !variant.fields.empty() &&
         (variant.fields.front().attributes.*skips)();
}

}  // namespace

// The pointers refer to fields owned by this body, so the returned list must not be used after the
// body is moved or destroyed.
List<const Field*> ContainerBody::every_field() const {
  List<const Field*> out;
  if (const Struct* s = as_struct()) {
    out.reserve(s->fields.size());
    for (const Field& field : s->fields) out.push_back(&field);
  } else if (const Enum* e = as_enum()) {
    for (const Variant& variant : e->variants) {
      for (const Field& field : variant.fields) out.push_back(&field);
    }
  }
  return out;
}

bool ContainerBody::any_getter() const {
  for (const Field* field : every_field()) {
    if (field->attributes.getter_path() != nullptr) return true;
  }
  return false;
}

Optional<Container> build_container_model(const ErrorCollector& collector,
                                          const syntax::ParsedItem& item, DeriveKind kind,
                                          const syntax::Identifier& private_ident) {
  ContainerAttrs attributes = build_container_attrs(collector, item);

  Optional<ContainerBody> body;
  if (const syntax::StructBody* struct_body = item.struct_body()) {
    ShapeAndFields shaped = build_shape_and_fields(collector, struct_body->fields, nullptr,
                                                   attributes.default_kind(), private_ident);
    body.emplace(ContainerBody::Struct{shaped.shape, std::move(shaped.fields)});
  } else if (const syntax::EnumBody* enum_body = item.enum_body()) {
    body.emplace(ContainerBody::Enum{
        build_variant_models(collector, *enum_body, attributes.default_kind(), private_ident)});
  } else {
    collector.report_spanned(item, "Tamro does not support derive for unions");
    return std::nullopt;
  }

  apply_rename_rules(*body, attributes);
  substitute_self_in_attributes(item, attributes, *body);

  Optional<Container> container(
      Container{std::move(attributes), std::move(*body), item.ident, &item.generics, &item});
  validate_container(collector, *container, kind);
  return container;
}

// Only a newtype can change shape here: a two-field tuple variant with one field skipped still
// counts as Tuple.
Shape shape_for_serialize(const Variant& variant) {
  return newtype_field_skipped(variant, &FieldAttrs::skips_serializing) ? Shape::Unit
                                                                        : variant.shape;
}

Shape shape_for_deserialize(const Variant& variant) {
  return newtype_field_skipped(variant, &FieldAttrs::skips_deserializing) ? Shape::Unit
                                                                          : variant.shape;
}

}  // namespace tamro::internals
