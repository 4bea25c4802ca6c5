/*
 * Builds the serialize body of a struct variant that has a flattened field, writing it as a map
 * opened without a length. The field statements are generated once, against the pattern's bindings
 * and a local called __tamro_state, and the chosen template supplies that local. The internal and
 * untagged forms write into the arm's serializer directly. The external form must hand
 * serialize_newtype_variant one value, so it packs the borrowed bindings into a local struct whose
 * own serialize writes the map.
 */
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using gen::CodeFragment;
using internals::Field;
using syntax::TokenSequence;

CodeFragment ser_flatten_variant_body(const StructVariantForm& form, const SerTarget& target,
                                      const List<Field>& fields,
                                      const internals::SpannedName& name) {
  // The flag true makes the statements read pattern bindings instead of fields of self. That lets
  // the same statements work in the arm and inside the wrapper, which binds the same names again.
  List<TokenSequence> stmts =
      ser_struct_field_stmts(fields, target, true, StructStateKind::SerializeMap);
  // If every field is skipped, no statement borrows the state mutably, and a mut there would raise
  // an unused_mut warning.
  Optional<TokenSequence> mut = optional_mut_keyword(any_field_serialized(fields));
  switch (form.kind) {
    case StructVariantForm::Kind::Internal:
      // The tag entry always borrows the state.
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let mut __tamro_state = _tamro::Serializer::serialize_map(__serializer, PRIVATE::None)?;
        _tamro::ser::SerializeMap::serialize_entry(&mut __tamro_state, #tag, #vname,)?;
        #(#stmts)*
        _tamro::ser::SerializeMap::end(__tamro_state)
      )rs",
                       {{"tag", form.tag},
                        {"vname", gen::name_literal(*form.variant_name)},
                        {"stmts", std::move(stmts)}}));
    case StructVariantForm::Kind::Untagged:
      return CodeFragment::statement_block(
          target.quote(R"rs(
        let #mut __tamro_state = _tamro::Serializer::serialize_map(__serializer, PRIVATE::None)?;
        #(#stmts)*
        _tamro::ser::SerializeMap::end(__tamro_state)
      )rs",
                       {{"mut", std::move(mut)}, {"stmts", std::move(stmts)}}));
    case StructVariantForm::Kind::External: break;
  }

  // Externally tagged: a newtype variant whose value, a hidden type borrowing the fields, writes
  // the map.
  List<TokenSequence> members;
  List<TokenSequence> types;
  // Skipped fields are included, so slot i of the types and slot i of the bindings describe the
  // same field. Fields a: u8 and b: String give data: (&'__a u8, &'__a String,) and the pattern
  // (a, b,).
  for (std::size_t i = 0; i < fields.size(); ++i) {
    members.push_back(target.quote("#b", {{"b", variant_field_binding(fields, i)}}));
    types.push_back(target.quote("#t", {{"t", *fields[i].type}}));
  }
  // The wrapper borrows the fields, so it needs '__a. Rust rejects a lifetime parameter that no
  // field uses, so the field list must not be empty here.
  WrapperGenerics generics = wrapper_generics(target, true);
  // The phantom field mentions the whole type, so type parameters this variant does not use still
  // count as used. Destructuring self.data through &self works because a tuple of shared
  // references is Copy.
  return CodeFragment::statement_block(
      target.quote(R"rs(
    #[doc(hidden)]
    struct __EnumFlatten #wig #where_clause {
        data: (#(&'__a #types,)*),
        phantom: PRIVATE::PhantomData<#type>,
    }

    #[automatically_derived]
    impl #wig _tamro::Serialize for __EnumFlatten #wtg #where_clause {
        fn serialize<__S>(&self, __serializer: __S) -> PRIVATE::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let (#(#members,)*) = self.data;
            let #mut __tamro_state =
                _tamro::Serializer::serialize_map(__serializer, PRIVATE::None)?;
            #(#stmts)*
            _tamro::ser::SerializeMap::end(__tamro_state)
        }
    }

    _tamro::Serializer::serialize_newtype_variant(
        __serializer,
        #name,
        #index,
        #vname,
        &__EnumFlatten {
            data: (#(#members,)*),
            phantom: PRIVATE::PhantomData::<#type>,
        })
  )rs",
                   {{"types", std::move(types)},
                    {"wig", std::move(generics.impl_generics)},
                    {"wtg", std::move(generics.type_generics)},
                    {"members", std::move(members)},
                    {"mut", std::move(mut)},
                    {"stmts", std::move(stmts)},
                    {"name", gen::name_literal(name)},
                    {"index", syntax::u32_lit(form.variant_index)},
                    {"vname", gen::name_literal(*form.variant_name)}}));
}

}  // namespace tamro::ser
