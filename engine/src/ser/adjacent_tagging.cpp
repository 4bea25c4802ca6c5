/*
 * Generates the match-arm body for one variant of an adjacently tagged enum: a struct with a tag
 * entry and, unless the variant is unit-shaped, a content entry. Unit and plain newtype variants
 * return early with a finished statement block. The serialize-with, tuple and struct cases fill
 * `inner`, the code that serializes the content alone, and then share the tail of the function.
 * That tail puts `inner` into the `serialize` method of a local `__AdjacentlyTagged` type, because
 * `serialize_field` takes a value and not a run of statements.
 */
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Container;
using internals::Shape;
using internals::Variant;
using syntax::TokenSequence;

// `tag` and `content` are the two keys of the emitted struct. The code assumes that the arm's
// pattern has already bound the variant's fields.
CodeFragment ser_adjacent_variant_body(const SerTarget& target, const Variant& variant,
                                       const Container& container, std::uint32_t variant_index,
                                       std::string_view tag, std::string_view content) {
  const syntax::TokenTree name =
      gen::name_literal(container.attributes.naming().name_when_serializing());
  const internals::SpannedName& vname = variant.attributes.naming().name_when_serializing();
  // The tag's value is a runtime struct rather than a plain string, so that the variant's index
  // travels with its name. Each return path splices `info` once, which is why each may move it.
  TokenSequence info = target.quote(R"rs(
    &PRIVATE::ser::AdjacentlyTaggedEnumVariant {
        enum_name: #name,
        variant_index: #index,
        variant_name: #vname,
    }
  )rs",
                                    {{"name", name},
                                     {"index", syntax::u32_lit(variant_index)},
                                     {"vname", gen::name_literal(vname)}});

  // The variant's own serialize function is tested before the shape, so even a unit variant that
  // has one gets a content entry.
  Optional<CodeFragment> inner;
  if (const syntax::ExpressionPath* with = variant.attributes.serialize_with_path()) {
    inner = CodeFragment::expression(
        target.quote("_tamro::Serialize::serialize(#value, __serializer)",
                     {{"value", make_variant_serialize_with_wrapper(target, *with, variant)}}));
  } else {
    switch (internals::shape_for_serialize(variant)) {
      // Nothing is left to write besides the tag, hence the length of 1 and no content key.
      case Shape::Unit:
        return CodeFragment::statement_block(
            target.quote(R"rs(
          let mut __struct = _tamro::Serializer::serialize_struct(__serializer, #name, 1)?;
          _tamro::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #info)?;
          _tamro::ser::SerializeStruct::end(__struct)
        )rs",
                         {{"name", name}, {"tag", tag}, {"info", std::move(info)}}));
      // The single field is already a value that can be handed over, so no wrapper type is needed.
      // The call carries the field's span, which puts a compile error about an unserializable
      // field type on that field.
      case Shape::Newtype: {
        const internals::Field& field = variant.fields.front();
        return CodeFragment::statement_block(
            target.quote(R"rs(
          let mut __struct = _tamro::Serializer::serialize_struct(__serializer, #name, 2)?;
          _tamro::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #info)?;
          #@field_span(_tamro::ser::SerializeStruct::serialize_field)(
              &mut __struct, #content, #value)?;
          _tamro::ser::SerializeStruct::end(__struct)
        )rs",
                         {{"name", name},
                          {"tag", tag},
                          {"info", std::move(info)},
                          {"field_span", gen::span_of(*field.source_field)},
                          {"content", content},
                          {"value", newtype_variant_value(target, field)}}));
      }
      case Shape::Tuple:
        inner = ser_tuple_variant_body(TupleVariantForm{}, target, variant.fields);
        break;
      // The content struct is named after the variant here; the untagged form passes the
      // container's name instead.
      case Shape::Struct:
        inner = ser_struct_variant_body(StructVariantForm{}, target, variant.fields, vname);
        break;
    }
  }
  // Each known shape has either returned or set `inner` by now, so this fires just for a value
  // outside the enum.
  if (!inner) unreachable();

  // The content is a value of a hidden type that borrows the variant's fields and writes them
  // as the untagged form does.
  List<syntax::Identifier> bindings = variant_field_bindings(variant);
  // `types` and `bindings` must match one to one and in order: the first spells the type of the
  // `data` tuple, the second both fills it and takes it apart again.
  List<TokenSequence> types;
  for (const syntax::SyntaxType* type : field_types(variant.fields)) {
    types.push_back(target.quote("#t", {{"t", *type}}));
  }
  // For a variant without bindings the flag is false: `data` is then the empty tuple, and Rust
  // rejects a lifetime parameter that no field uses.
  WrapperGenerics generics = wrapper_generics(target, !bindings.empty());
  // The `let` inside the generated `serialize` brings the bindings back under their old names, so
  // `inner` reads them as it would in the match arm, while `__serializer` there means the
  // wrapper's own parameter. `phantom` mentions the whole type so that a generic parameter absent
  // from this variant's fields still counts as used. The comma after each tuple element matters
  // for one field: `(x,)` is a tuple, `(x)` is not.
  return CodeFragment::statement_block(target.quote(R"rs(
    #[doc(hidden)]
    struct __AdjacentlyTagged #wig #where_clause {
        data: (#(&'__a #types,)*),
        phantom: PRIVATE::PhantomData<#type>,
    }

    #[automatically_derived]
    impl #wig _tamro::Serialize for __AdjacentlyTagged #wtg #where_clause {
        fn serialize<__S>(&self, __serializer: __S) -> PRIVATE::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            #[allow(unused_variables)]
            let (#(#bindings,)*) = self.data;
            #inner
        }
    }

    let mut __struct = _tamro::Serializer::serialize_struct(__serializer, #name, 2)?;
    _tamro::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #info)?;
    _tamro::ser::SerializeStruct::serialize_field(
        &mut __struct,
        #content,
        &__AdjacentlyTagged {
            data: (#(#bindings,)*),
            phantom: PRIVATE::PhantomData::<#type>,
        })?;
    _tamro::ser::SerializeStruct::end(__struct)
  )rs",
                                                    {{"types", std::move(types)},
                                                     {"wig", std::move(generics.impl_generics)},
                                                     {"wtg", std::move(generics.type_generics)},
                                                     {"bindings", std::move(bindings)},
                                                     {"inner", std::move(*inner).as_statements()},
                                                     {"name", name},
                                                     {"tag", tag},
                                                     {"info", std::move(info)},
                                                     {"content", content}}));
}

}  // namespace tamro::ser
