#include "internals/name.hpp"

#include "base/sorted.hpp"
#include "syntax/ast.hpp"
#include "syntax/literal.hpp"

namespace tamro::internals {

syntax::Identifier strip_raw_prefix(const syntax::Identifier& ident) {
  std::string_view text = ident.text();
  while (text.starts_with("r#")) text.remove_prefix(2);
  // The slice starts after the characters removed: for `r#type` that is 6 - 4 = 2, with length 4.
  return syntax::Identifier(ident.text().slice(ident.text().size() - text.size(), text.size()),
                            ident.span());
}

SpannedName SpannedName::from_identifier(const syntax::Identifier& ident) {
  return {ident.text().str(), ident.span()};
}

SpannedName SpannedName::from_string_literal(const syntax::StringLiteral& literal) {
  return {literal.value, literal.span};
}

std::strong_ordering SpannedName::compare_text(const SpannedName& a, const SpannedName& b) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned char.
  return a.text <=> b.text;
}

void SpannedName::emit_string_literal(syntax::TokenSequence& out) const {
  out.push_literal(syntax::string_literal_text(text), span);
}

bool AliasSet::insert(SpannedName name) {
  // The search gives the first name not less than the new one, so a duplicate can only sit right
  // there and inserting there keeps the list sorted.
  auto at = first_not_before(names_.begin(), names_.end(), [&](const SpannedName& a) {
    return SpannedName::compare_text(a, name) < 0;
  });
  if (at != names_.end() && at->text == name.text) return false;
  names_.insert(at, std::move(name));
  return true;
}

bool AliasSet::contains(std::string_view text) const {
  auto at = first_not_before(names_.begin(), names_.end(),
                             [&](const SpannedName& a) { return a.text < text; });
  return at != names_.end() && at->text == text;
}

Naming Naming::from_parts(SpannedName source, Optional<SpannedName> serialize_name,
                          Optional<SpannedName> deserialize_name, List<SpannedName> aliases) {
  Naming naming;
  for (SpannedName& alias : aliases) naming.aliases_.insert(std::move(alias));
  naming.serialized_explicit_ = serialize_name.has_value();
  naming.deserialized_explicit_ = deserialize_name.has_value();
  // Both sides may need `source`, so it is copied here and moved only on the next line.
  naming.serialized_ = serialize_name ? std::move(*serialize_name) : source;
  naming.deserialized_ = deserialize_name ? std::move(*deserialize_name) : std::move(source);
  return naming;
}

template <class Convert>
void Naming::apply_rename_rules(RenamingRule ser_rule, RenamingRule de_rule, Convert convert) {
  if (!serialized_explicit_) serialized_.text = convert(ser_rule, serialized_.text);
  if (!deserialized_explicit_) deserialized_.text = convert(de_rule, deserialized_.text);
  // If an alias already has this text, the alias and its span stay and this copy is dropped.
  aliases_.insert(deserialized_);
}

void Naming::apply_variant_rename_rules(RenamingRule ser_rule, RenamingRule de_rule) {
  apply_rename_rules(ser_rule, de_rule, convert_variant_name);
}

void Naming::apply_field_rename_rules(RenamingRule ser_rule, RenamingRule de_rule) {
  apply_rename_rules(ser_rule, de_rule, convert_field_name);
}

}  // namespace tamro::internals
