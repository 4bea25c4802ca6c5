/*
 * Turns the attributes of one field into a FieldAttrs record. The keys are first collected into
 * slots, then values implied by the context go only into slots that are still empty, and at the
 * end the slots are emptied into the record, so the order of these phases decides which source
 * wins. Problems take two routes: a value that can be read but not accepted is reported to the
 * collector and reading goes on, while a returned CompileError goes back to the attribute walk,
 * which hands it to the same collector.
 */
#include "internals/attr_field.hpp"

#include <string>
#include <utility>

#include "internals/attr_readers.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/ctxt.hpp"
#include "internals/private_path.hpp"

namespace tamro::internals {

using syntax::CompileError;
using syntax::NestedAttribute;
using syntax::SyntaxField;

namespace {

// Working state while the attributes are read. Keys and slots do not match one to one: `with`
// fills both function slots, `skip` raises both flags, and `rename` feeds the two names and the
// aliases.
struct FieldSlots {
  explicit FieldSlots(const ErrorCollector& c)
      : ser_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        de_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        aliases(MultiAttrSlot<SpannedName>::empty(c, words::RENAME)),
        skip_serializing(FlagSlot::empty(c, words::SKIP_SERIALIZING)),
        skip_deserializing(FlagSlot::empty(c, words::SKIP_DESERIALIZING)),
        skip_serializing_if(AttrSlot<syntax::ExpressionPath>::empty(c, words::SKIP_SERIALIZING_IF)),
        default_kind(AttrSlot<FieldDefault>::empty(c, words::DEFAULT)),
        serialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::SERIALIZE_WITH)),
        deserialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::DESERIALIZE_WITH)),
        ser_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        de_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        borrowed_lifetimes(AttrSlot<LifetimeSet>::empty(c, words::BORROW)),
        getter(AttrSlot<syntax::ExpressionPath>::empty(c, words::GETTER)),
        flatten(FlagSlot::empty(c, words::FLATTEN)) {}

  AttrSlot<SpannedName> ser_name;
  AttrSlot<SpannedName> de_name;
  // Takes the `alias` values and also each deserialize name given by `rename`.
  MultiAttrSlot<SpannedName> aliases;
  FlagSlot skip_serializing;
  FlagSlot skip_deserializing;
  AttrSlot<syntax::ExpressionPath> skip_serializing_if;
  // A missing default is the empty slot here, not a stored `Absent`; that is what lets the default
  // for skipped fields be filled in later. The empty slot becomes `Absent` when the record is
  // built.
  AttrSlot<FieldDefault> default_kind;
  AttrSlot<syntax::ExpressionPath> serialize_with;
  AttrSlot<syntax::ExpressionPath> deserialize_with;
  // An empty slot means that `bound` did not give this side; a stored empty list is a given value.
  AttrSlot<BoundList> ser_bound;
  AttrSlot<BoundList> de_bound;
  AttrSlot<LifetimeSet> borrowed_lifetimes;
  AttrSlot<syntax::ExpressionPath> getter;
  FlagSlot flatten;
};

// A `borrow` of the field itself or of its newtype variant. `listed` is absent for a bare
// `borrow`, which takes every lifetime of the field's type.
void apply_borrow(FieldSlots& slots, const ErrorCollector& collector, const SpannedName& name,
                  const SyntaxField& field, const syntax::SyntaxPath& path,
                  Optional<LifetimeSet> listed) {
  // Without a result there is nothing to borrow, and the slot is left as it was.
  Optional<LifetimeSet> borrowable = lifetimes_borrowable_in_field(collector, name, field);
  if (!borrowable) return;
  if (!listed) {
    slots.borrowed_lifetimes.store(path, std::move(*borrowable));
    return;
  }
  // A listed lifetime that the field does not have is reported and the loop continues, so each
  // wrong one gets its own message. For borrowable `'a` and a list of `'a` and `'b`, only `'b` is
  // reported.
  for (const syntax::LifetimeName& lifetime : *listed) {
    if (borrowable->contains(lifetime)) continue;
    std::string message = "field `";
    name.write_text(message);
    message += "` does not have lifetime ";
    message += lifetime.text();
    collector.report_spanned(field, std::move(message));
  }
  // Stored as listed, the lifetimes just reported included.
  slots.borrowed_lifetimes.store(path, std::move(*listed));
}

