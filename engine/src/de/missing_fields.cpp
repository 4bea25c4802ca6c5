/*
 * Produces Rust tokens for a field the input lacks and for calling a custom deserialize function
 * through a wrapper type. A wrapper travels as a declaration plus the tokens that name it, and
 * both must land in the same generated scope. For a whole variant the wrapper holds all field
 * types as one value, and a closure built here takes that value apart into the variant again.
 */
#include <cstddef>
#include <utility>

#include "base/list.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {

using internals::Shape;

// For a path `make` this gives `make ()`. The parentheses carry the path's span, so a type error
// in the call is reported at the path and not at the derive.
TokenSequence default_path_call(const syntax::ExpressionPath& path) {
  return gen::quote("#path #@path_span(())", {{"path", path}, {"path_span", gen::span_of(path)}});
}

// Tries the field's own type default, then its default path, then the container default, and last
// an error. The error forms leave the enclosing function through `return` or `?`, so the
// expression fits only where a Result is returned.
CodeFragment absent_field_expr(const Field& field, const ContainerAttrs& attrs) {
  const internals::FieldAttrs& field_attrs = field.attributes;
  const internals::FieldDefault& default_kind = field_attrs.default_kind();
  const syntax::Span field_span = gen::span_of(*field.source_field);
  if (default_kind.is_type_default()) {
    return CodeFragment::expression(
        gen::quote("#@field_span(PRIVATE::Default::default)()", {{"field_span", field_span}}));
  }
  if (const syntax::ExpressionPath* path = default_kind.path()) {
    return CodeFragment::expression(default_path_call(*path));
  }
  // Reads the `__default` value that container_default_stmt binds, so that statement must come
  // earlier in the same generated function. Member `b` gives `__default.b`.
  if (!attrs.default_kind().is_absent()) {
    return CodeFragment::expression(
        gen::quote("__default.#member", {{"member", gen::call_site_member_token(field.member)}}));
  }
  const syntax::TokenTree name = gen::name_literal(field_attrs.naming().name_when_deserializing());
  // This form names `__A::Error`, so the generated function around it needs a type parameter
  // `__A`. It yields no value, while the helper call below can: what comes out of its `?` becomes
  // the field.
  if (field_attrs.deserialize_with_path() != nullptr) {
    return CodeFragment::expression(
        gen::quote("return PRIVATE::Err(<__A::Error as _tamro::de::Error>::missing_field(#name))",
                   {{"name", name}}));
  }
  return CodeFragment::expression(gen::quote("#@field_span(PRIVATE::de::missing_field)(#name)?",
                                             {{"field_span", field_span}, {"name", name}}));
}

// Turns a function path into a type that implements Deserialize, for calls such as
// `next_element::<W>` that take a type and not a function. The name `__DeserializeWith` is fixed,
// so two declarations in one block would clash; seq_element_binding gives each its own braces. The
// PhantomData members use the container's type and the `de` lifetime, since Rust rejects a struct
// with an unused parameter.
DeserializeWithWrapper make_deserialize_with_wrapper(const DeTarget& target,
                                                     TokenSequence value_type,
                                                     const syntax::ExpressionPath& path) {
  DeserializeWithWrapper wrapper;
  wrapper.declaration = target.quote(R"rs(
      #[doc(hidden)]
      struct __DeserializeWith #impl_generics #where_clause {
          value: #value_type,
          phantom: PRIVATE::PhantomData<#type>,
          lifetime: PRIVATE::PhantomData<&#de ()>,
      }

      #[automatically_derived]
      impl #impl_generics _tamro::Deserialize<#de> for __DeserializeWith #type_generics_de #where_clause {
          fn deserialize<__D>(__deserializer: __D) -> PRIVATE::Result<Self, __D::Error>
          where
              __D: _tamro::Deserializer<#de>,
          {
              PRIVATE::Ok(__DeserializeWith {
                  value: #path #@path_span((#@cs(__deserializer))?),
                  phantom: PRIVATE::PhantomData,
                  lifetime: PRIVATE::PhantomData,
              })
          }
      }
  )rs",
                                     {{"value_type", std::move(value_type)},
                                      {"path", path},
                                      {"path_span", gen::span_of(path)},
                                      {"cs", syntax::Span::call_site()}});
  wrapper.wrapper_type = target.quote("__DeserializeWith #type_generics_de");
  return wrapper;
}

