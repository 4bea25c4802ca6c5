/*
 * Turns the `#[tamro(...)]` lists of one enum variant into a `VariantAttrs`. Each item is matched
 * by its key, read by the fitting reader and put into a set of slots that lasts for the whole
 * variant, so a key repeated in a second list is still caught as a duplicate. Only when all lists
 * are walked are the slots emptied into the result, because taking a value earlier would lose that
 * check. Malformed syntax and unknown keys are returned and end the current list; other problems
 * go to the collector and the walk continues.
 */
#include "internals/attr_variant.hpp"

#include <string>
#include <utility>

#include "internals/attr_readers.hpp"
#include "internals/attr_slots.hpp"
#include "internals/ctxt.hpp"

namespace tamro::internals {

using syntax::CompileError;
using syntax::NestedAttribute;
using syntax::SyntaxVariant;

namespace {

// The word given to a slot is the key its duplicate report names, whichever item tried to fill it:
// `with` after `serialize_with` is reported as a duplicate `serialize_with`. Both sides of
// `rename`, `rename_all` and `bound` use the shared key, so their reports do not tell the sides
// apart.
struct VariantSlots {
  explicit VariantSlots(const ErrorCollector& c)
      : ser_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        de_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        aliases(MultiAttrSlot<SpannedName>::empty(c, words::RENAME)),
        skip_deserializing(FlagSlot::empty(c, words::SKIP_DESERIALIZING)),
        skip_serializing(FlagSlot::empty(c, words::SKIP_SERIALIZING)),
        ser_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        de_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        ser_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        de_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        other(FlagSlot::empty(c, words::OTHER)),
        serialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::SERIALIZE_WITH)),
        deserialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::DESERIALIZE_WITH)),
        borrow(AttrSlot<BorrowSpec>::empty(c, words::BORROW)),
        untagged(FlagSlot::empty(c, words::UNTAGGED)) {}

  AttrSlot<SpannedName> ser_name;
  AttrSlot<SpannedName> de_name;
  MultiAttrSlot<SpannedName> aliases;
  FlagSlot skip_deserializing;
  FlagSlot skip_serializing;
  AttrSlot<RenamingRule> ser_rule;
  AttrSlot<RenamingRule> de_rule;
  AttrSlot<BoundList> ser_bound;
  AttrSlot<BoundList> de_bound;
  FlagSlot other;
  AttrSlot<syntax::ExpressionPath> serialize_with;
  AttrSlot<syntax::ExpressionPath> deserialize_with;
  AttrSlot<BorrowSpec> borrow;
  FlagSlot untagged;
};

// True for `V(T)`; false for `V`, `V(T, U)` and `V { a: T }`.
bool is_newtype_variant(const SyntaxVariant& variant) {
  return variant.fields.kind == syntax::FieldListKind::Unnamed && variant.fields.fields.size() == 1;
}