// Reads one key and its value into the slots. An empty result means the key was dealt with,
// possibly with a report to the collector; a CompileError means the tokens could not be read as
// this key needs, or that the key is unknown.
Optional<CompileError> parse_field_attr_item(FieldSlots& slots, const ErrorCollector& collector,
                                             const SpannedName& name, const SyntaxField& field,
                                             NestedAttribute& nested) {
  // Has to be made before a branch reads the value, since it records where the input stood right
  // after the path.
  const ItemSpan item_span(nested);
  const syntax::SyntaxPath& path = nested.path;
  const auto is = [&](AttributeWord word) { return path_is_attribute_word(path, word); };
  // `key = "path"` stored into `slot`.
  const auto read_path_into =
      [&](AttributeWord key, AttrSlot<syntax::ExpressionPath>& slot) -> Optional<CompileError> {
    // Two levels of failure: the outer one is passed up, while an empty inner value was already
    // reported and simply leaves the slot alone.
    auto function = string_value_to_expr_path(collector, key, nested);
    if (!function) return function.error();
    slot.store_if_some(path, std::move(*function));
    return std::nullopt;
  };

  if (is(words::RENAME)) {
    auto values = read_rename_values(collector, nested);
    if (!values) return values.error();
    store_rename_values(path, std::move(*values), slots.ser_name, slots.de_name, slots.aliases);
  } else if (is(words::ALIAS)) {
    auto alias = read_string_value(collector, words::ALIAS, nested);
    if (!alias) return alias.error();
    if (alias->has_value()) slots.aliases.push(path, SpannedName::from_string_literal(**alias));
  } else if (is(words::DEFAULT)) {
    // A bare `default` asks for the type's default and `default = "path"` for a function call. The
    // test only peeks, so the `=` is still there for the reader.
    if (item_has_value(nested)) {
      auto function = string_value_to_expr_path(collector, words::DEFAULT, nested);
      if (!function) return function.error();
      if (function->has_value()) {
        slots.default_kind.store(path, FieldDefault::call_path(std::move(**function)));
      }
    } else {
      slots.default_kind.store(path, FieldDefault::type_default());
    }
  } else if (is(words::SKIP_SERIALIZING)) {
    slots.skip_serializing.raise(path);
  } else if (is(words::SKIP_DESERIALIZING)) {
    slots.skip_deserializing.raise(path);
  } else if (is(words::SKIP)) {
    // There is no separate state for `skip`: afterwards it looks the same as writing both single
    // keys, and so it also brings in the default for skipped fields.
    slots.skip_serializing.raise(path);
    slots.skip_deserializing.raise(path);
  } else if (is(words::SKIP_SERIALIZING_IF)) {
    return read_path_into(words::SKIP_SERIALIZING_IF, slots.skip_serializing_if);
  } else if (is(words::SERIALIZE_WITH)) {
    return read_path_into(words::SERIALIZE_WITH, slots.serialize_with);
  } else if (is(words::DESERIALIZE_WITH)) {
    return read_path_into(words::DESERIALIZE_WITH, slots.deserialize_with);
  } else if (is(words::WITH)) {
    auto module = string_value_to_expr_path(collector, words::WITH, nested);
    if (!module) return module.error();
    if (module->has_value()) {
      // `with = "m"` is stored as `m::serialize` and `m::deserialize` in the same slots that
      // `serialize_with` and `deserialize_with` use, so later code sees no difference.
      slots.serialize_with.store(path, path_with_segment(**module, "serialize"));
      slots.deserialize_with.store(path, path_with_segment(**module, "deserialize"));
    }
  } else if (is(words::BOUND)) {
    auto bounds = read_bound_values(collector, nested);
    if (!bounds) return bounds.error();
    // The sides are independent: `bound(serialize = "...")` leaves the deserialize slot empty.
    slots.ser_bound.store_if_some(path, std::move(bounds->ser));
    slots.de_bound.store_if_some(path, std::move(bounds->de));
  } else if (is(words::BORROW)) {
    // Stays absent for a bare `borrow`. A value that was reported as unusable gives a present but
    // empty set instead, which ends up stored as no lifetimes.
    Optional<LifetimeSet> listed;
    if (item_has_value(nested)) {
      auto lifetimes = string_value_to_lifetimes(collector, nested);
      if (!lifetimes) return lifetimes.error();
      listed = std::move(*lifetimes);
    }
    apply_borrow(slots, collector, name, field, path, std::move(listed));
  } else if (is(words::GETTER)) {
    return read_path_into(words::GETTER, slots.getter);
  } else if (is(words::FLATTEN)) {
    slots.flatten.raise(path);
  } else {
    return item_span.error(
        nested, "unknown tamro field attribute `" + path_text_without_blanks(path) + "`");
  }
  return std::nullopt;
}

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
  FieldSlots slots(collector);

  // Unnamed fields are called by their position, so the second field of a tuple is named "1".
  SpannedName source = field.ident
                           ? SpannedName::from_identifier(strip_raw_prefix(*field.ident))
                           : SpannedName{std::to_string(position), syntax::Span::call_site()};

  // The variant's `borrow` counts as the field's own, read first, so that a `borrow` on the
  // field itself is the duplicate.
  if (variant != nullptr) {
    if (const BorrowSpec* spec = variant->borrow_spec()) {
      apply_borrow(slots, collector, source, field, spec->attr_path, spec->lifetimes);
    }
  }

  // Attributes other than `tamro` are passed over by the walk, so the whole list can be handed to
  // it.
  for (const syntax::Attribute& attribute : field.attrs) {
    walk_tamro_attribute(collector, attribute, [&](NestedAttribute& nested) {
      return parse_field_attr_item(slots, collector, source, field, nested);
    });
  }

  // A field that is not read from the input still needs a value. A container default already
  // supplies one, and an explicit `default` on the field is kept by `store_if_empty`. This must
  // follow the loop, because `default` may be written after `skip`.
  if (container_default.is_absent() && slots.skip_deserializing.is_raised()) {
    slots.default_kind.store_if_empty(FieldDefault::type_default());
  }

  LifetimeSet borrowed = std::move(slots.borrowed_lifetimes).take().value_or(LifetimeSet());
  // No explicit lifetimes: a type that borrows implicitly contributes the lifetimes found in it,
  // and other types leave the set empty.
  if (borrowed.empty()) {
    if (type_borrows_implicitly(field.type)) gather_type_lifetimes(field.type, borrowed);
  } else if (matches_cow_type(field.type, is_plain_str_type)) {
    // An explicit `borrow` on a Cow of a string or byte slice selects a borrowing helper, but only
    // if neither `with` nor `deserialize_with` has filled the slot.
    slots.deserialize_with.store_if_empty(private_de_function(private_ident, "borrow_cow_str"));
  } else if (matches_cow_type(field.type, is_byte_slice_type)) {
    slots.deserialize_with.store_if_empty(private_de_function(private_ident, "borrow_cow_bytes"));
  }

  // `source` is moved away here, which is possible only because the walks that use it in their
  // messages are finished.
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
