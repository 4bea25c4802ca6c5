#include "internals/attr_container.hpp"

#include <string>
#include <utility>

#include "internals/attr_readers.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/ctxt.hpp"
#include "syntax/printer.hpp"

namespace tamro::internals {

using syntax::CompileError;
using syntax::FieldListKind;
using syntax::ItemKind;
using syntax::NestedAttribute;
using syntax::ParsedItem;

namespace {

struct ContainerSlots {
  explicit ContainerSlots(const ErrorCollector& c)
      : ser_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        de_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        transparent(FlagSlot::empty(c, words::TRANSPARENT)),
        deny_unknown_fields(FlagSlot::empty(c, words::DENY_UNKNOWN_FIELDS)),
        default_kind(AttrSlot<FieldDefault>::empty(c, words::DEFAULT)),
        ser_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        de_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        ser_fields_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL_FIELDS)),
        de_fields_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL_FIELDS)),
        ser_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        de_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        untagged(FlagSlot::empty(c, words::UNTAGGED)),
        tag(AttrSlot<std::string>::empty(c, words::TAG)),
        content(AttrSlot<std::string>::empty(c, words::CONTENT)),
        from(AttrSlot<syntax::SyntaxType>::empty(c, words::FROM)),
        try_from(AttrSlot<syntax::SyntaxType>::empty(c, words::TRY_FROM)),
        into(AttrSlot<syntax::SyntaxType>::empty(c, words::INTO)),
        remote(AttrSlot<syntax::SyntaxPath>::empty(c, words::REMOTE)),
        field_identifier(FlagSlot::empty(c, words::FIELD_IDENTIFIER)),
        variant_identifier(FlagSlot::empty(c, words::VARIANT_IDENTIFIER)),
        crate_path(AttrSlot<syntax::SyntaxPath>::empty(c, words::CRATE)),
        expecting(AttrSlot<std::string>::empty(c, words::EXPECTING)) {}

  AttrSlot<SpannedName> ser_name;
  AttrSlot<SpannedName> de_name;
  FlagSlot transparent;
  FlagSlot deny_unknown_fields;
  AttrSlot<FieldDefault> default_kind;
  AttrSlot<RenamingRule> ser_rule;
  AttrSlot<RenamingRule> de_rule;
  AttrSlot<RenamingRule> ser_fields_rule;
  AttrSlot<RenamingRule> de_fields_rule;
  AttrSlot<BoundList> ser_bound;
  AttrSlot<BoundList> de_bound;
  FlagSlot untagged;
  AttrSlot<std::string> tag;
  AttrSlot<std::string> content;
  AttrSlot<syntax::SyntaxType> from;
  AttrSlot<syntax::SyntaxType> try_from;
  AttrSlot<syntax::SyntaxType> into;
  AttrSlot<syntax::SyntaxPath> remote;
  FlagSlot field_identifier;
  FlagSlot variant_identifier;
  AttrSlot<syntax::SyntaxPath> crate_path;
  AttrSlot<std::string> expecting;
};

Optional<SpannedName> name_from(const Optional<syntax::StringLiteral>& literal) {
  if (!literal) return std::nullopt;
  return SpannedName::from_string_literal(*literal);
}

bool is_struct_with_fields(const ParsedItem& item) {
  const syntax::StructBody* body = item.struct_body();
  return body != nullptr && body->fields.kind != FieldListKind::Unit;
}

bool is_struct_with_named_fields(const ParsedItem& item) {
  const syntax::StructBody* body = item.struct_body();
  return body != nullptr && body->fields.kind == FieldListKind::Named;
}

