#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/enum_.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

using internals::Shape;

// Three ways to fill the single field: its absent value when skipped, a wrapper type when it has a
// `deserialize_with` function, and otherwise its own `Deserialize`. The first two need statements
// ahead of their value and are therefore blocks; the last is a plain expression.
CodeFragment externally_tagged_newtype_case(const syntax::Identifier& variant_ident,
                                            const DeTarget& target, const Field& field,
                                            const ContainerAttrs& attrs) {
  // A skipped field leaves nothing to read: the input holds the variant as a unit variant.
  if (field.attributes.skips_deserializing()) {
    // `unit_variant` has to run even though it yields no data: it consumes `__variant` and lets
    // the deserializer reject content that is not a unit. The `?` passes that error on before the
    // default is used.
    return CodeFragment::statement_block(target.quote(
        R"rs(
        _tamro::de::VariantAccess::unit_variant(__variant)?;
        PRIVATE::Ok(#value_path::#variant(#default))
    )rs",
        {{"variant", variant_ident},
         {"default", absent_field_expr(field, attrs).as_expression()}}));
  }
  // `newtype_variant` takes a type and not a function, so the user's function is reached through
  // the `Deserialize` of a hidden wrapper, declared in the same block. The closure then takes the
  // value out of it.
  if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    DeserializeWithWrapper wrapper =
        make_field_deserialize_with_wrapper(target, *field.type, *path);
    return CodeFragment::statement_block(
        target.quote(R"rs(
        #declaration
        PRIVATE::Result::map(
            _tamro::de::VariantAccess::newtype_variant::<#wrapper_type>(__variant),
            |__wrapper| #value_path::#variant(__wrapper.value))
    )rs",
                     {{"declaration", std::move(wrapper.declaration)},
                      {"wrapper_type", std::move(wrapper.wrapper_type)},
                      {"variant", variant_ident}}));
  }
  // The tokens around the type carry the field's span, so an unmet `Deserialize` bound is reported
  // at the field. The variant's path is passed as a function, which Rust allows for a tuple-like
  // variant.
  return CodeFragment::expression(target.quote(R"rs(
      PRIVATE::Result::map(
          #@field_span(_tamro::de::VariantAccess::newtype_variant::<)#ty #@field_span(>)(__variant),
          #value_path::#variant)
  )rs",
                                               {{"field_span", gen::span_of(*field.source_field)},
                                                {"ty", *field.type},
                                                {"variant", variant_ident}}));
}

// A variant's own `deserialize_with` is tested before the shape and so overrides it. A variant
// `B(u8, String)` is then read as one newtype value whose wrapper holds both fields, and the
// rebuild closure spreads them back into `B`.
CodeFragment externally_tagged_variant_case(const DeTarget& target, const Variant& variant,
                                            const ContainerAttrs& attrs) {
  // The content is one newtype value whatever the variant's shape.
  if (const syntax::ExpressionPath* path = variant.attributes.deserialize_with_path()) {
    VariantWrapperParts wrapper = make_variant_deserialize_with_wrapper(target, variant, *path);
    return CodeFragment::statement_block(
        target.quote(R"rs(
        #declaration
        PRIVATE::Result::map(
            _tamro::de::VariantAccess::newtype_variant::<#wrapper_type>(__variant),
            #rebuild)
    )rs",
                     {{"declaration", std::move(wrapper.declaration)},
                      {"wrapper_type", std::move(wrapper.wrapper_type)},
                      {"rebuild", std::move(wrapper.rebuild_closure)}}));
  }
  // The declared shape: a newtype variant with a skipped field is read as a unit variant by the
  // newtype case itself.
  switch (variant.shape) {
    case Shape::Unit:
      return CodeFragment::statement_block(target.quote(R"rs(
          _tamro::de::VariantAccess::unit_variant(__variant)?;
          PRIVATE::Ok(#value_path::#variant)
      )rs",
                                                        {{"variant", variant.identifier}}));
    // Relies on a newtype variant having exactly one field; `front` on an empty list would be
    // invalid.
    case Shape::Newtype:
      return externally_tagged_newtype_case(variant.identifier, target, variant.fields.front(),
                                            attrs);
    // The external site makes the shared tuple and struct generators read from `__variant` instead
    // of `__deserializer`, and build this variant instead of the container's own constructor.
    case Shape::Tuple:
      return de_tuple_body(target, variant.fields, attrs,
                           TupleSite::external_variant(variant.identifier));
    case Shape::Struct:
      return de_struct_body(target, variant.fields, attrs,
                            StructSite::external_variant(variant.identifier));
  }
  unreachable();
}

// The match has no catch-all for members, so it compiles only while there is an arm for each
// member of `__Field`. That holds because the arms and the identifier skip the same variants.
TokenSequence match_variants(const DeTarget& target, VariantList variants,
                             const ContainerAttrs& attrs) {
  List<TokenSequence> arms =
      kept_variant_arms(target, variants, attrs, "PRIVATE::Ok((__Field::#member, __variant))",
                        externally_tagged_variant_case);
  // Without a kept variant `__Field` has no member, and the match on it no arm.
  if (arms.empty()) {
    // `__Field` is spelled out here because no arm pattern is left to infer it from. A match
    // without arms on a type without values fits any result type, so the closure type-checks, and
    // an error from `variant` passes through `map`.
    return gen::quote(R"rs(
        PRIVATE::Result::map(
            _tamro::de::EnumAccess::variant::<__Field>(__data),
            |(__impossible, _)| match __impossible {})
    )rs");
  }
  // The error is taken apart and wrapped again because the two results differ in their success
  // type: a pair of member and access going in, the visitor's value coming out.
  return gen::quote(R"rs(
      match _tamro::de::EnumAccess::variant(__data) {
          #(#arms)*
          PRIVATE::Err(__err) => PRIVATE::Err(__err),
      }
  )rs",
                    {{"arms", std::move(arms)}});
}

}  // namespace

CodeFragment de_externally_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs) {
  const std::string expecting = enum_expecting(target, attrs, "enum");
  VariantIdentifierParts identifier = de_variant_identifier(variants);
  TokenSequence out = std::move(identifier.identifier_enum_code).as_statements();
  // `#de` comes from the target's frame, so the `EnumAccess` bound follows the borrow mode and
  // becomes `'static` when a field borrows `'static`.
  out.append(
      visitor_frame(target, expecting,
                    target.quote(R"rs(
      fn visit_enum<__A>(self, __data: __A) -> PRIVATE::Result<Self::Value, __A::Error>
      where
          __A: _tamro::de::EnumAccess<#de>,
      {
          #match_variants
      }
  )rs",
                                 {{"match_variants", match_variants(target, variants, attrs)}})));
  // The constant may follow the code that names it, since Rust items are visible throughout their
  // block.
  out.append(std::move(identifier.names_const));
  // This call must stay last, without a semicolon, because it is the value of the block. The name
  // passed is the one used when deserializing, while the default expecting text uses the type's
  // identifier, so a renamed enum can show two names.
  out.append(target.quote(
      "_tamro::Deserializer::deserialize_enum(__deserializer, #name, VARIANTS, #visitor,)",
      {{"name", gen::name_literal(attrs.naming().name_when_deserializing())}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
