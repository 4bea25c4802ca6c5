#pragma once

// Names of containers, variants and fields: the name written when serializing, the one expected
// when deserializing, and every name accepted when deserializing.

#include <compare>
#include <string>
#include <string_view>
#include <utility>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/case.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {
struct StringLiteral;
}

namespace tamro::internals {

// The identifier's text with every leading "r#" removed, at the identifier's span.
syntax::Identifier strip_raw_prefix(const syntax::Identifier& ident);

struct SpannedName {
  std::string text;
  syntax::Span span;

  static SpannedName from_identifier(const syntax::Identifier& ident);
  static SpannedName from_string_literal(const syntax::StringLiteral& literal);

  // Byte-wise, unsigned order of the texts; the span plays no part.
  static std::strong_ordering compare_text(const SpannedName& a, const SpannedName& b);

  void write_text(std::string& out) const { out += text; }
  // One string literal token holding the text, at the name's span.
  void emit_string_literal(syntax::TokenSequence& out) const;
};

// An ordered set of names, ordered and deduplicated by text. Inserting a text that is already
// present keeps the earlier name and its span.
class AliasSet {
 public:
  using const_iterator = List<SpannedName>::const_iterator;

  // True when the name was added.
  bool insert(SpannedName name);
  bool contains(std::string_view text) const;

  const_iterator begin() const { return names_.begin(); }
  const_iterator end() const { return names_.end(); }
  std::size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }

 private:
  List<SpannedName> names_;  // sorted by text
};

class Naming {
 public:
  // Assembly from the values taken out of the name slots: aliases first, in push order, then the
  // serialize name, then the deserialize name. A side without a value takes the source name.
  static Naming from_parts(SpannedName source, Optional<SpannedName> serialize_name,
                           Optional<SpannedName> deserialize_name, List<SpannedName> aliases);

  // The same, consuming the attribute slots themselves (anything with `take()`, and
  // `take_all()` for the alias slot).
  template <class NameSlot, class AliasSlot>
  static Naming assemble(SpannedName source, NameSlot serialize_slot, NameSlot deserialize_slot,
                         AliasSlot alias_slot) {
    List<SpannedName> aliases = std::move(alias_slot).take_all();
    Optional<SpannedName> serialize_name = std::move(serialize_slot).take();
    Optional<SpannedName> deserialize_name = std::move(deserialize_slot).take();
    return from_parts(std::move(source), std::move(serialize_name), std::move(deserialize_name),
                      std::move(aliases));
  }

  // Containers take no aliases.
  template <class NameSlot>
  static Naming assemble(SpannedName source, NameSlot serialize_slot, NameSlot deserialize_slot) {
    Optional<SpannedName> serialize_name = std::move(serialize_slot).take();
    Optional<SpannedName> deserialize_name = std::move(deserialize_slot).take();
    return from_parts(std::move(source), std::move(serialize_name), std::move(deserialize_name),
                      {});
  }

  // The rename pass: each side not named by an attribute is converted by that side's rule, then
  // the final deserialize name joins the alias set. Aliases themselves are never converted.
  void apply_variant_rename_rules(RenamingRule ser_rule, RenamingRule de_rule);
  void apply_field_rename_rules(RenamingRule ser_rule, RenamingRule de_rule);

  const SpannedName& name_when_serializing() const { return serialized_; }
  const SpannedName& name_when_deserializing() const { return deserialized_; }
  const AliasSet& alias_set() const { return aliases_; }
  bool serialized_explicit() const { return serialized_explicit_; }
  bool deserialized_explicit() const { return deserialized_explicit_; }

 private:
  template <class Convert>
  void apply_rename_rules(RenamingRule ser_rule, RenamingRule de_rule, Convert convert);

  SpannedName serialized_;
  SpannedName deserialized_;
  AliasSet aliases_;
  bool serialized_explicit_ = false;
  bool deserialized_explicit_ = false;
};

}  // namespace tamro::internals
