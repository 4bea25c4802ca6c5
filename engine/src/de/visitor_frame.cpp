/*
 * Supplies the pieces that struct and tuple bodies share: the visitor type around their methods,
 * the constructor, the conversion of the finished value and the container default.
 * body_constructor and into_container_type belong together, as both depend on `uses_getters` and a
 * value built by the first must pass through the second.
 */
#include <string>
#include <utility>

#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {

TokenSequence expecting_method(std::string_view text) {
  return gen::quote(R"rs(
      fn expecting(&self, __formatter: &mut PRIVATE::Formatter) -> PRIVATE::fmt::Result {
          PRIVATE::Formatter::write_str(__formatter, #text)
      }
  )rs",
                    {{"text", text}});
}

// `Value` is the container type even for a variant's visitor. The PhantomData members use the type
// parameters and the `de` lifetime, because Rust rejects a struct with an unused parameter.
TokenSequence visitor_type(const DeTarget& target, std::string_view name, TokenSequence items) {
  const syntax::Identifier visitor(std::string(name), syntax::Span::call_site());
  return target.quote(R"rs(
      #[doc(hidden)]
      struct #visitor_name #impl_generics #where_clause {
          marker: PRIVATE::PhantomData<#type>,
          lifetime: PRIVATE::PhantomData<&#de ()>,
      }

      #[automatically_derived]
      impl #impl_generics _tamro::de::Visitor<#de> for #visitor_name #type_generics_de #where_clause {
          type Value = #type;
          #items
      }
  )rs",
                      {{"visitor_name", visitor}, {"items", std::move(items)}});
}

// The seed impl in de_struct_body refers to `__Visitor` by name, so both must change together.
TokenSequence visitor_frame(const DeTarget& target, std::string_view expecting,
                            TokenSequence methods) {
  TokenSequence items = expecting_method(expecting);
  items.append(std::move(methods));
  return visitor_type(target, "__Visitor", std::move(items));
}

// With getters the value is built as the input type and converted later; otherwise it is built
// through the value path at once. A null variant means the container itself, else the result is
// like `Shape::Circle`.
TokenSequence body_constructor(const DeTarget& target, const syntax::Identifier* variant) {
  TokenSequence base = target.uses_getters ? syntax::to_tokens(target.input_ident)
                                           : syntax::to_tokens(target.value_path);
  if (variant == nullptr) return base;
  return gen::quote("#base::#variant", {{"base", std::move(base)}, {"variant", *variant}});
}

TokenSequence into_container_type(const DeTarget& target, TokenSequence value) {
  if (!target.uses_getters) return value;
  return target.quote("PRIVATE::Into::<#type>::into(#value)", {{"value", std::move(value)}});
}

// Names `Self::Value`, so it works only inside a method of the visitor. The default is computed
// once, before the fields that may take members from it, even if none is missing. Without a
// container default the result is empty and can be appended as it is.
TokenSequence container_default_stmt(const ContainerAttrs& attrs) {
  const internals::FieldDefault& default_kind = attrs.default_kind();
  if (default_kind.is_type_default()) {
    return gen::quote("let __default: Self::Value = PRIVATE::Default::default();");
  }
  if (const syntax::ExpressionPath* path = default_kind.path()) {
    // The binding at the call site, where it is read: at the path's span it would not resolve
    // when the attribute comes from another macro expansion than the derive.
    return gen::quote(
        "#@path_span(let #@cs(__default): Self::Value = #path ();)",
        {{"path_span", gen::span_of(*path)}, {"cs", syntax::Span::call_site()}, {"path", *path}});
  }
  return TokenSequence();
}

}  // namespace tamro::de
