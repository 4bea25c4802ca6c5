#pragma once

// The #[tamro(...)] keys of the three levels (container, variant, field), each described once in
// one table: its word, the levels it is allowed at, and the reader that reads its value into its
// slot. The three record builders walk their lists through `read_tamro_attribute` into one set
// of slots and assemble their records from it; a key of one level met at another is unknown
// there. A new key is its word (attr_slots.hpp), its slot below, its entry in the table
// (attr_keys.cpp), and the line of its level's builder that takes the value into the record.

#include <cstdint>
#include <string>

#include "base/optional.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/attr_variant.hpp"
#include "internals/case.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"

namespace tamro::internals {

class ErrorCollector;

enum class AttrLevel : std::uint8_t { Container, Variant, Field };

// The node whose attributes are read; only the members of its level are set.
struct AttrNode {
  static AttrNode of_item(const syntax::ParsedItem& item) {
    return AttrNode{AttrLevel::Container, &item, nullptr, nullptr, nullptr};
  }
  static AttrNode of_variant(const syntax::SyntaxVariant& variant) {
    return AttrNode{AttrLevel::Variant, nullptr, &variant, nullptr, nullptr};
  }
  // `name` is the field's source name, which the borrow messages show.
  static AttrNode of_field(const syntax::SyntaxField& field, const SpannedName& name) {
    return AttrNode{AttrLevel::Field, nullptr, nullptr, &field, &name};
  }

  AttrLevel level;
  const syntax::ParsedItem* item;
  const syntax::SyntaxVariant* variant;
  const syntax::SyntaxField* field;
  const SpannedName* field_name;
};

// One slot per key and side, for all three levels: a build fills only those of its own level's
// keys. Each slot's word is the key its duplicate message names.
struct AttrSlots {
  explicit AttrSlots(const ErrorCollector& c)
      : ser_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        de_name(AttrSlot<SpannedName>::empty(c, words::RENAME)),
        aliases(MultiAttrSlot<SpannedName>::empty(c, words::RENAME)),
        ser_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        de_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL)),
        ser_fields_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL_FIELDS)),
        de_fields_rule(AttrSlot<RenamingRule>::empty(c, words::RENAME_ALL_FIELDS)),
        ser_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        de_bound(AttrSlot<BoundList>::empty(c, words::BOUND)),
        default_kind(AttrSlot<FieldDefault>::empty(c, words::DEFAULT)),
        skip_serializing(FlagSlot::empty(c, words::SKIP_SERIALIZING)),
        skip_deserializing(FlagSlot::empty(c, words::SKIP_DESERIALIZING)),
        serialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::SERIALIZE_WITH)),
        deserialize_with(AttrSlot<syntax::ExpressionPath>::empty(c, words::DESERIALIZE_WITH)),
        untagged(FlagSlot::empty(c, words::UNTAGGED)),
        transparent(FlagSlot::empty(c, words::TRANSPARENT)),
        deny_unknown_fields(FlagSlot::empty(c, words::DENY_UNKNOWN_FIELDS)),
        tag(AttrSlot<std::string>::empty(c, words::TAG)),
        content(AttrSlot<std::string>::empty(c, words::CONTENT)),
        from(AttrSlot<syntax::SyntaxType>::empty(c, words::FROM)),
        try_from(AttrSlot<syntax::SyntaxType>::empty(c, words::TRY_FROM)),
        into(AttrSlot<syntax::SyntaxType>::empty(c, words::INTO)),
        remote(AttrSlot<syntax::SyntaxPath>::empty(c, words::REMOTE)),
        field_identifier(FlagSlot::empty(c, words::FIELD_IDENTIFIER)),
        variant_identifier(FlagSlot::empty(c, words::VARIANT_IDENTIFIER)),
        crate_path(AttrSlot<syntax::SyntaxPath>::empty(c, words::CRATE)),
        expecting(AttrSlot<std::string>::empty(c, words::EXPECTING)),
        other(FlagSlot::empty(c, words::OTHER)),
        borrow(AttrSlot<BorrowSpec>::empty(c, words::BORROW)),
        skip_serializing_if(AttrSlot<syntax::ExpressionPath>::empty(c, words::SKIP_SERIALIZING_IF)),
        borrowed_lifetimes(AttrSlot<LifetimeSet>::empty(c, words::BORROW)),
        getter(AttrSlot<syntax::ExpressionPath>::empty(c, words::GETTER)),
        flatten(FlagSlot::empty(c, words::FLATTEN)) {}

  // Shared by two or three levels.
  AttrSlot<SpannedName> ser_name;
  AttrSlot<SpannedName> de_name;
  MultiAttrSlot<SpannedName> aliases;  // variant and field
  AttrSlot<RenamingRule> ser_rule;
  AttrSlot<RenamingRule> de_rule;
  AttrSlot<RenamingRule> ser_fields_rule;
  AttrSlot<RenamingRule> de_fields_rule;
  AttrSlot<BoundList> ser_bound;
  AttrSlot<BoundList> de_bound;
  AttrSlot<FieldDefault> default_kind;
  FlagSlot skip_serializing;
  FlagSlot skip_deserializing;
  AttrSlot<syntax::ExpressionPath> serialize_with;
  AttrSlot<syntax::ExpressionPath> deserialize_with;
  FlagSlot untagged;
  // Container only.
  FlagSlot transparent;
  FlagSlot deny_unknown_fields;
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
  // Variant only.
  FlagSlot other;
  AttrSlot<BorrowSpec> borrow;
  // Field only.
  AttrSlot<syntax::ExpressionPath> skip_serializing_if;
  AttrSlot<LifetimeSet> borrowed_lifetimes;
  AttrSlot<syntax::ExpressionPath> getter;
  FlagSlot flatten;
};

// Walks one attribute of `node` when its path is `tamro` (false, and nothing read, otherwise):
// each item's key is looked up among the keys of the node's level and its value read into
// `slots`. An unknown key ends the walk of that list with "unknown tamro LEVEL attribute `KEY`",
// as a malformed value does; problems inside a well-formed item are reported and the walk goes
// on.
bool read_tamro_attribute(AttrSlots& slots, const ErrorCollector& collector, const AttrNode& node,
                          const syntax::Attribute& attribute);

// A `borrow` of a field, written on the field itself or on its newtype variant (`path` is that
// key's path): `listed` is absent for a bare `borrow`, which takes every lifetime of the field's
// type.
void apply_field_borrow(AttrSlots& slots, const ErrorCollector& collector, const SpannedName& name,
                        const syntax::SyntaxField& field, const syntax::SyntaxPath& path,
                        Optional<LifetimeSet> listed);

}  // namespace tamro::internals
