/*
 * Reads the attributes of one enum variant into a set of slots, then empties those slots into a
 * `VariantAttrs` record. Reading has to finish first, because each slot is moved out once when the
 * record is filled. The special members are defaulted here, out of line.
 */
#include "internals/attr_variant.hpp"

#include <string>
#include <utility>

#include "internals/attr_keys.hpp"
#include "internals/attr_slots.hpp"
#include "internals/ctxt.hpp"

namespace tamro::internals {

using syntax::SyntaxVariant;

VariantAttrs::VariantAttrs(VariantAttrs&&) noexcept = default;
VariantAttrs& VariantAttrs::operator=(VariantAttrs&&) noexcept = default;
VariantAttrs::~VariantAttrs() = default;

VariantAttrs build_variant_attrs(const ErrorCollector& collector, const SyntaxVariant& variant) {
  AttrSlots slots(collector);
  const AttrNode node = AttrNode::of_variant(variant);
  for (const syntax::Attribute& attribute : variant.attrs) {
    read_tamro_attribute(slots, collector, node, attribute);
  }

  SpannedName source = SpannedName::from_identifier(strip_raw_prefix(variant.ident));
  // The names go in through the private constructor; the remaining members are assigned afterwards
  // through friendship.
  VariantAttrs attrs(Naming::assemble(std::move(source), std::move(slots.ser_name),
                                      std::move(slots.de_name), std::move(slots.aliases)));
  // A side without a rule becomes `RenamingRule::None`, which `with_fallback` treats as unset, so
  // the other pair's rule can still take its place there.
  attrs.rename_all_pair_ = {std::move(slots.ser_rule).take().value_or(RenamingRule::None),
                            std::move(slots.de_rule).take().value_or(RenamingRule::None)};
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
