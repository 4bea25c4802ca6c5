/*
 * Chooses the body of the generated `serialize` function for a whole container and builds the two
 * bodies that ignore its shape. Transparent containers and those converted into another type are
 * settled first; the rest go to the builder for their enum or struct shape. The transparent body
 * forwards to one field, and the conversion body serializes a converted clone.
 */
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Field;
using internals::Shape;
using syntax::TokenSequence;

// The order matters: the transparent and conversion attributes replace the normal body whatever
// the shape is. `as_struct` is dereferenced unchecked because `as_enum` has just returned null.
CodeFragment ser_container_body(const Container& container, const SerTarget& target) {
  if (container.attributes.is_transparent()) return ser_transparent_body(container, target);
  if (const syntax::SyntaxType* into = container.attributes.into_type()) {
    return ser_into_body(target, *into);
  }
  if (const auto* body = container.body.as_enum()) {
    return ser_enum_body(target, body->variants, container);
  }
  const auto& body = *container.body.as_struct();
  switch (body.shape) {
    case Shape::Tuple: return ser_tuple_struct_body(target, body.fields, container);
    case Shape::Newtype: return ser_newtype_struct_body(target, body.fields.front(), container);
    case Shape::Unit: return ser_unit_struct_body(container);
    case Shape::Struct: return ser_struct_body(target, body.fields, container);
  }
  unreachable();
}

// The first field marked transparent is the one that is serialized. A container that is no struct,
// or has no marked field, ends in a panic, so the marking must be settled before this runs.
CodeFragment ser_transparent_body(const Container& container, const SerTarget& target) {
  const auto* body = container.body.as_struct();
  if (body == nullptr) unreachable();
  const Field* field = nullptr;
  for (const Field& candidate : body->fields) {
    if (candidate.attributes.is_transparent()) {
      field = &candidate;
      break;
    }
  }
  if (field == nullptr) unreachable();
  // The field access of every other body: a packed field is copied out instead of borrowed
  // unaligned, and a `remote` field is reached through its getter when it has one.
  TokenSequence value = field_access_expr(target, *field, field->member);
  // The user's function receives the field and the real serializer directly. No wrapper value is
  // needed, since there is no struct or tuple state in between.
  if (const syntax::ExpressionPath* with = field->attributes.serialize_with_path()) {
    List<TokenSequence> values;
    values.push_back(std::move(value));
    return CodeFragment::statement_block(
        user_function_call(target, *with, std::move(values), target.quote("__serializer")));
  }
  return CodeFragment::statement_block(target.quote(
      "#@field_span(_tamro::Serialize::serialize)(#value, __serializer)",
      {{"field_span", gen::span_of(*field->source_field)}, {"value", std::move(value)}}));
}

// `Into::into` consumes its argument while the generated code works on a borrowed value, hence the
// clone. The type must therefore implement both `Clone` and `Into` for the target type.
CodeFragment ser_into_body(const SerTarget& target, const syntax::SyntaxType& into) {
  return CodeFragment::statement_block(target.quote(R"rs(
    _tamro::Serialize::serialize(
        &PRIVATE::Into::<#into>::into(PRIVATE::Clone::clone(#this)),
        __serializer)
  )rs",
                                                    {{"into", into}}));
}

}  // namespace tamro::ser