Optional<CompileError> parse_container_attr_item(ContainerSlots& slots,
                                                 const ErrorCollector& collector,
                                                 const ParsedItem& item, NestedAttribute& nested) {
  const ItemSpan item_span(nested);
  const syntax::SyntaxPath& path = nested.path;
  const auto is = [&](AttributeWord word) { return path_is_attribute_word(path, word); };
  const bool is_enum = item.kind() == ItemKind::Enum;

  if (is(words::RENAME)) {
    auto names = read_ser_de_lits_single(collector, words::RENAME, nested);
    if (!names) return names.error();
    slots.ser_name.store_if_some(path, name_from(names->ser));
    slots.de_name.store_if_some(path, name_from(names->de));
  } else if (is(words::RENAME_ALL)) {
    const bool single_value_form = item_has_value(nested);
    auto literals = read_ser_de_lits_single(collector, words::RENAME_ALL, nested);
    if (!literals) return literals.error();
    store_rename_rules(collector, path, *literals, single_value_form, slots.ser_rule,
                       slots.de_rule);
  } else if (is(words::RENAME_ALL_FIELDS)) {
    const bool single_value_form = item_has_value(nested);
    auto literals = read_ser_de_lits_single(collector, words::RENAME_ALL_FIELDS, nested);
    if (!literals) return literals.error();
    if (is_enum) {
      store_rename_rules(collector, path, *literals, single_value_form, slots.ser_fields_rule,
                         slots.de_fields_rule);
    } else {
      collector.push_parse_error(
          item_span.error(nested, "#[tamro(rename_all_fields)] can only be used on enums"));
    }
  } else if (is(words::TRANSPARENT)) {
    slots.transparent.raise(path);
  } else if (is(words::DENY_UNKNOWN_FIELDS)) {
    slots.deny_unknown_fields.raise(path);
  } else if (is(words::DEFAULT)) {
    if (item_has_value(nested)) {
      auto function = string_value_to_expr_path(collector, words::DEFAULT, nested);
      if (!function) return function.error();
      if (function->has_value()) {
        if (is_struct_with_fields(item)) {
          slots.default_kind.store(path, FieldDefault::call_path(std::move(**function)));
        } else if (item.kind() == ItemKind::Struct) {
          collector.push_parse_error(item_span.error(
              nested, "#[tamro(default = \"...\")] can only be used on structs that have fields"));
        } else {
          collector.push_parse_error(
              item_span.error(nested, "#[tamro(default = \"...\")] can only be used on structs"));
        }
      }
    } else if (is_struct_with_fields(item)) {
      slots.default_kind.store(path, FieldDefault::type_default());
    } else if (item.kind() == ItemKind::Struct) {
      // A unit struct's field list holds no tokens, so this carries the call-site span.
      collector.report_spanned(item.struct_body()->fields,
                               "#[tamro(default)] can only be used on structs that have fields");
    } else {
      collector.push_parse_error(
          item_span.error(nested, "#[tamro(default)] can only be used on structs"));
    }
  } else if (is(words::BOUND)) {
    auto bounds = read_bound_values(collector, nested);
    if (!bounds) return bounds.error();
    slots.ser_bound.store_if_some(path, std::move(bounds->ser));
    slots.de_bound.store_if_some(path, std::move(bounds->de));
  } else if (is(words::UNTAGGED)) {
    if (is_enum) {
      slots.untagged.raise(path);
    } else {
      collector.push_parse_error(
          item_span.error(nested, "#[tamro(untagged)] can only be used on enums"));
    }
  } else if (is(words::TAG)) {
    auto tag = read_string_value(collector, words::TAG, nested);
    if (!tag) return tag.error();
    if (tag->has_value()) {
      if (is_enum || is_struct_with_named_fields(item)) {
        slots.tag.store(path, (*tag)->value);
      } else {
        collector.push_parse_error(item_span.error(
            nested,
            "#[tamro(tag = \"...\")] can only be used on enums and structs with named fields"));
      }
    }
  } else if (is(words::CONTENT)) {
    auto content = read_string_value(collector, words::CONTENT, nested);
    if (!content) return content.error();
    if (content->has_value()) {
      if (is_enum) {
        slots.content.store(path, (*content)->value);
      } else {
        collector.push_parse_error(
            item_span.error(nested, "#[tamro(content = \"...\")] can only be used on enums"));
      }
    }
  } else if (is(words::FROM) || is(words::TRY_FROM) || is(words::INTO)) {
    const AttributeWord key = is(words::FROM)       ? words::FROM
                              : is(words::TRY_FROM) ? words::TRY_FROM
                                                    : words::INTO;
    AttrSlot<syntax::SyntaxType>& slot = is(words::FROM)       ? slots.from
                                         : is(words::TRY_FROM) ? slots.try_from
                                                               : slots.into;
    auto type = string_value_to_type(collector, key, nested);
    if (!type) return type.error();
    slot.store_if_some(path, std::move(*type));
  } else if (is(words::REMOTE)) {
    auto remote = string_value_to_path(collector, words::REMOTE, nested);
    if (!remote) return remote.error();
    if (remote->has_value()) {
      if (path_is_single_ident(**remote, "Self")) {
        slots.remote.store(path, syntax::SyntaxPath::from_ident(item.ident));
      } else {
        slots.remote.store(path, std::move(**remote));
      }
    }
  } else if (is(words::FIELD_IDENTIFIER)) {
    slots.field_identifier.raise(path);
  } else if (is(words::VARIANT_IDENTIFIER)) {
    slots.variant_identifier.raise(path);
  } else if (is(words::CRATE)) {
    auto crate_path = string_value_to_path(collector, words::CRATE, nested);
    if (!crate_path) return crate_path.error();
    slots.crate_path.store_if_some(path, std::move(*crate_path));
  } else if (is(words::EXPECTING)) {
    auto expecting = read_string_value(collector, words::EXPECTING, nested);
    if (!expecting) return expecting.error();
    if (expecting->has_value()) slots.expecting.store(path, (*expecting)->value);
  } else {
    return item_span.error(
        nested, "unknown tamro container attribute `" + path_text_without_blanks(path) + "`");
  }
  return std::nullopt;
}

