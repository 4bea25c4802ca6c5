#include "internals/attr_container.hpp"

#include <string>
#include <utility>

#include "internals/attr_keys.hpp"
#include "internals/attr_slots.hpp"
#include "internals/ctxt.hpp"

namespace tamro::internals {

using syntax::FieldListKind;
using syntax::ItemKind;
using syntax::ParsedItem;

namespace {

// `repr(...)` arguments one token at a time, groups not entered; any other form is ignored.
bool scan_repr_for_packed(const syntax::Attribute& attribute) {
  const syntax::MetaList* list = attribute.list();
  if (list == nullptr || list->delimiter.delimiter != syntax::Delimiter::Parenthesis) return false;
  // In `repr(C, packed(2))` the word `packed` is a token of its own, followed by a group, so it is
  // found. In `repr(align(8))` the tokens are `align` and a group, and the answer is false.
  for (const syntax::TokenTree& token : list->tokens) {
    if (token.is_ident("packed")) return true;
  }
  return false;
}

// Turns the three tagging words into one tagging. The slots are taken by value because they are
// used up here, and their tokens are kept so that errors can point at the attributes. Combinations
// that make no sense are reported and treated as externally tagged, so the caller gets a usable
// value in any case. Structs come through here too: one with a tag becomes internally tagged.
EnumTagging resolve_enum_tagging(const ErrorCollector& collector, const ParsedItem& item,
                                 FlagSlot untagged_slot, AttrSlot<std::string> tag_slot,
                                 AttrSlot<std::string> content_slot) {
  Optional<syntax::TokenSequence> untagged = std::move(untagged_slot).take_with_tokens();
  auto tag = std::move(tag_slot).take_with_tokens();
  auto content = std::move(content_slot).take_with_tokens();

  if (!untagged && !tag && !content) return EnumTagging::externally_tagged();
  if (untagged && !tag && !content) return EnumTagging::untagged();
  if (!untagged && tag && !content) {
    // Structs have no enum body and skip this check.
    if (const syntax::EnumBody* body = item.enum_body()) {
      for (const syntax::SyntaxVariant& variant : body->variants) {
        // `V()` and `V(A, B)` are refused, while `V(A)`, `V` and `V { a: A }` pass.
        if (variant.fields.kind == FieldListKind::Unnamed && variant.fields.fields.size() != 1) {
          collector.report_spanned(variant,
                                   "#[tamro(tag = \"...\")] cannot be used with tuple variants");
          // One report per enum is enough; later tuple variants stay silent, and the tagging is
          // still returned as internal.
          break;
        }
      }
    }
    return EnumTagging::internally_tagged(std::move(tag->second));
  }
  if (!untagged && tag && content) {
    return EnumTagging::adjacently_tagged(std::move(tag->second), std::move(content->second));
  }
  if (!untagged && !tag && content) {
    // A content key means nothing without a tag, so the report points at the content attribute,
    // the only one present.
    collector.report_spanned(content->first,
                             "#[tamro(tag = \"...\", content = \"...\")] must be used together");
    return EnumTagging::externally_tagged();
  }
  // Untagged together with a tag or a content key: reported at every key involved.
  const char* message = tag && content
                            ? "untagged enum cannot have #[tamro(tag = \"...\", content = \"...\")]"
                        : tag ? "enum cannot be both untagged and internally tagged"
                              : "untagged enum cannot have #[tamro(content = \"...\")]";
  // Every combination without `untagged` has returned by now, as has `untagged` on its own. So
  // `untagged` holds a value that can be dereferenced, and at least one of the other two is set.
  collector.report_spanned(*untagged, message);
  if (tag) collector.report_spanned(tag->first, message);
  if (content) collector.report_spanned(content->first, message);
  return EnumTagging::externally_tagged();
}

// Yields a special kind only for an enum carrying exactly one of the two flags; conflicts and
// misplaced flags are reported and count as NotIdentifier.
IdentifierKind resolve_identifier_kind(const ErrorCollector& collector, const ParsedItem& item,
                                       FlagSlot field_identifier_slot,
                                       FlagSlot variant_identifier_slot) {
  Optional<syntax::TokenSequence> field = std::move(field_identifier_slot).take_with_tokens();
  Optional<syntax::TokenSequence> variant = std::move(variant_identifier_slot).take_with_tokens();
  const bool is_enum = item.kind() == ItemKind::Enum;
  // Comes before the enum checks, so a struct with both flags gets only the conflict errors, one
  // at each flag.
  if (field && variant) {
    const char* message =
        "#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be set";
    collector.report_spanned(*field, message);
    collector.report_spanned(*variant, message);
    return IdentifierKind::NotIdentifier;
  }
  if (field) {
    if (is_enum) return IdentifierKind::FieldIdentifier;
    // Points at the item's keyword and not at the attribute, since the kind of item is what does
    // not fit.
    collector.report_spanned(item.keyword,
                             "#[tamro(field_identifier)] can only be used on an enum");
    return IdentifierKind::NotIdentifier;
  }
  if (variant) {
    if (is_enum) return IdentifierKind::VariantIdentifier;
    collector.report_spanned(item.keyword,
                             "#[tamro(variant_identifier)] can only be used on an enum");
    return IdentifierKind::NotIdentifier;
  }
  return IdentifierKind::NotIdentifier;
}

}  // namespace

ContainerAttrs::ContainerAttrs(ContainerAttrs&&) noexcept = default;
ContainerAttrs& ContainerAttrs::operator=(ContainerAttrs&&) noexcept = default;
ContainerAttrs::~ContainerAttrs() = default;

ContainerAttrs build_container_attrs(const ErrorCollector& collector, const ParsedItem& item) {
  AttrSlots slots(collector);
  const AttrNode node = AttrNode::of_item(item);
  bool non_exhaustive = false;
  bool packed = false;

  for (const syntax::Attribute& attribute : item.attrs) {
    const bool walked = read_tamro_attribute(slots, collector, node, attribute);
    if (!walked && tamro::holds_alternative<Absent>(attribute.meta) &&
        path_is_attribute_word(attribute.path, words::NON_EXHAUSTIVE)) {
      non_exhaustive = true;
    }
  }
  for (const syntax::Attribute& attribute : item.attrs) {
    if (path_is_attribute_word(attribute.path, words::REPR) && scan_repr_for_packed(attribute)) {
      packed = true;
    }
  }

  const SpannedName source = SpannedName::from_identifier(strip_raw_prefix(item.ident));
  ContainerAttrs attrs(
      Naming::assemble(source, std::move(slots.ser_name), std::move(slots.de_name)));
  attrs.transparent_flag_ = slots.transparent.is_raised();
  attrs.deny_unknown_flag_ = slots.deny_unknown_fields.is_raised();
  attrs.default_kind_ = std::move(slots.default_kind).take().value_or(FieldDefault::absent());
  attrs.rename_all_pair_ = {std::move(slots.ser_rule).take().value_or(RenamingRule::None),
                            std::move(slots.de_rule).take().value_or(RenamingRule::None)};
  attrs.rename_all_fields_pair_ = {
      std::move(slots.ser_fields_rule).take().value_or(RenamingRule::None),
      std::move(slots.de_fields_rule).take().value_or(RenamingRule::None)};
  attrs.ser_bound_list_ = std::move(slots.ser_bound).take();
  attrs.de_bound_list_ = std::move(slots.de_bound).take();
  attrs.tagging_ = resolve_enum_tagging(collector, item, std::move(slots.untagged),
                                        std::move(slots.tag), std::move(slots.content));
  attrs.from_type_ = std::move(slots.from).take();
  attrs.try_from_type_ = std::move(slots.try_from).take();
  attrs.into_type_ = std::move(slots.into).take();
  attrs.remote_path_ = std::move(slots.remote).take();
  attrs.identifier_kind_ = resolve_identifier_kind(
      collector, item, std::move(slots.field_identifier), std::move(slots.variant_identifier));
  attrs.crate_path_ = std::move(slots.crate_path).take();
  attrs.packed_repr_flag_ = packed;
  attrs.expecting_text_ = std::move(slots.expecting).take();
  attrs.non_exhaustive_flag_ = non_exhaustive;
  return attrs;
}

}  // namespace tamro::internals
