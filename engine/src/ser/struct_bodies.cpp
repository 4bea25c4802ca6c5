/*
 * Builds the Rust code that serializes a struct, with one function for each shape it can take.
 * Each function fills the `#` holes of a quoted template and returns either a lone expression or a
 * statement block. The generated code uses `__serializer`, so the function around it must bind
 * that name. Structs with named fields enter through `ser_struct_body`, which chooses between a
 * struct with a stated length and a map without one.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "gen/values.hpp"
#include "panic.hpp"
#include "ser/ser_target.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Field;
using syntax::TokenSequence;

namespace {

syntax::TokenTree container_name(const Container& container) {
  return gen::name_literal(container.attributes.naming().name_when_serializing());
}

// A flattened field that skips serializing adds no entries, so it does not count: if it is the
// only flattened field, the struct keeps its plain body.
bool flattens_some_field(const List<Field>& fields) {
  for (const Field& field : fields) {
    if (field.attributes.is_flattened() && !field.attributes.skips_serializing()) return true;
  }
  return false;
}

CodeFragment ser_struct_plain_body(const SerTarget& target, const List<Field>& fields,
                                   const Container& container) {
  // The state kind given here, the one given for the field statements and the trait in the
  // template's `end` call must agree, since all of them work on the same `__tamro_state`.
  TokenSequence tag = ser_struct_tag_stmt(container, StructStateKind::SerializeStruct);
  // Read before `tag` is moved into the list below; both the length and `mut` depend on it.
  const bool has_tag = !tag.empty();
  // In Rust `true as usize` is 1 and `false as usize` is 0, so a tag enters the length as one
  // extra field.
  TokenSequence start = has_tag ? target.quote("true as usize") : target.quote("false as usize");
  // With no tag and no serialized field nothing changes the state, and a `mut` there would draw
  // rustc's unused_mut warning.
  return CodeFragment::statement_block(target.quote(
      R"rs(
    let #mut __tamro_state = _tamro::Serializer::serialize_struct(__serializer, #name, #len)?;
    #tag
    #(#stmts)*
    _tamro::ser::SerializeStruct::end(__tamro_state)
  )rs",
      {{"mut", optional_mut_keyword(any_field_serialized(fields) || has_tag)},
       {"name", container_name(container)},
       {"len", struct_fields_len(std::move(start), fields, target, false)},
       {"tag", std::move(tag)},
       {"stmts",
        ser_struct_field_stmts(fields, target, false, StructStateKind::SerializeStruct)}}));
}

// The entries of a flattened field cannot be counted in advance: a map of unknown length.
CodeFragment ser_struct_map_body(const SerTarget& target, const List<Field>& fields,
                                 const Container& container) {
  // The tag is written as a map entry here. It needs no place in a length, because the map is
  // opened with `None`.
  TokenSequence tag = ser_struct_tag_stmt(container, StructStateKind::SerializeMap);
  const bool has_tag = !tag.empty();
  return CodeFragment::statement_block(target.quote(
      R"rs(
    let #mut __tamro_state = _tamro::Serializer::serialize_map(__serializer, PRIVATE::None)?;
    #tag
    #(#stmts)*
    _tamro::ser::SerializeMap::end(__tamro_state)
  )rs",
      {{"mut", optional_mut_keyword(any_field_serialized(fields) || has_tag)},
       {"tag", std::move(tag)},
       {"stmts", ser_struct_field_stmts(fields, target, false, StructStateKind::SerializeMap)}}));
}

}  // namespace

// Hands the serializer straight to one field, so the container's name never reaches the output.
// The container must be a struct with a field marked transparent; otherwise this ends in
// `unreachable`. The first marked field is taken.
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
  // The user's function gets the value and the serializer directly. No wrapper is needed as in the
  // newtype body, because nothing else has to call `Serialize` on the value.
  if (const syntax::ExpressionPath* with = field->attributes.serialize_with_path()) {
    List<TokenSequence> values;
    values.push_back(std::move(value));
    return CodeFragment::statement_block(
        user_function_call(target, *with, std::move(values), target.quote("__serializer")));
  }
  // The call path carries the field's span, so a rustc error about a missing `Serialize` impl
  // points at the field.
  return CodeFragment::statement_block(target.quote(
      "#@field_span(_tamro::Serialize::serialize)(#value, __serializer)",
      {{"field_span", gen::span_of(*field->source_field)}, {"value", std::move(value)}}));
}

// `Into::into` takes its argument by value, hence the clone: the user's type must implement both
// `Clone` and `Into` for the target type. The converted value is a temporary that lives through
// the call.
CodeFragment ser_into_body(const SerTarget& target, const syntax::SyntaxType& into) {
  return CodeFragment::statement_block(target.quote(R"rs(
    _tamro::Serialize::serialize(
        &PRIVATE::Into::<#into>::into(PRIVATE::Clone::clone(#this)),
        __serializer)
  )rs",
                                                    {{"into", into}}));
}

CodeFragment ser_unit_struct_body(const Container& container) {
  return CodeFragment::expression(
      syntax::quote("_tamro::Serializer::serialize_unit_struct(__serializer, #name)",
                    {{"name", container_name(container)}}));
}

CodeFragment ser_newtype_struct_body(const SerTarget& target, const Field& field,
                                     const Container& container) {
  TokenSequence value = field_access_expr(target, field, internals::FieldMember::positional(0));
  // `serialize_newtype_struct` accepts a value that implements `Serialize`, not a function, so the
  // user's function has to be wrapped in such a value.
  if (const syntax::ExpressionPath* with = field.attributes.serialize_with_path()) {
    value = make_field_serialize_with_wrapper(target, *field.type, *with, std::move(value));
  }
  return CodeFragment::expression(target.quote(R"rs(
    #@field_span(_tamro::Serializer::serialize_newtype_struct)(__serializer, #name, #value)
  )rs",
                                               {{"field_span", gen::span_of(*field.source_field)},
                                                {"name", container_name(container)},
                                                {"value", std::move(value)}}));
}

CodeFragment ser_tuple_struct_body(const SerTarget& target, const List<Field>& fields,
                                   const Container& container) {
  // No tag is written in this form, so `mut` depends on the fields alone.
  return CodeFragment::statement_block(target.quote(
      R"rs(
    let #mut __tamro_state =
        _tamro::Serializer::serialize_tuple_struct(__serializer, #name, #len)?;
    #(#stmts)*
    _tamro::ser::SerializeTupleStruct::end(__tamro_state)
  )rs",
      {{"mut", optional_mut_keyword(any_field_serialized(fields))},
       {"name", container_name(container)},
       {"len", tuple_fields_len(fields, target, false)},
       {"stmts",
        ser_tuple_field_stmts(fields, target, false, TupleStateKind::SerializeTupleStruct)}}));
}

CodeFragment ser_struct_body(const SerTarget& target, const List<Field>& fields,
                             const Container& container) {
  constexpr std::uint64_t max_fields = std::numeric_limits<std::uint32_t>::max();
  // Exactly 4294967295 fields still pass; one more panics before any code is built.
  if (fields.size() > max_fields) {
    panic("too many fields in " + container.attributes.naming().name_when_serializing().text +
          ": " + std::to_string(fields.size()) + ", maximum supported count is " +
          std::to_string(max_fields));
  }
  // One flattened field turns the whole struct into a map, its ordinary fields included.
  if (flattens_some_field(fields)) return ser_struct_map_body(target, fields, container);
  return ser_struct_plain_body(target, fields, container);
}

}  // namespace tamro::ser
