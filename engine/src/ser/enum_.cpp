/*
 * Generates the `match` over an enum's variants, one arm each, and the tuple and struct variant
 * bodies that the tagging styles share. An arm is a pattern that binds the fields by reference
 * plus a body chosen by the tagging. The tagging-specific builders call back into the tuple and
 * struct bodies here with a form that says which serializer method to open and which names to
 * pass. Pattern and bodies are joined by the binding names alone, so both sides must derive them
 * in the same way.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::EnumTagging;
using internals::Field;
using internals::Shape;
using internals::Variant;
using syntax::TokenSequence;

namespace {

// Serializing a skipped variant is an error at run time, not at compile time.
TokenSequence skipped_variant_arm(const SerTarget& target, const Variant& variant) {
  TokenSequence rest;
  // Rust needs a pattern that fits the variant's kind even when no field is read: `{ .. }` for
  // named fields, `( .. )` for positional ones, and nothing at all for a unit variant.
  switch (variant.shape) {
    case Shape::Struct: rest = target.quote("{ .. }"); break;
    case Shape::Tuple:
    case Shape::Newtype: rest = target.quote("( .. )"); break;
    case Shape::Unit: break;
  }
  // For variant `B` of enum `E` the message reads "the enum variant E::B cannot be serialized".
  const std::string message = "the enum variant " + target.display_name() +
                              "::" + variant.identifier.text().str() + " cannot be serialized";
  return target.quote(
      R"rs(
    #value_path::#variant #rest => PRIVATE::Err(_tamro::ser::Error::custom(#message)),
  )rs",
      {{"variant", variant.identifier}, {"rest", std::move(rest)}, {"message", message}});
}

// Binds every field by reference, skipped ones included, under the names the bodies read.
TokenSequence variant_pattern(const SerTarget& target, const Variant& variant) {
  switch (variant.shape) {
    case Shape::Struct: {
      List<TokenSequence> members;
      for (std::size_t i = 0; i < variant.fields.size(); ++i) {
        const syntax::TokenTree member = gen::member_token(variant.fields[i].member);
        const syntax::Identifier binding = variant_field_binding(variant.fields, i);
        // The shorthand `ref a` binds under the member's own name, so it fits only when the
        // binding has that name. Otherwise the long form `a: ref b` is written.
        if (binding.text() == member.text) {
          members.push_back(target.quote("ref #m", {{"m", member}}));
        } else {
          members.push_back(target.quote("#m: ref #b", {{"m", member}, {"b", binding}}));
        }
      }
      return target.quote("{ #(#members),* }", {{"members", std::move(members)}});
    }
    // A newtype variant goes through the same path as a tuple and gets one binding, which has to
    // be the `__field0` that `newtype_variant_value` reads.
    case Shape::Tuple:
    case Shape::Newtype:
      return target.quote("(#(ref #bindings),*)", {{"bindings", variant_field_bindings(variant)}});
    case Shape::Unit: return {};
  }
  unreachable();
}

CodeFragment variant_body(const SerTarget& target, const Variant& variant, std::uint32_t index,
                          const Container& container) {
  // An untagged mark on the variant wins over the container's tagging, so one enum can mix tagged
  // and untagged variants.
  if (variant.attributes.is_untagged()) {
    return ser_untagged_variant_body(target, variant, container);
  }
  const EnumTagging& tagging = container.attributes.tagging();
  switch (tagging.kind()) {
    case EnumTagging::Kind::ExternallyTagged:
      return ser_external_variant_body(target, variant, index, container);
    case EnumTagging::Kind::InternallyTagged:
      return ser_internal_variant_body(target, variant, container, tagging.tag());
    case EnumTagging::Kind::AdjacentlyTagged:
      return ser_adjacent_variant_body(target, variant, container, index, tagging.tag(),
                                       tagging.content());
    case EnumTagging::Kind::Untagged: return ser_untagged_variant_body(target, variant, container);
  }
  unreachable();
}

// A skipped variant still needs an arm, or the generated `match` would not be exhaustive. The test
// comes first so that no body is built for it.
TokenSequence ser_variant_arm(const SerTarget& target, const Variant& variant, std::uint32_t index,
                              const Container& container) {
  if (variant.attributes.skips_serializing()) return skipped_variant_arm(target, variant);
  return target.quote("#value_path::#variant #pattern => #body",
                      {{"variant", variant.identifier},
                       {"pattern", variant_pattern(target, variant)},
                       {"body", variant_body(target, variant, index, container).as_match_arm()}});
}

}  // namespace

// Gives the value of a newtype variant's one field as the arm's pattern bound it. The binding is a
// reference already, because the pattern uses `ref`, so no `&` is added. A field-level serialize
// function wraps it; the variant-level one is handled by the callers before they get here.
TokenSequence newtype_variant_value(const SerTarget& target, const Field& field) {
  TokenSequence value = target.quote("__field0");
  const syntax::ExpressionPath* with = field.attributes.serialize_with_path();
  if (with == nullptr) return value;
  return make_field_serialize_with_wrapper(target, *field.type, *with, std::move(value));
}

CodeFragment ser_enum_body(const SerTarget& target, const List<Variant>& variants,
                           const Container& container) {
  // Variant indexes are emitted as `u32`. Checking the count up front keeps the cast in the loop
  // below from truncating.
  if (variants.size() > std::numeric_limits<std::uint32_t>::max()) {
    panic("assertion failed: variants.len() as u64 <= u64::from(u32::MAX)");
  }
  List<TokenSequence> arms;
  // One slot more than the variants, for the catch-all arm.
  arms.reserve(variants.size() + 1);
  // The index is the position among all variants, skipped ones included. With `A`, a skipped `B`
  // and `C`, the index of `C` is 2.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    arms.push_back(ser_variant_arm(target, variants[i], static_cast<std::uint32_t>(i), container));
  }
  // A foreign non-exhaustive enum may have variants that the mirror does not list.
  if (container.attributes.remote_path() != nullptr && container.attributes.is_non_exhaustive()) {
    arms.push_back(target.quote(R"rs(
      ref unrecognized => PRIVATE::Err(_tamro::ser::Error::custom(
          PRIVATE::ser::CannotSerializeVariant(unrecognized))),
    )rs"));
  }
  // An enum without variants yields a `match` with no arms, which Rust accepts for a type that has
  // no values.
  return CodeFragment::expression(
      target.quote("match *#this { #(#arms)* }", {{"arms", std::move(arms)}}));
}

// The names and the index in `form` are read for the external kind alone, so other callers can
// pass a default form. Those callers get a plain tuple, with no trace of the variant in it.
CodeFragment ser_tuple_variant_body(const TupleVariantForm& form, const SerTarget& target,
                                    const List<Field>& fields) {
  const bool external = form.kind == TupleVariantForm::Kind::External;
  const TupleStateKind kind =
      external ? TupleStateKind::SerializeTupleVariant : TupleStateKind::SerializeTuple;
  // When all fields are skipped, no statement borrows the state mutably, and a `mut` would make
  // rustc warn about the user's derive.
  Optional<TokenSequence> mut = optional_mut_keyword(any_field_serialized(fields));
  // The length and the statements walk the same fields with the same skip rules, so the announced
  // count matches what is written. Two plain fields and one with a skip test give `0 + 1 + 1 + if
  // skip { 0 } else { 1 }`.
  TokenSequence len = tuple_fields_len(fields, target, true);
  List<TokenSequence> stmts = ser_tuple_field_stmts(fields, target, true, kind);
  if (!external) {
    return CodeFragment::statement_block(target.quote(
        R"rs(
      let #mut __tamro_state = _tamro::Serializer::serialize_tuple(__serializer, #len)?;
      #(#stmts)*
      _tamro::ser::SerializeTuple::end(__tamro_state)
    )rs",
        {{"mut", std::move(mut)}, {"len", std::move(len)}, {"stmts", std::move(stmts)}}));
  }
  return CodeFragment::statement_block(
      target.quote(R"rs(
    let #mut __tamro_state = _tamro::Serializer::serialize_tuple_variant(
        __serializer, #name, #index, #vname, #len)?;
    #(#stmts)*
    _tamro::ser::SerializeTupleVariant::end(__tamro_state)
  )rs",
                   {{"mut", std::move(mut)},
                    {"name", gen::name_literal(*form.enum_name)},
                    {"index", syntax::u32_lit(form.variant_index)},
                    {"vname", gen::name_literal(*form.variant_name)},
                    {"len", std::move(len)},
                    {"stmts", std::move(stmts)}}));
}

// `name` becomes the name of the emitted struct, or the enum name for the external kind. It is a
// parameter of its own because callers differ: adjacent tagging passes the variant's name, the
// others the container's.
CodeFragment ser_struct_variant_body(const StructVariantForm& form, const SerTarget& target,
                                     const List<Field>& fields,
                                     const internals::SpannedName& name) {
  // One flattened field moves the whole variant to the flatten body, since the entries such a
  // field adds cannot be counted from the declaration. The test looks at the flatten mark alone,
  // so a field that is also skipped has the same effect.
  for (const Field& field : fields) {
    if (field.attributes.is_flattened()) {
      return ser_flatten_variant_body(form, target, fields, name);
    }
  }
  // The internal and untagged kinds both write through an ordinary struct state. This choice has
  // to agree with the serializer call opened in the matching case below, because the field
  // statements name the state's trait.
  const StructStateKind kind = form.kind == StructVariantForm::Kind::External
                                   ? StructStateKind::SerializeStructVariant
                                   : StructStateKind::SerializeStruct;
  TokenSequence len = struct_fields_len(target.quote("0"), fields, target, true);
  List<TokenSequence> stmts = ser_struct_field_stmts(fields, target, true, kind);
  switch (form.kind) {
    case StructVariantForm::Kind::External:
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let #mut __tamro_state = _tamro::Serializer::serialize_struct_variant(
            __serializer, #name, #index, #vname, #len,)?;
        #(#stmts)*
        _tamro::ser::SerializeStructVariant::end(__tamro_state)
      )rs",
                       {{"mut", optional_mut_keyword(any_field_serialized(fields))},
                        {"name", gen::name_literal(name)},
                        {"index", syntax::u32_lit(form.variant_index)},
                        {"vname", gen::name_literal(*form.variant_name)},
                        {"len", std::move(len)},
                        {"stmts", std::move(stmts)}}));
    // The tag is written ahead of the fields and adds one to the length: two plain fields give `0
    // + 1 + 1 + 1`, that is 3.
    case StructVariantForm::Kind::Internal:
      // The tag entry always borrows the state.
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let mut __tamro_state = _tamro::Serializer::serialize_struct(
            __serializer, #name, #len + 1,)?;
        _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, #tag, #vname,)?;
        #(#stmts)*
        _tamro::ser::SerializeStruct::end(__tamro_state)
      )rs",
                       {{"name", gen::name_literal(name)},
                        {"len", std::move(len)},
                        {"tag", form.tag},
                        {"vname", gen::name_literal(*form.variant_name)},
                        {"stmts", std::move(stmts)}}));
    // The variant's name is not passed to the serializer, so nothing in the output says which
    // variant it was.
    case StructVariantForm::Kind::Untagged:
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let #mut __tamro_state = _tamro::Serializer::serialize_struct(__serializer, #name, #len,)?;
        #(#stmts)*
        _tamro::ser::SerializeStruct::end(__tamro_state)
      )rs",
                       {{"mut", optional_mut_keyword(any_field_serialized(fields))},
                        {"name", gen::name_literal(name)},
                        {"len", std::move(len)},
                        {"stmts", std::move(stmts)}}));
  }
  unreachable();
}

}  // namespace tamro::ser