// Handles one item. A returned error ends the walk of the current list, while an empty result lets
// it go on, even if a problem was reported on the way.
Optional<CompileError> parse_variant_attr_item(VariantSlots& slots, const ErrorCollector& collector,
                                               const SyntaxVariant& variant,
                                               NestedAttribute& nested) {
  // Must be made before a reader consumes tokens, since it records where the item starts for the
  // unknown-key error below.
  const ItemSpan item_span(nested);
  const syntax::SyntaxPath& path = nested.path;
  const auto is = [&](AttributeWord word) { return path_is_attribute_word(path, word); };

  if (is(words::RENAME)) {
    auto values = read_rename_values(collector, nested);
    if (!values) return values.error();
    store_rename_values(path, std::move(*values), slots.ser_name, slots.de_name, slots.aliases);
  } else if (is(words::ALIAS)) {
    auto alias = read_string_value(collector, words::ALIAS, nested);
    if (!alias) return alias.error();
    // There are two layers to check: the outer error means broken syntax, and an absent value
    // inside means the problem was already reported. Repeated aliases simply add up, with no
    // duplicate report.
    if (alias->has_value()) slots.aliases.push(path, SpannedName::from_string_literal(**alias));
  } else if (is(words::RENAME_ALL)) {
    // Has to be asked before the read, which consumes the `=`. It keeps an unknown rule in
    // `rename_all = "..."` from being reported once per side.
    const bool single_value_form = item_has_value(nested);
    auto literals = read_ser_de_lits_single(collector, words::RENAME_ALL, nested);
    if (!literals) return literals.error();
    store_rename_rules(collector, path, *literals, single_value_form, slots.ser_rule,
                       slots.de_rule);
  } else if (is(words::SKIP)) {
    // Shares its flags with the two one-sided keys, so `skip, skip_serializing` reports the second
    // item as a duplicate `skip_serializing`.
    slots.skip_serializing.raise(path);
    slots.skip_deserializing.raise(path);
  } else if (is(words::SKIP_DESERIALIZING)) {
    slots.skip_deserializing.raise(path);
  } else if (is(words::SKIP_SERIALIZING)) {
    slots.skip_serializing.raise(path);
  } else if (is(words::OTHER)) {
    slots.other.raise(path);
  } else if (is(words::BOUND)) {
    auto bounds = read_bound_values(collector, nested);
    if (!bounds) return bounds.error();
    // Each side is stored on its own, so a list giving only `serialize` leaves the other slot open
    // for a later `bound` item.
    slots.ser_bound.store_if_some(path, std::move(bounds->ser));
    slots.de_bound.store_if_some(path, std::move(bounds->de));
  } else if (is(words::WITH)) {
    auto module = string_value_to_expr_path(collector, words::WITH, nested);
    if (!module) return module.error();
    if (module->has_value()) {
      // `with = "m"` fills the two slots with `m::serialize` and `m::deserialize`. The sides are
      // independent: if `serialize_with` came first, that function stays and a duplicate is
      // reported, while `m::deserialize` is still stored.
      slots.serialize_with.store(path, path_with_segment(**module, "serialize"));
      slots.deserialize_with.store(path, path_with_segment(**module, "deserialize"));
    }
  } else if (is(words::SERIALIZE_WITH)) {
    auto function = string_value_to_expr_path(collector, words::SERIALIZE_WITH, nested);
    if (!function) return function.error();
    slots.serialize_with.store_if_some(path, std::move(*function));
  } else if (is(words::DESERIALIZE_WITH)) {
    auto function = string_value_to_expr_path(collector, words::DESERIALIZE_WITH, nested);
    if (!function) return function.error();
    slots.deserialize_with.store_if_some(path, std::move(*function));
  } else if (is(words::BORROW)) {
    // A bare `borrow` leaves the lifetimes absent. That differs from an empty set, which is what
    // `borrow = "..."` gives after a reported problem.
    BorrowSpec spec{path, std::nullopt};
    if (item_has_value(nested)) {
      auto lifetimes = string_value_to_lifetimes(collector, nested);
      if (!lifetimes) return lifetimes.error();
      spec.lifetimes = std::move(*lifetimes);
    }
    // The lifetimes are read (and their problems reported) before the placement is judged.
    if (is_newtype_variant(variant)) {
      slots.borrow.store(path, std::move(spec));
    } else {
      // Reported on the whole variant and not returned, so the items after it are still read.
      collector.report_spanned(variant, "#[tamro(borrow)] may only be used on newtype variants");
    }
  } else if (is(words::UNTAGGED)) {
    slots.untagged.raise(path);
  } else {
    // Ends this list: in `#[tamro(foo, rename = "x")]` the rename is never read. Other attributes
    // of the variant are still walked.
    return item_span.error(
        nested, "unknown tamro variant attribute `" + path_text_without_blanks(path) + "`");
  }
  return std::nullopt;
}

}  // namespace

VariantAttrs::VariantAttrs(VariantAttrs&&) noexcept = default;
VariantAttrs& VariantAttrs::operator=(VariantAttrs&&) noexcept = default;
VariantAttrs::~VariantAttrs() = default;

VariantAttrs build_variant_attrs(const ErrorCollector& collector, const SyntaxVariant& variant) {
  VariantSlots slots(collector);
  for (const syntax::Attribute& attribute : variant.attrs) {
    // The returned bool is not needed, as attributes with another path are just passed over.
    walk_tamro_attribute(collector, attribute, [&](NestedAttribute& nested) {
      return parse_variant_attr_item(slots, collector, variant, nested);
    });
  }

  SpannedName source = SpannedName::from_identifier(strip_raw_prefix(variant.ident));
  VariantAttrs attrs(Naming::assemble(std::move(source), std::move(slots.ser_name),
                                      std::move(slots.de_name), std::move(slots.aliases)));
  // A side with no rule, or whose rule was unknown and so never stored, falls back to `None`.
  attrs.rename_all_pair_ = {std::move(slots.ser_rule).take().value_or(RenamingRule::None),
                            std::move(slots.de_rule).take().value_or(RenamingRule::None)};
  // Stays optional, so a variant without `bound` can be told from one whose bound list is empty.
  attrs.ser_bound_list_ = std::move(slots.ser_bound).take();
  attrs.de_bound_list_ = std::move(slots.de_bound).take();
  attrs.skip_deserializing_flag_ = slots.skip_deserializing.is_raised();
  attrs.skip_serializing_flag_ = slots.skip_serializing.is_raised();
  attrs.other_flag_ = slots.other.is_raised();
  attrs.serialize_with_path_ = std::move(slots.serialize_with).take();
  attrs.deserialize_with_path_ = std::move(slots.deserialize_with).take();
  attrs.borrow_spec_ = std::move(slots.borrow).take();
  attrs.untagged_flag_ = slots.untagged.is_raised();
  return attrs;
}

}  // namespace tamro::internals
