#include "internals/attr_keys.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "internals/attr_readers.hpp"
#include "internals/ctxt.hpp"

namespace tamro::internals {

using syntax::CompileError;
using syntax::ItemKind;
using syntax::NestedAttribute;

namespace {

// One item being read: the node, the key as the table names it, and where the item starts.
struct KeyRead {
  AttrSlots& slots;
  const ErrorCollector& collector;
  const AttrNode& node;
  NestedAttribute& nested;
  const ItemSpan& span;
  AttributeWord key;

  const syntax::SyntaxPath& path() const { return nested.path; }

  // False after reporting `message` spanning the item, when the key is not `allowed` on this node.
  bool placed(bool allowed, const char* message) const {
    if (!allowed) collector.push_parse_error(span.error(nested, message));
    return allowed;
  }
};

using KeyReader = Optional<CompileError> (*)(KeyRead&);

enum LevelBits : std::uint8_t { CONTAINER = 1, VARIANT = 2, FIELD = 4 };

struct KeyEntry {
  AttributeWord word;
  std::uint8_t levels;
  KeyReader read;
};

bool on_enum(const KeyRead& r) { return r.node.item->kind() == ItemKind::Enum; }

bool is_struct_with_fields(const syntax::ParsedItem& item) {
  const syntax::StructBody* body = item.struct_body();
  return body != nullptr && body->fields.kind != syntax::FieldListKind::Unit;
}

bool is_struct_with_named_fields(const syntax::ParsedItem& item) {
  const syntax::StructBody* body = item.struct_body();
  return body != nullptr && body->fields.kind == syntax::FieldListKind::Named;
}

bool is_newtype_variant(const syntax::SyntaxVariant& variant) {
  return variant.fields.kind == syntax::FieldListKind::Unnamed && variant.fields.fields.size() == 1;
}

Optional<SpannedName> name_from(const Optional<syntax::StringLiteral>& literal) {
  if (!literal) return std::nullopt;
  return SpannedName::from_string_literal(*literal);
}

// Readers shared by several keys; each reads under the key of the entry.

Optional<CompileError> raise(KeyRead& r, FlagSlot& slot) {
  slot.raise(r.path());
  return std::nullopt;
}

Optional<CompileError> read_expr_path(KeyRead& r, AttrSlot<syntax::ExpressionPath>& slot) {
  auto function = string_value_to_expr_path(r.collector, r.key, r.nested);
  if (!function) return function.error();
  slot.store_if_some(r.path(), std::move(*function));
  return std::nullopt;
}

Optional<CompileError> read_type(KeyRead& r, AttrSlot<syntax::SyntaxType>& slot) {
  auto type = string_value_to_type(r.collector, r.key, r.nested);
  if (!type) return type.error();
  slot.store_if_some(r.path(), std::move(*type));
  return std::nullopt;
}

// The decoded string, stored when one was read and the key is `allowed` on the node.
Optional<CompileError> read_text(KeyRead& r, AttrSlot<std::string>& slot, bool allowed = true,
                                 const char* misplaced = nullptr) {
  auto text = read_string_value(r.collector, r.key, r.nested);
  if (!text) return text.error();
  if (text->has_value() && r.placed(allowed, misplaced)) slot.store(r.path(), (*text)->value);
  return std::nullopt;
}

// A rule pair, stored when the key is `allowed` on the node (the value read either way).
Optional<CompileError> read_rules(KeyRead& r, AttrSlot<RenamingRule>& ser,
                                  AttrSlot<RenamingRule>& de, bool allowed = true,
                                  const char* misplaced = nullptr) {
  const bool single_value_form = item_has_value(r.nested);
  auto literals = read_ser_de_lits_single(r.collector, r.key, r.nested);
  if (!literals) return literals.error();
  if (r.placed(allowed, misplaced)) {
    store_rename_rules(r.collector, r.path(), *literals, single_value_form, ser, de);
  }
  return std::nullopt;
}

// `default` bare (the type's default) or `default = "path"`; absent when the path was not read.
Result<Optional<FieldDefault>> read_default_value(KeyRead& r) {
  if (!item_has_value(r.nested)) return Optional<FieldDefault>(FieldDefault::type_default());
  auto function = string_value_to_expr_path(r.collector, r.key, r.nested);
  if (!function) return function.error();
  if (!function->has_value()) return Optional<FieldDefault>();
  return Optional<FieldDefault>(FieldDefault::call_path(std::move(**function)));
}

// `borrow = "'a + 'b"` read into the listed set; absent for a bare `borrow`.
Result<Optional<LifetimeSet>> read_borrowed_lifetimes(KeyRead& r) {
  if (!item_has_value(r.nested)) return Optional<LifetimeSet>();
  auto lifetimes = string_value_to_lifetimes(r.collector, r.nested);
  if (!lifetimes) return lifetimes.error();
  return Optional<LifetimeSet>(std::move(*lifetimes));
}

// The readers of single keys.

Optional<CompileError> read_container_rename(KeyRead& r) {
  auto names = read_ser_de_lits_single(r.collector, r.key, r.nested);
  if (!names) return names.error();
  r.slots.ser_name.store_if_some(r.path(), name_from(names->ser));
  r.slots.de_name.store_if_some(r.path(), name_from(names->de));
  return std::nullopt;
}

Optional<CompileError> read_rename(KeyRead& r) {
  auto values = read_rename_values(r.collector, r.nested);
  if (!values) return values.error();
  store_rename_values(r.path(), std::move(*values), r.slots.ser_name, r.slots.de_name,
                      r.slots.aliases);
  return std::nullopt;
}

Optional<CompileError> read_alias(KeyRead& r) {
  auto alias = read_string_value(r.collector, r.key, r.nested);
  if (!alias) return alias.error();
  if (alias->has_value()) r.slots.aliases.push(r.path(), SpannedName::from_string_literal(**alias));
  return std::nullopt;
}

Optional<CompileError> read_bound(KeyRead& r) {
  auto bounds = read_bound_values(r.collector, r.nested);
  if (!bounds) return bounds.error();
  r.slots.ser_bound.store_if_some(r.path(), std::move(bounds->ser));
  r.slots.de_bound.store_if_some(r.path(), std::move(bounds->de));
  return std::nullopt;
}

Optional<CompileError> read_skip(KeyRead& r) {
  r.slots.skip_serializing.raise(r.path());
  r.slots.skip_deserializing.raise(r.path());
  return std::nullopt;
}

Optional<CompileError> read_with(KeyRead& r) {
  auto module = string_value_to_expr_path(r.collector, r.key, r.nested);
  if (!module) return module.error();
  if (module->has_value()) {
    r.slots.serialize_with.store(r.path(), path_with_segment(**module, "serialize"));
    r.slots.deserialize_with.store(r.path(), path_with_segment(**module, "deserialize"));
  }
  return std::nullopt;
}

Optional<CompileError> read_container_default(KeyRead& r) {
  const syntax::ParsedItem& item = *r.node.item;
  const bool bare = !item_has_value(r.nested);
  auto value = read_default_value(r);
  if (!value) return value.error();
  if (!value->has_value()) return std::nullopt;
  if (is_struct_with_fields(item)) {
    r.slots.default_kind.store(r.path(), std::move(**value));
  } else if (item.kind() != ItemKind::Struct) {
    r.placed(false, bare ? "#[tamro(default)] can only be used on structs"
                         : "#[tamro(default = \"...\")] can only be used on structs");
  } else if (bare) {
    // A unit struct's field list holds no tokens, so this carries the call-site span.
    r.collector.report_spanned(item.struct_body()->fields,
                               "#[tamro(default)] can only be used on structs that have fields");
  } else {
    r.placed(false, "#[tamro(default = \"...\")] can only be used on structs that have fields");
  }
  return std::nullopt;
}

Optional<CompileError> read_field_default(KeyRead& r) {
  auto value = read_default_value(r);
  if (!value) return value.error();
  r.slots.default_kind.store_if_some(r.path(), std::move(*value));
  return std::nullopt;
}

Optional<CompileError> read_remote(KeyRead& r) {
  auto remote = string_value_to_path(r.collector, r.key, r.nested);
  if (!remote) return remote.error();
  if (!remote->has_value()) return std::nullopt;
  if (path_is_single_ident(**remote, "Self")) {
    r.slots.remote.store(r.path(), syntax::SyntaxPath::from_ident(r.node.item->ident));
  } else {
    r.slots.remote.store(r.path(), std::move(**remote));
  }
  return std::nullopt;
}

Optional<CompileError> read_crate(KeyRead& r) {
  auto crate_path = string_value_to_path(r.collector, r.key, r.nested);
  if (!crate_path) return crate_path.error();
  r.slots.crate_path.store_if_some(r.path(), std::move(*crate_path));
  return std::nullopt;
}

Optional<CompileError> read_variant_borrow(KeyRead& r) {
  auto listed = read_borrowed_lifetimes(r);
  if (!listed) return listed.error();
  // The lifetimes are read (and their problems reported) before the placement is judged.
  if (is_newtype_variant(*r.node.variant)) {
    r.slots.borrow.store(r.path(), BorrowSpec{r.path(), std::move(*listed)});
  } else {
    r.collector.report_spanned(*r.node.variant,
                               "#[tamro(borrow)] may only be used on newtype variants");
  }
  return std::nullopt;
}

Optional<CompileError> read_field_borrow(KeyRead& r) {
  auto listed = read_borrowed_lifetimes(r);
  if (!listed) return listed.error();
  apply_field_borrow(r.slots, r.collector, *r.node.field_name, *r.node.field, r.path(),
                     std::move(*listed));
  return std::nullopt;
}

// Every key of every level. A word stands in one entry per way it is read: at most one entry
// matches a key at a level, so the order only groups the keys.
constexpr KeyEntry kKeys[] = {
    {words::RENAME, CONTAINER, read_container_rename},
    {words::RENAME, VARIANT | FIELD, read_rename},
    {words::ALIAS, VARIANT | FIELD, read_alias},
    {words::RENAME_ALL, CONTAINER | VARIANT,
     [](KeyRead& r) { return read_rules(r, r.slots.ser_rule, r.slots.de_rule); }},
    {words::RENAME_ALL_FIELDS, CONTAINER,
     [](KeyRead& r) {
       return read_rules(r, r.slots.ser_fields_rule, r.slots.de_fields_rule, on_enum(r),
                         "#[tamro(rename_all_fields)] can only be used on enums");
     }},
    {words::TRANSPARENT, CONTAINER, [](KeyRead& r) { return raise(r, r.slots.transparent); }},
    {words::DENY_UNKNOWN_FIELDS, CONTAINER,
     [](KeyRead& r) { return raise(r, r.slots.deny_unknown_fields); }},
    {words::DEFAULT, CONTAINER, read_container_default},
    {words::DEFAULT, FIELD, read_field_default},
    {words::BOUND, CONTAINER | VARIANT | FIELD, read_bound},
    {words::UNTAGGED, CONTAINER,
     [](KeyRead& r) -> Optional<CompileError> {
       if (r.placed(on_enum(r), "#[tamro(untagged)] can only be used on enums")) {
         r.slots.untagged.raise(r.path());
       }
       return std::nullopt;
     }},
    {words::UNTAGGED, VARIANT, [](KeyRead& r) { return raise(r, r.slots.untagged); }},
    {words::TAG, CONTAINER,
     [](KeyRead& r) {
       return read_text(
           r, r.slots.tag, on_enum(r) || is_struct_with_named_fields(*r.node.item),
           "#[tamro(tag = \"...\")] can only be used on enums and structs with named fields");
     }},
    {words::CONTENT, CONTAINER,
     [](KeyRead& r) {
       return read_text(r, r.slots.content, on_enum(r),
                        "#[tamro(content = \"...\")] can only be used on enums");
     }},
    {words::FROM, CONTAINER, [](KeyRead& r) { return read_type(r, r.slots.from); }},
    {words::TRY_FROM, CONTAINER, [](KeyRead& r) { return read_type(r, r.slots.try_from); }},
    {words::INTO, CONTAINER, [](KeyRead& r) { return read_type(r, r.slots.into); }},
    {words::REMOTE, CONTAINER, read_remote},
    {words::FIELD_IDENTIFIER, CONTAINER,
     [](KeyRead& r) { return raise(r, r.slots.field_identifier); }},
    {words::VARIANT_IDENTIFIER, CONTAINER,
     [](KeyRead& r) { return raise(r, r.slots.variant_identifier); }},
    {words::CRATE, CONTAINER, read_crate},
    {words::EXPECTING, CONTAINER, [](KeyRead& r) { return read_text(r, r.slots.expecting); }},
    {words::SKIP, VARIANT | FIELD, read_skip},
    {words::SKIP_SERIALIZING, VARIANT | FIELD,
     [](KeyRead& r) { return raise(r, r.slots.skip_serializing); }},
    {words::SKIP_DESERIALIZING, VARIANT | FIELD,
     [](KeyRead& r) { return raise(r, r.slots.skip_deserializing); }},
    {words::SKIP_SERIALIZING_IF, FIELD,
     [](KeyRead& r) { return read_expr_path(r, r.slots.skip_serializing_if); }},
    {words::OTHER, VARIANT, [](KeyRead& r) { return raise(r, r.slots.other); }},
    {words::WITH, VARIANT | FIELD, read_with},
    {words::SERIALIZE_WITH, VARIANT | FIELD,
     [](KeyRead& r) { return read_expr_path(r, r.slots.serialize_with); }},
    {words::DESERIALIZE_WITH, VARIANT | FIELD,
     [](KeyRead& r) { return read_expr_path(r, r.slots.deserialize_with); }},
    {words::BORROW, VARIANT, read_variant_borrow},
    {words::BORROW, FIELD, read_field_borrow},
    {words::GETTER, FIELD, [](KeyRead& r) { return read_expr_path(r, r.slots.getter); }},
    {words::FLATTEN, FIELD, [](KeyRead& r) { return raise(r, r.slots.flatten); }},
};

// The entry for the key `path` at `level`; null when there is none (a path of more than one
// segment, or with arguments, is never a key).
const KeyEntry* find_key(const syntax::SyntaxPath& path, AttrLevel level) {
  if (path.leading_colon.has_value() || path.segments.size() != 1 ||
      !path.segments[0].arguments.is_none()) {
    return nullptr;
  }
  const syntax::Identifier& ident = path.segments[0].ident;
  const auto level_bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(level));
  // The text comparison looks at the lengths first.
  for (const KeyEntry& entry : kKeys) {
    if ((entry.levels & level_bit) != 0 && ident == entry.word.text()) return &entry;
  }
  return nullptr;
}

// How the message for a key that is none of the level's begins; the key and a backquote follow.
const char* unknown_key_message(AttrLevel level) {
  switch (level) {
    case AttrLevel::Container: return "unknown tamro container attribute `";
    case AttrLevel::Variant: return "unknown tamro variant attribute `";
    case AttrLevel::Field: return "unknown tamro field attribute `";
  }
  return "";
}

Optional<CompileError> read_attr_item(AttrSlots& slots, const ErrorCollector& collector,
                                      const AttrNode& node, NestedAttribute& nested) {
  const ItemSpan item_span(nested);
  const KeyEntry* entry = find_key(nested.path, node.level);
  if (entry == nullptr) {
    std::string message = unknown_key_message(node.level);
    message += path_text_without_blanks(nested.path);
    message += '`';
    return item_span.error(nested, std::move(message));
  }
  KeyRead read{slots, collector, node, nested, item_span, entry->word};
  return entry->read(read);
}

}  // namespace

bool read_tamro_attribute(AttrSlots& slots, const ErrorCollector& collector, const AttrNode& node,
                          const syntax::Attribute& attribute) {
  return walk_tamro_attribute(collector, attribute, [&](NestedAttribute& nested) {
    return read_attr_item(slots, collector, node, nested);
  });
}

void apply_field_borrow(AttrSlots& slots, const ErrorCollector& collector, const SpannedName& name,
                        const syntax::SyntaxField& field, const syntax::SyntaxPath& path,
                        Optional<LifetimeSet> listed) {
  Optional<LifetimeSet> borrowable = lifetimes_borrowable_in_field(collector, name, field);
  if (!borrowable) return;
  if (!listed) {
    slots.borrowed_lifetimes.store(path, std::move(*borrowable));
    return;
  }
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

}  // namespace tamro::internals
