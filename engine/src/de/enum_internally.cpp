#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/enum_.hpp"
#include "gen/quote.hpp"

namespace tamro::de {
namespace {

using internals::Shape;

// Reads the variant from `__deserializer`, rebound to the content the tag was taken out of.
CodeFragment internally_tagged_variant_case(const DeTarget& target, const Variant& variant,
                                            const ContainerAttrs& attrs) {
  // A deserialize-with path on the variant wins over its shape, so the switch is not reached for
  // it.
  if (const syntax::ExpressionPath* path = variant.attributes.deserialize_with_path()) {
    return variant_deserialize_with_attempt(target, variant, *path);
  }
  switch (internals::shape_for_deserialize(variant)) {
    case Shape::Struct:
      return de_struct_body(target, variant.fields, attrs,
                            StructSite::internal_variant(variant.identifier));
    case Shape::Tuple: unreachable("checked in tamro_derive_internals");
    case Shape::Newtype:
      return untagged_newtype_attempt(variant.identifier, target, variant.fields.front());
    // The content is read even though the variant holds none, and `?` returns its error before
    // `#value` is evaluated. Leaving with `?` is fine here because the tag has already settled the
    // variant.
    case Shape::Unit:
      return CodeFragment::statement_block(
          target.quote(R"rs(
          _tamro::Deserializer::deserialize_any(
              __deserializer,
              PRIVATE::de::InternallyTaggedUnitVisitor::new(#type_name, #variant_name))?;
          PRIVATE::Ok(#value)
      )rs",
                       {{"type_name", target.display_name()},
                        {"variant_name", variant.identifier.text()},
                        {"value", unit_variant_value(target, variant, attrs)}}));
  }
  unreachable();
}

}  // namespace

CodeFragment de_internally_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs, std::string_view tag) {
  VariantIdentifierParts identifier = de_variant_identifier(variants);
  List<TokenSequence> arms = kept_variant_arms(target, variants, attrs, "__Field::#member",
                                               internally_tagged_variant_case);
  const std::string expecting = enum_expecting(target, attrs, "internally tagged enum");

  // Both parts are moved out of `identifier`, so it must not be read after these two statements.
  TokenSequence out = std::move(identifier.identifier_enum_code).as_statements();
  out.append(std::move(identifier.names_const));
  // The second `let __deserializer` has to stand before the match: the first one was consumed by
  // deserialize_any, and the arms read from that name.
  out.append(target.quote(R"rs(
      let (__tag, __content) = _tamro::Deserializer::deserialize_any(
          __deserializer,
          PRIVATE::de::TaggedContentVisitor::<__Field>::new(#tag, #expecting))?;
      let __deserializer = PRIVATE::de::ContentDeserializer::<__D::Error>::new(__content);

      match __tag {
          #(#arms)*
      }
  )rs",
                          {{"tag", tag}, {"expecting", expecting}, {"arms", std::move(arms)}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
