#include "de/enum_.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"

namespace tamro::de {

using internals::EnumTagging;

// With variants A, B and an untagged C, `split` is 2: A and B form the head and C is tried after
// them. When the first variant is already untagged, `split` is 0 and the head is empty.
CodeFragment de_enum_body(const DeTarget& target, const List<Variant>& variants,
                          const ContainerAttrs& attrs) {
  const VariantList all(variants);
  auto first_untagged = all.begin();
  while (first_untagged != all.end() && !first_untagged->attributes.is_untagged()) {
    ++first_untagged;
  }
  if (first_untagged == all.end()) return de_enum_body_by_tagging(target, all, attrs);

  // The front end keeps the untagged variants at the end. The tagged head, even without any
  // variant, is the first attempt against the buffered input.
  const auto split = static_cast<std::size_t>(first_untagged - all.begin());
  TokenSequence head = de_enum_body_by_tagging(target, all.first(split), attrs).as_expression();
  // The head runs inside a closure so that a `return` or `?` in it ends the closure and not the
  // generated function. Its error is dropped and the untagged variants get their turn; a success
  // returns at once.
  TokenSequence first_attempt = gen::quote(R"rs(
      if let PRIVATE::Result::<_, __D::Error>::Ok(__ok) = (|| #head)() {
          return PRIVATE::Ok(__ok);
      }
  )rs",
                                           {{"head", std::move(head)}});
  return de_untagged_body(target, all.subspan(split), attrs, std::move(first_attempt));
}

// `variants` may be just the tagged head of a mixed enum, and may be empty, so the generators
// can't take it for the whole enum.
CodeFragment de_enum_body_by_tagging(const DeTarget& target, VariantList variants,
                                     const ContainerAttrs& attrs) {
  const EnumTagging& tagging = attrs.tagging();
  switch (tagging.kind()) {
    case EnumTagging::Kind::ExternallyTagged:
      return de_externally_tagged_body(target, variants, attrs);
    case EnumTagging::Kind::InternallyTagged:
      return de_internally_tagged_body(target, variants, attrs, tagging.tag());
    case EnumTagging::Kind::AdjacentlyTagged:
      return de_adjacently_tagged_body(target, variants, attrs, tagging.tag(), tagging.content());
    case EnumTagging::Kind::Untagged:
      return de_untagged_body(target, variants, attrs, std::nullopt);
  }
  unreachable();
}

// Skipped variants keep their index, which leaves gaps: for A, a skipped B, and C the members are
// `__field0` and `__field2`. `VARIANTS` lists the alias names of the kept variants, so it can be
// longer than the list of entries.
VariantIdentifierParts de_variant_identifier(VariantList variants) {
  List<IdentifierEntry> entries;
  List<TokenSequence> names;
  Optional<TokenSequence> fallthrough;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const internals::VariantAttrs& attrs = variants[i].attributes;
    if (attrs.skips_deserializing()) continue;
    syntax::Identifier ident = gen::numbered_field_ident(i);
    // The first kept variant marked as other takes the unknown names. Without one the fallthrough
    // stays empty, and an unknown name gives the error that lists `VARIANTS`.
    if (!fallthrough && attrs.is_other_variant()) {
      fallthrough = gen::quote("PRIVATE::Ok(__Field::#member)", {{"member", ident}});
    }
    for (const internals::SpannedName& alias : attrs.alias_names()) {
      names.emplace_back().push(gen::name_literal(alias));
    }
    // The entry points at the alias set inside the variant's attributes, so the variants must
    // outlive the call to `make_identifier_enum`. `ident` is moved here, after its last use in the
    // fallthrough.
    entries.push_back({&attrs.alias_names(), std::move(ident)});
  }
  return VariantIdentifierParts{
      gen::quote("#[doc(hidden)] const VARIANTS: &'static [&'static str] = &[#(#names),*];",
                 {{"names", std::move(names)}}),
      make_identifier_enum(entries, false, true, std::nullopt, std::move(fallthrough))};
}

std::string enum_expecting(const DeTarget& target, const ContainerAttrs& attrs,
                           std::string_view what) {
  if (attrs.expecting_text()) return std::string(*attrs.expecting_text());
  return std::string(what) + " " + target.display_name();
}

// The result is empty when no variant is kept, which the caller has to handle.
List<TokenSequence> kept_variant_arms(const DeTarget& target, VariantList variants,
                                      const ContainerAttrs& attrs, std::string_view pattern,
                                      VariantCase case_of) {
  const std::string arm = std::string(pattern) + " => #case";
  List<TokenSequence> arms;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].attributes.skips_deserializing()) continue;
    arms.push_back(gen::quote(arm, {{"member", gen::numbered_field_ident(i)},
                                    {"case", case_of(target, variants[i], attrs).as_match_arm()}}));
  }
  return arms;
}

// Meant for variants with at most one field: only the first is filled, so a longer list would give
// a constructor call with too few arguments.
TokenSequence unit_variant_value(const DeTarget& target, const Variant& variant,
                                 const ContainerAttrs& attrs) {
  if (variant.fields.empty()) {
    return target.quote("#value_path::#variant", {{"variant", variant.identifier}});
  }
  return target.quote(
      "#value_path::#variant(#absent)",
      {{"variant", variant.identifier},
       {"absent", absent_field_expr(variant.fields.front(), attrs).as_expression()}});
}

}  // namespace tamro::de
