/*
 * Generates the code that serializes values through a function the user named, along with the
 * names that variant patterns bind fields by. The field and variant entry points gather types and
 * values and meet in make_serialize_with_wrapper. That one quotes a block declaring a local struct
 * of references, whose Serialize impl calls the user's function by way of user_function_call.
 * Binding names are computed from the field list and index alone, so separate requests for one
 * field agree.
 */
#include <string>
#include <string_view>
#include <utility>

#include "gen/bound.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"
#include "syntax/generics.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using internals::Field;
using syntax::TokenSequence;

WrapperGenerics wrapper_generics(const SerTarget& target, bool holds_references) {
  // The lifetime is added only when something borrows with it, because Rust rejects an unused
  // lifetime parameter. For T: Debug the impl view becomes <'__a, T: Debug> and the type view
  // <'__a, T>.
  const syntax::GenericParams generics =
      holds_references ? gen::add_lifetime_to_params(target.bounded_generics, "'__a")
                       : target.bounded_generics;
  const syntax::SplitGenerics split = syntax::split_generics(generics);
  return WrapperGenerics{syntax::to_tokens(split.impl_params), syntax::to_tokens(split.type_args)};
}

namespace {

// The locals a variant's arm declares beside the field bindings (the method's serializer, the
// state, the adjacently tagged struct, a remote derive's value): a field binding of the same
// name would shadow them, or be shadowed.
bool names_a_generated_local(std::string_view name) {
  return name == "__serializer" || name == "__tamro_state" || name == "__struct" ||
         name == "__self";
}

bool names_a_field(const List<Field>& fields, std::string_view name) {
  for (const Field& field : fields) {
    // Compared without the raw prefix, so a field written r#name counts as name.
    if (field.member.is_named() && field.member.identifier().unraw() == name) return true;
  }
  return false;
}

}  // namespace

syntax::Identifier variant_field_binding(const List<Field>& fields, std::size_t index) {
  const internals::FieldMember& member = fields[index].member;
  if (!member.is_named()) return gen::numbered_field_ident(index);
  const syntax::Identifier& ident = member.identifier();
  // In the usual case the user's own identifier is returned unchanged, with its span and any raw
  // prefix.
  if (!names_a_generated_local(ident.unraw())) return ident;
  // If field 1 is named __struct it is bound as __binding1, or as __binding1_ when another field
  // already has that name. The index keeps two renamed fields apart, and the loop ends because the
  // field list is finite.
  std::string name = "__binding" + std::to_string(index);
  while (names_a_field(fields, name)) name += '_';
  return syntax::Identifier(std::string_view(name), ident.span());
}

List<syntax::Identifier> variant_field_bindings(const internals::Variant& variant) {
  List<syntax::Identifier> bindings;
  bindings.reserve(variant.fields.size());
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    bindings.push_back(variant_field_binding(variant.fields, i));
  }
  return bindings;
}

List<const syntax::SyntaxType*> field_types(const List<Field>& fields) {
  List<const syntax::SyntaxType*> types;
  types.reserve(fields.size());
  // These are the pointers the fields hold, so the list must not outlive the types behind them.
  for (const Field& field : fields) types.push_back(field.type);
  return types;
}

// For path f, the value self.values.0 and the serializer __s, the result is f(match
// (self.values.0,) { (__arg,) => __arg }, __s). Without a serializer the call has the values
// alone.
TokenSequence user_function_call(const SerTarget& target, const syntax::ExpressionPath& path,
                                 List<TokenSequence> values, Optional<TokenSequence> serializer) {
  const syntax::Span span = gen::span_of(path);
  List<TokenSequence> args;
  args.reserve(values.size() + 1);
  for (TokenSequence& value : values) {
    args.push_back(target.quote("match (#value,) { #@span((__arg,)) => #@span(__arg) }",
                                {{"value", std::move(value)}, {"span", span}}));
  }
  if (serializer) args.push_back(std::move(*serializer));
  return target.quote("#path #@span((#(#args),*))",
                      {{"path", path}, {"span", span}, {"args", std::move(args)}});
}

// The types and values must have the same length and order, since the struct is declared from one
// and filled from the other. Each value has to be a reference, because its slot is declared as
// &'__a of the type.
TokenSequence make_serialize_with_wrapper(const SerTarget& target,
                                          const syntax::ExpressionPath& path,
                                          const List<const syntax::SyntaxType*>& types,
                                          List<TokenSequence> values) {
  // Must be read before values is moved into the template. A variant without fields gives an empty
  // tuple and no '__a.
  WrapperGenerics generics = wrapper_generics(target, !values.empty());
  List<TokenSequence> value_types;
  List<TokenSequence> args;
  for (std::size_t i = 0; i < types.size(); ++i) {
    value_types.push_back(syntax::to_tokens(*types[i]));
    // The index is unsuffixed because Rust rejects a tuple access such as self.values.0usize. Here
    // self is the wrapper, as the call is placed inside its own serialize.
    args.push_back(target.quote("self.values.#i", {{"i", gen::unsuffixed_lit(i)}}));
  }
  // The struct is declared inside the block, so several wrappers in one method can share its name.
  // The phantom field uses the type parameters that the borrowed values may not mention.
  return target.quote(
      R"rs(
    &{
        #[doc(hidden)]
        struct __SerializeWith #wig #where_clause {
            values: (#(&'__a #value_types,)*),
            phantom: PRIVATE::PhantomData<#type>,
        }

        #[automatically_derived]
        impl #wig _tamro::Serialize for __SerializeWith #wtg #where_clause {
            fn serialize<__S>(&self, __s: __S) -> PRIVATE::Result<__S::Ok, __S::Error>
            where
                __S: _tamro::Serializer,
            {
                #call
            }
        }

        __SerializeWith {
            values: (#(#values,)*),
            phantom: PRIVATE::PhantomData::<#type>,
        }
    }
  )rs",
      {{"wig", std::move(generics.impl_generics)},
       {"wtg", std::move(generics.type_generics)},
       {"value_types", std::move(value_types)},
       {"call", user_function_call(target, path, std::move(args), target.quote("__s"))},
       {"values", std::move(values)}});
}

TokenSequence make_field_serialize_with_wrapper(const SerTarget& target,
                                                const syntax::SyntaxType& type,
                                                const syntax::ExpressionPath& path,
                                                TokenSequence value) {
  List<TokenSequence> values;
  values.push_back(std::move(value));
  return make_serialize_with_wrapper(target, path, {&type}, std::move(values));
}

// Skipped fields are passed as well, so for a variant with fields a and b the user's function
// receives a, b and then the serializer. For a variant without fields it receives the serializer
// alone.
TokenSequence make_variant_serialize_with_wrapper(const SerTarget& target,
                                                  const syntax::ExpressionPath& path,
                                                  const internals::Variant& variant) {
  List<TokenSequence> values;
  for (const syntax::Identifier& binding : variant_field_bindings(variant)) {
    values.push_back(target.quote("#b", {{"b", binding}}));
  }
  return make_serialize_with_wrapper(target, path, field_types(variant.fields), std::move(values));
}

}  // namespace tamro::ser