// `repr(...)` arguments one token at a time, groups not entered; any other form is ignored.
bool scan_repr_for_packed(const syntax::Attribute& attribute) {
  const syntax::MetaList* list = attribute.list();
  if (list == nullptr || list->delimiter.delimiter != syntax::Delimiter::Parenthesis) return false;
  for (const syntax::TokenTree& token : list->tokens) {
    if (token.is_ident("packed")) return true;
  }
  return false;
}

EnumTagging resolve_enum_tagging(const ErrorCollector& collector, const ParsedItem& item,
                                 FlagSlot untagged_slot, AttrSlot<std::string> tag_slot,
                                 AttrSlot<std::string> content_slot) {
  Optional<syntax::TokenSequence> untagged = std::move(untagged_slot).take_with_tokens();
  auto tag = std::move(tag_slot).take_with_tokens();
  auto content = std::move(content_slot).take_with_tokens();

  if (!untagged && !tag && !content) return EnumTagging::externally_tagged();
  if (untagged && !tag && !content) return EnumTagging::untagged();
  if (!untagged && tag && !content) {
    if (const syntax::EnumBody* body = item.enum_body()) {
      for (const syntax::SyntaxVariant& variant : body->variants) {
        if (variant.fields.kind == FieldListKind::Unnamed && variant.fields.fields.size() != 1) {
          collector.report_spanned(variant,
                                   "#[tamro(tag = \"...\")] cannot be used with tuple variants");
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
    collector.report_spanned(content->first,
                             "#[tamro(tag = \"...\", content = \"...\")] must be used together");
    return EnumTagging::externally_tagged();
  }
  // Untagged together with a tag or a content key: reported at every key involved.
  const char* message = tag && content
                            ? "untagged enum cannot have #[tamro(tag = \"...\", content = \"...\")]"
                        : tag ? "enum cannot be both untagged and internally tagged"
                              : "untagged enum cannot have #[tamro(content = \"...\")]";
  collector.report_spanned(*untagged, message);
  if (tag) collector.report_spanned(tag->first, message);
  if (content) collector.report_spanned(content->first, message);
  return EnumTagging::externally_tagged();
}

IdentifierKind resolve_identifier_kind(const ErrorCollector& collector, const ParsedItem& item,
                                       FlagSlot field_identifier_slot,
                                       FlagSlot variant_identifier_slot) {
  Optional<syntax::TokenSequence> field = std::move(field_identifier_slot).take_with_tokens();
  Optional<syntax::TokenSequence> variant = std::move(variant_identifier_slot).take_with_tokens();
  const bool is_enum = item.kind() == ItemKind::Enum;
  if (field && variant) {
    const char* message =
        "#[tamro(field_identifier)] and #[tamro(variant_identifier)] cannot both be set";
    collector.report_spanned(*field, message);
    collector.report_spanned(*variant, message);
    return IdentifierKind::NotIdentifier;
  }
  if (field) {
    if (is_enum) return IdentifierKind::FieldIdentifier;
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
  ContainerSlots slots(collector);
  bool non_exhaustive = false;
  bool packed = false;

  for (const syntax::Attribute& attribute : item.attrs) {
    const bool walked = walk_tamro_attribute(collector, attribute, [&](NestedAttribute& nested) {
      return parse_container_attr_item(slots, collector, item, nested);
    });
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
