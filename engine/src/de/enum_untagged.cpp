#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/enum_.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {

using internals::Shape;

// `first_attempt`, when given, is placed after the buffer is set up and before the variants, so it
// reads the same buffered input and takes precedence if it returns.
CodeFragment de_untagged_body(const DeTarget& target, VariantList variants,
                              const ContainerAttrs& attrs, Optional<TokenSequence> first_attempt) {
  List<TokenSequence> attempts;
  for (const Variant& variant : variants) {
    // A skipped variant gets no attempt. If all are skipped, the generated code still buffers the
    // input, runs `first_attempt` if there is one, and ends in the error.
    if (variant.attributes.skips_deserializing()) continue;
    // An attempt may be a statement block or an expression; as_expression makes either fit to the
    // right of `if let ... =`.
    attempts.push_back(untagged_variant_attempt(target, variant, attrs).as_expression());
  }
  // This is the one error a caller sees when nothing matched, since `if let PRIVATE::Ok` keeps no
  // error of a failed attempt.
  const std::string message =
      enum_expecting(target, attrs, "data did not match any variant of untagged enum");
  // From the second statement on, `__deserializer` reads the buffer by reference, so that every
  // attempt reads the same input.
  return CodeFragment::statement_block(gen::quote(R"rs(
      let __content = _tamro::de::DeserializeSeed::deserialize(
          PRIVATE::de::ContentVisitor::new(), __deserializer)?;
      let __deserializer = PRIVATE::de::ContentRefDeserializer::<__D::Error>::new(&__content);

      #first_attempt

      #(
          if let PRIVATE::Ok(__ok) = #attempts {
              return PRIVATE::Ok(__ok);
          }
      )*

      PRIVATE::Err(_tamro::de::Error::custom(#message))
  )rs",
                                                  {{"first_attempt", std::move(first_attempt)},
                                                   {"attempts", std::move(attempts)},
                                                   {"message", message}}));
}

CodeFragment untagged_variant_attempt(const DeTarget& target, const Variant& variant,
                                      const ContainerAttrs& attrs) {
  if (const syntax::ExpressionPath* path = variant.attributes.deserialize_with_path()) {
    return variant_deserialize_with_attempt(target, variant, *path);
  }
  switch (internals::shape_for_deserialize(variant)) {
    case Shape::Unit:
      // The match hands the error on as a value. A `?` here would leave the whole generated body,
      // and the variants after this one would not be tried.
      return CodeFragment::expression(
          target.quote(R"rs(
          match _tamro::Deserializer::deserialize_any(
              __deserializer,
              PRIVATE::de::UntaggedUnitVisitor::new(#type_name, #variant_name)
          ) {
              PRIVATE::Ok(()) => PRIVATE::Ok(#value),
              PRIVATE::Err(__err) => PRIVATE::Err(__err),
          }
      )rs",
                       {{"type_name", target.display_name()},
                        {"variant_name", variant.identifier.text()},
                        {"value", unit_variant_value(target, variant, attrs)}}));
    case Shape::Newtype:
      return untagged_newtype_attempt(variant.identifier, target, variant.fields.front());
    // Tuple variants are valid here, while the internally tagged generator treats that shape as
    // unreachable.
    case Shape::Tuple:
      return de_tuple_body(target, variant.fields, attrs,
                           TupleSite::untagged_variant(variant.identifier));
    case Shape::Struct:
      return de_struct_body(target, variant.fields, attrs,
                            StructSite::untagged_variant(variant.identifier));
  }
  unreachable();
}

// The function's result is bound with the type it must have (`__D` is the deserializer type
// parameter wherever an attempt runs, and every deserializer an attempt reads from has its error
// type), so that a function of another type is reported at its call, which is at the path. The
// deserializer stays at the call site, where it is declared: at the path's span it would not
// resolve when the attribute comes from another macro expansion than the derive.
CodeFragment variant_deserialize_with_attempt(const DeTarget& target, const Variant& variant,
                                              const syntax::ExpressionPath& path) {
  return CodeFragment::statement_block(
      target.quote(R"rs(
      let __value: PRIVATE::Result<#types, __D::Error> = #path #@path_span((#@cs(__deserializer)));
      PRIVATE::Result::map(__value, #rebuild)
  )rs",
                   {{"types", variant_field_types(variant)},
                    {"path", path},
                    {"path_span", gen::span_of(path)},
                    {"cs", syntax::Span::call_site()},
                    {"rebuild", variant_rebuild_closure(target, variant, false)}}));
}

CodeFragment untagged_newtype_attempt(const syntax::Identifier& variant_ident,
                                      const DeTarget& target, const Field& field) {
  if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    return CodeFragment::statement_block(target.quote(R"rs(
        let __value: PRIVATE::Result<#ty, __D::Error> = #path #@path_span((#@cs(__deserializer)));
        PRIVATE::Result::map(__value, #value_path::#variant)
    )rs",
                                                      {{"ty", *field.type},
                                                       {"path", *path},
                                                       {"path_span", gen::span_of(*path)},
                                                       {"cs", syntax::Span::call_site()},
                                                       {"variant", variant_ident}}));
  }
  return CodeFragment::expression(target.quote(R"rs(
      PRIVATE::Result::map(
          #@field_span(<)#ty #@field_span(as _tamro::Deserialize>::deserialize)(__deserializer),
          #value_path::#variant)
  )rs",
                                               {{"field_span", gen::span_of(*field.source_field)},
                                                {"ty", *field.type},
                                                {"variant", variant_ident}}));
}

}  // namespace tamro::de
