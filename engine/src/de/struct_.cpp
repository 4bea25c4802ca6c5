/*
 * Builds the body that deserializes a struct or a struct variant from keyed input. The keyed
 * fields become an identifier enum, a visitor with visit_map and sometimes visit_seq follows, and
 * a closing call hands that visitor to the deserializer or variant access. Whether a field is
 * flattened changes all of these steps together: the enum's catch-all, the visitor's methods, the
 * FIELDS constant and the closing call must agree on it.
 */
#include <string>
#include <utility>

#include "base/list.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"

namespace tamro::de {
namespace {

// Skipped fields are not read from the input, and flattened ones have no key of their own, so
// neither gets an entry in the identifier enum or in FIELDS.
bool is_keyed(const Field& field) {
  return !field.attributes.skips_deserializing() && !field.attributes.is_flattened();
}

// A custom text replaces the whole phrase. Otherwise the result is like `struct Point` or `struct
// variant Shape::Circle`, and any site but the top level must carry a non-null variant.
std::string struct_expecting(const DeTarget& target, const ContainerAttrs& attrs, StructSite site) {
  if (attrs.expecting_text()) return std::string(*attrs.expecting_text());
  if (site.kind == StructSite::Kind::TopLevel) return "struct " + target.display_name();
  return "struct variant " + target.display_name() + "::" + site.variant->text().str();
}

// Entries are numbered by position in the full field list, not among the keyed ones: with field 0
// skipped, the first entry still gets number 1. The visit_seq bindings number fields the same way.
// Each entry points at the alias list inside `fields`, which must outlive it.
List<IdentifierEntry> keyed_entries(const List<Field>& fields) {
  List<IdentifierEntry> entries;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (is_keyed(fields[i])) {
      entries.push_back({&fields[i].attributes.alias_names(), gen::numbered_field_ident(i)});
    }
  }
  return entries;
}

// Lists every alias of every entry, so a field known as `a` and `b` adds two names and FIELDS can
// be longer than the field count.
TokenSequence fields_const(const List<IdentifierEntry>& entries) {
  List<TokenSequence> names;
  for (const IdentifierEntry& entry : entries) {
    for (const internals::SpannedName& alias : *entry.aliases) {
      names.emplace_back().push(gen::name_literal(alias));
    }
  }
  return gen::quote("#[doc(hidden)] const FIELDS: &'static [&'static str] = &[#(#names),*];",
                    {{"names", std::move(names)}});
}

TokenSequence struct_dispatch(const DeTarget& target, const ContainerAttrs& attrs, StructSite site,
                              bool has_flatten) {
  switch (site.kind) {
    case StructSite::Kind::TopLevel: {
      if (has_flatten) {
        return target.quote("_tamro::Deserializer::deserialize_map(__deserializer, #visitor)");
      }
      return target.quote(
          "_tamro::Deserializer::deserialize_struct(__deserializer, #name, FIELDS, #visitor)",
          {{"name", gen::name_literal(attrs.naming().name_when_deserializing())}});
    }
    // With a flattened field the visitor itself is passed as the seed, which compiles only because
    // de_struct_body adds a DeserializeSeed impl for `__Visitor` in exactly this case.
    case StructSite::Kind::ExternalVariant:
      if (has_flatten) {
        return target.quote("_tamro::de::VariantAccess::newtype_variant_seed(__variant, #visitor)");
      }
      return target.quote("_tamro::de::VariantAccess::struct_variant(__variant, FIELDS, #visitor)");
    case StructSite::Kind::InternalVariant:
    case StructSite::Kind::UntaggedVariant:
      return target.quote("_tamro::Deserializer::deserialize_any(__deserializer, #visitor)");
  }
  return TokenSequence();
}

// Picks what an unknown key turns into. With a flattened field it is kept as content in `__other`,
// even if unknown fields are denied; otherwise it becomes `__ignore`, or, when they are denied, no
// catch-all is passed on.
CodeFragment de_struct_field_identifier(const List<IdentifierEntry>& entries,
                                        const ContainerAttrs& attrs, bool has_flatten) {
  Optional<TokenSequence> extra;
  Optional<TokenSequence> fallthrough;
  if (has_flatten) {
    extra = gen::quote("__other(PRIVATE::de::Content<'de>),");
    fallthrough = gen::quote("PRIVATE::Ok(__Field::__other(__value))");
  } else if (!attrs.denies_unknown_fields()) {
    extra = gen::quote("__ignore,");
    fallthrough = gen::quote("PRIVATE::Ok(__Field::__ignore)");
  }
  return make_identifier_enum(entries, has_flatten, false, std::move(extra),
                              std::move(fallthrough));
}

}  // namespace

CodeFragment de_struct_body(const DeTarget& target, const List<Field>& fields,
                            const ContainerAttrs& attrs, StructSite site) {
  const TokenSequence constructor = body_constructor(target, site.variant);
  const std::string expecting = struct_expecting(target, attrs, site);
  const List<IdentifierEntry> entries = keyed_entries(fields);
  const bool has_flatten = any_flattened_field(fields);

  TokenSequence out = de_struct_field_identifier(entries, attrs, has_flatten).as_statements();
  TokenSequence methods;
  // A sequence carries no keys that a flattened field could collect, so visit_seq is left out
  // there, and for untagged variants too.
  if (site.kind != StructSite::Kind::UntaggedVariant && !has_flatten) {
    methods = de_visit_seq_method(constructor, target, fields, true, attrs, expecting);
  }
  methods.append(target.quote(
      R"rs(
      #[inline]
      fn visit_map<__A>(self, mut __map: __A) -> PRIVATE::Result<Self::Value, __A::Error>
      where
          __A: _tamro::de::MapAccess<#de>,
      {
          #map_body
      }
  )rs",
      {{"map_body",
        de_map_visit_body(constructor, target, fields, attrs, has_flatten).as_statements()}}));
  out.append(visitor_frame(target, expecting, std::move(methods)));
  // Serves as the seed for newtype_variant_seed: the variant's content is then read as a map by
  // the same visitor.
  if (site.kind == StructSite::Kind::ExternalVariant && has_flatten) {
    out.append(target.quote(R"rs(
        #[automatically_derived]
        impl #impl_generics _tamro::de::DeserializeSeed<#de> for __Visitor #type_generics_de #where_clause {
            type Value = #type;

            fn deserialize<__D>(self, __deserializer: __D) -> PRIVATE::Result<Self::Value, __D::Error>
            where
                __D: _tamro::Deserializer<#de>,
            {
                _tamro::Deserializer::deserialize_map(__deserializer, self)
            }
        }
    )rs"));
  }
  // Also where nothing reads it (an internal or untagged variant accepting unknown keys): an item
  // the derive names at the call site raises no unused warning in the user's crate.
  if (!has_flatten) out.append(fields_const(entries));
  // Must be appended last, because this call has no semicolon and is the value of the generated
  // block.
  out.append(struct_dispatch(target, attrs, site, has_flatten));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