DeserializeWithWrapper make_field_deserialize_with_wrapper(const DeTarget& target,
                                                           const syntax::SyntaxType& field_type,
                                                           const syntax::ExpressionPath& path) {
  return make_deserialize_with_wrapper(target, syntax::to_tokens(field_type), path);
}

// `(A, B)`: every field type, skipped ones included, `()` for none. One field gives its type
// alone: `(A)` is that type too, but written so it warns of unused parentheses.
TokenSequence variant_field_types(const Variant& variant) {
  if (variant.fields.size() == 1) return syntax::to_tokens(*variant.fields.front().type);
  List<TokenSequence> types;
  types.reserve(variant.fields.size());
  for (const Field& field : variant.fields) types.push_back(syntax::to_tokens(*field.type));
  return gen::quote("(#(#types),*)", {{"types", std::move(types)}});
}

VariantWrapperParts make_variant_deserialize_with_wrapper(const DeTarget& target,
                                                          const Variant& variant,
                                                          const syntax::ExpressionPath& path) {
  DeserializeWithWrapper wrapper =
      make_deserialize_with_wrapper(target, variant_field_types(variant), path);
  return VariantWrapperParts{std::move(wrapper.declaration), std::move(wrapper.wrapper_type),
                             variant_rebuild_closure(target, variant, true)};
}

// For fields `a` and `b` of a struct variant `V`, the wrapper form is `|__wrap| E::V { a:
// __wrap.value.0, b: __wrap.value.1 }`. Without a wrapper the parameter is the bare value, so its
// type is written out and the fields are read as `__wrap.0` and `__wrap.1`.
TokenSequence variant_rebuild_closure(const DeTarget& target, const Variant& variant,
                                      bool from_wrapper) {
  TokenSequence arg = from_wrapper
                          ? gen::quote("__wrap")
                          : gen::quote("__wrap: #types", {{"types", variant_field_types(variant)}});
  const TokenSequence source = from_wrapper ? gen::quote("__wrap.value") : gen::quote("__wrap");
  // One field is read from SOURCE itself: a one-field value type is no tuple.
  const bool single = variant.fields.size() == 1;
  List<TokenSequence> values;
  List<TokenSequence> members;
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    // The index literal has no suffix because Rust does not accept `__wrap.0usize` as a tuple
    // index.
    values.push_back(single ? source
                            : gen::quote("#source.#index",
                                         {{"source", source}, {"index", gen::unsuffixed_lit(i)}}));
    members.emplace_back().push(gen::call_site_member_token(variant.fields[i].member));
  }
  switch (variant.shape) {
    case Shape::Struct:
      return target.quote("|#arg| #value_path::#variant { #(#members: #values),* }",
                          {{"arg", std::move(arg)},
                           {"variant", variant.identifier},
                           {"members", std::move(members)},
                           {"values", std::move(values)}});
    case Shape::Tuple:
    case Shape::Newtype:
      return target.quote("|#arg| #value_path::#variant(#(#values),*)",
                          {{"arg", std::move(arg)},
                           {"variant", variant.identifier},
                           {"values", std::move(values)}});
    // A unit variant has nothing to read, so the closure takes its argument and ignores it.
    case Shape::Unit:
      return target.quote("|#arg| #value_path::#variant",
                          {{"arg", std::move(arg)}, {"variant", variant.identifier}});
  }
  return TokenSequence();
}

}  // namespace tamro::de
