#include "internals/attr_field.hpp"

#include <string>
#include <utility>

#include "internals/attr_keys.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/ctxt.hpp"
#include "internals/private_path.hpp"

namespace tamro::internals {

using syntax::SyntaxField;

namespace {

// `_tamro::PRIVATE::de::FUNCTION`, at the call site.
syntax::ExpressionPath private_de_function(const syntax::Identifier& private_ident,
                                           std::string_view function) {
  syntax::ExpressionPath result;
  result.path.segments.push(syntax::PathSegment{
      syntax::Identifier(syntax::TokenText::borrowed(framework_alias), syntax::Span()), {}});
  result.path.segments.push(syntax::PathSegment{private_ident, {}});
  result.path.segments.push(syntax::PathSegment{syntax::Identifier("de", syntax::Span()), {}});
  // `function` is only a view, so the identifier gets its own copy of the text.
  result.path.segments.push(
      syntax::PathSegment{syntax::Identifier(std::string(function), syntax::Span()), {}});
  return result;
}

}  // namespace

FieldAttrs::FieldAttrs(FieldAttrs&&) noexcept = default;
FieldAttrs& FieldAttrs::operator=(FieldAttrs&&) noexcept = default;
FieldAttrs::~FieldAttrs() = default;

FieldAttrs build_field_attrs(const ErrorCollector& collector, std::size_t position,
                             const SyntaxField& field, const VariantAttrs* variant,
                             const FieldDefault& container_default,
                             const syntax::Identifier& private_ident) {
  AttrSlots slots(collector);

  SpannedName source = field.ident
                           ? SpannedName::from_identifier(strip_raw_prefix(*field.ident))
                           : SpannedName{std::to_string(position), syntax::Span::call_site()};

  // The variant's `borrow` counts as the field's own, read first, so that a `borrow` on the
  // field itself is the duplicate.
  if (variant != nullptr) {
    if (const BorrowSpec* spec = variant->borrow_spec()) {
      apply_field_borrow(slots, collector, source, field, spec->attr_path, spec->lifetimes);
    }
  }

  const AttrNode node = AttrNode::of_field(field, source);
  for (const syntax::Attribute& attribute : field.attrs) {
    read_tamro_attribute(slots, collector, node, attribute);
  }

  if (container_default.is_absent() && slots.skip_deserializing.is_raised()) {
    slots.default_kind.store_if_empty(FieldDefault::type_default());
  }

  LifetimeSet borrowed = std::move(slots.borrowed_lifetimes).take().value_or(LifetimeSet());
  if (borrowed.empty()) {
    if (type_borrows_implicitly(field.type)) gather_type_lifetimes(field.type, borrowed);
  } else if (matches_cow_type(field.type, is_plain_str_type)) {
    slots.deserialize_with.store_if_empty(private_de_function(private_ident, "borrow_cow_str"));
  } else if (matches_cow_type(field.type, is_byte_slice_type)) {
    slots.deserialize_with.store_if_empty(private_de_function(private_ident, "borrow_cow_bytes"));
  }

  FieldAttrs attrs(Naming::assemble(std::move(source), std::move(slots.ser_name),
                                    std::move(slots.de_name), std::move(slots.aliases)));
  attrs.skip_serializing_flag_ = slots.skip_serializing.is_raised();
  attrs.skip_deserializing_flag_ = slots.skip_deserializing.is_raised();
  attrs.skip_serializing_if_path_ = std::move(slots.skip_serializing_if).take();
  attrs.default_kind_ = std::move(slots.default_kind).take().value_or(FieldDefault::absent());
  attrs.serialize_with_path_ = std::move(slots.serialize_with).take();
  attrs.deserialize_with_path_ = std::move(slots.deserialize_with).take();
  attrs.ser_bound_list_ = std::move(slots.ser_bound).take();
  attrs.de_bound_list_ = std::move(slots.de_bound).take();
  attrs.borrowed_lifetime_set_ = std::move(borrowed);
  attrs.getter_path_ = std::move(slots.getter).take();
  attrs.flatten_flag_ = slots.flatten.is_raised();
  attrs.transparent_flag_ = false;
  return attrs;
}

}  // namespace tamro::internals
