#pragma once

// What the sources of the Serialize generator share: the per-call parameter record with the
// quoting frame of all its templates, the serializer state kinds, the forms a variant is written
// in, and the body generators that call each other across sources.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "gen/code_fragments.hpp"
#include "internals/ast.hpp"
#include "syntax/ast.hpp"
#include "syntax/quote.hpp"
#include "syntax/tokens.hpp"

namespace tamro::ser {

// Built once per derive call, never changed. Besides the record, it holds the frame every
// template of the call is quoted in. Its placeholders are those both generators' frames bind
// (gen/quote.hpp: #impl_generics, #type_generics, #where_clause, #type, #value_path, from
// `bounded_generics`, `type_path` and `value_path`), and:
//   #type_path              `type_path`, printed
//   #this                   `self`, or `__self` for a `remote` derive
//   #@cs(...)               a run at the call site, for call-site tokens inside a spanned run
// and the word PRIVATE for `_tamro::__private229`.
class SerTarget {
 public:
  static SerTarget from_container(const internals::Container& container);

  // The identifier of the last segment of `type_path`: the type's bare name.
  std::string display_name() const;

  syntax::TokenSequence quote(std::string_view tmpl, syntax::QuoteArgs args = {}) const {
    return syntax::quote(frame_, tmpl, args);
  }

  syntax::SyntaxPath type_path;
  syntax::SyntaxPath value_path;
  syntax::GenericParams bounded_generics;
  syntax::Identifier self_binding;
  bool remote_derive = false;
  bool packed_layout = false;

 private:
  syntax::QuoteFrame frame_;
};

// The generics of the implementation: the item's, with the `bound` predicates of fields and
// variants, then either the container's serialize `bound` or the inferred `T: Serialize`.
syntax::GenericParams bounded_ser_generics(const internals::Container& container);

// The body of the generated `serialize`.
gen::CodeFragment ser_container_body(const internals::Container& container,
                                     const SerTarget& target);

// --- field statements ------------------------------------------------------------------------

// The compound state a keyed field list is written into.
enum class StructStateKind : std::uint8_t { SerializeMap, SerializeStruct, SerializeStructVariant };
// The compound state a positional field list is written into.
enum class TupleStateKind : std::uint8_t {
  SerializeTuple,
  SerializeTupleStruct,
  SerializeTupleVariant
};

// The state's method paths, every token at `span`.
syntax::TokenSequence field_method_path(StructStateKind kind, syntax::Span span);
// None for the map state, which has no way to tell that a field was left out.
Optional<syntax::TokenSequence> skip_method_path(StructStateKind kind, syntax::Span span);
syntax::TokenSequence element_method_path(TupleStateKind kind, syntax::Span span);

// A reference to one field of the serialized value: `&self.a`, `&{self.a}` when packed, or
// through `constrain` (and the getter) for a `remote` derive.
syntax::TokenSequence field_access_expr(const SerTarget& target, const internals::Field& field,
                                        const internals::FieldMember& member);

// One statement per field not skipped when serializing. With `is_variant`, the values are the
// bindings of the variant's match pattern, else field accesses of the serialized value.
List<syntax::TokenSequence> ser_struct_field_stmts(const List<internals::Field>& fields,
                                                   const SerTarget& target, bool is_variant,
                                                   StructStateKind kind);
List<syntax::TokenSequence> ser_tuple_field_stmts(const List<internals::Field>& fields,
                                                  const SerTarget& target, bool is_variant,
                                                  TupleStateKind kind);

// The tag entry of an internally tagged struct; empty for every other container.
syntax::TokenSequence ser_struct_tag_stmt(const internals::Container& container,
                                          StructStateKind kind);

// The length a state is opened with: `START + TERM + ...`, one term per field not skipped,
// `1` or `if SKIP(VALUE) { 0 } else { 1 }`, VALUE read as the field statements read it.
syntax::TokenSequence struct_fields_len(syntax::TokenSequence start,
                                        const List<internals::Field>& fields,
                                        const SerTarget& target, bool is_variant);
syntax::TokenSequence tuple_fields_len(const List<internals::Field>& fields,
                                       const SerTarget& target, bool is_variant);

// `mut` when the state is borrowed mutably, nothing otherwise.
Optional<syntax::TokenSequence> optional_mut_keyword(bool flag);
// True when some field is not skipped when serializing.
bool any_field_serialized(const List<internals::Field>& fields);

// --- serialize-with wrappers -----------------------------------------------------------------

// A call of a function the user named, `PATH(VALUE0, ..., SERIALIZER)`, each value passed as
// `match (VALUE,) { (__arg,) => __arg }` with the name at the path's span: rustc reports a
// value of the wrong type at the arm's name, so at the path, and attaches no suggestion to the
// derive list. The values keep their own spans (a generated local named at the user's span
// would not resolve when the attribute comes from another macro expansion than the derive), and
// so does the serializer, so that a function of the wrong arity draws no suggestion to delete
// the user's path. A value's temporaries live as long as they did in a plain call.
syntax::TokenSequence user_function_call(const SerTarget& target,
                                         const syntax::ExpressionPath& path,
                                         List<syntax::TokenSequence> values,
                                         Optional<syntax::TokenSequence> serializer = {});

// A reference to a value of a hidden type, declared in place, that serializes the values through
// `path`.
syntax::TokenSequence make_serialize_with_wrapper(const SerTarget& target,
                                                  const syntax::ExpressionPath& path,
                                                  const List<const syntax::SyntaxType*>& types,
                                                  List<syntax::TokenSequence> values);
syntax::TokenSequence make_field_serialize_with_wrapper(const SerTarget& target,
                                                        const syntax::SyntaxType& type,
                                                        const syntax::ExpressionPath& path,
                                                        syntax::TokenSequence value);
syntax::TokenSequence make_variant_serialize_with_wrapper(const SerTarget& target,
                                                          const syntax::ExpressionPath& path,
                                                          const internals::Variant& variant);

// The generics of a hidden type that holds references into the serialized value: the target's,
// with the lifetime `'__a` first when it holds any. The type is declared with the impl view too:
// a parameter default (kept on a const parameter) before a stripped one would not be trailing.
struct WrapperGenerics {
  syntax::TokenSequence impl_generics;  // the impl view: parameters with bounds, no defaults
  syntax::TokenSequence type_generics;  // the type-argument view
};
WrapperGenerics wrapper_generics(const SerTarget& target, bool holds_references);

// The name a variant's match pattern binds field `index` of `fields` by: the field's identifier,
// or `__field{i}` for a positional field. A named field that a local of the arm would shadow
// (`__serializer`, `__tamro_state`, `__struct`, `__self`) is bound as `__binding{i}`, with `_`
// appended while another field has that name.
syntax::Identifier variant_field_binding(const List<internals::Field>& fields, std::size_t index);
// The same for every field of the variant, in order.
List<syntax::Identifier> variant_field_bindings(const internals::Variant& variant);
// Every field's type, skipped fields included.
List<const syntax::SyntaxType*> field_types(const List<internals::Field>& fields);

// --- bodies ----------------------------------------------------------------------------------

gen::CodeFragment ser_transparent_body(const internals::Container& container,
                                       const SerTarget& target);
gen::CodeFragment ser_into_body(const SerTarget& target, const syntax::SyntaxType& into);
gen::CodeFragment ser_unit_struct_body(const internals::Container& container);
gen::CodeFragment ser_newtype_struct_body(const SerTarget& target, const internals::Field& field,
                                          const internals::Container& container);
gen::CodeFragment ser_tuple_struct_body(const SerTarget& target,
                                        const List<internals::Field>& fields,
                                        const internals::Container& container);
gen::CodeFragment ser_struct_body(const SerTarget& target, const List<internals::Field>& fields,
                                  const internals::Container& container);

gen::CodeFragment ser_enum_body(const SerTarget& target, const List<internals::Variant>& variants,
                                const internals::Container& container);

// How a tuple variant is written: externally tagged, or as its content alone (untagged, and the
// content of an adjacently tagged variant).
struct TupleVariantForm {
  enum class Kind : std::uint8_t { External, Untagged };
  Kind kind = Kind::Untagged;
  std::uint32_t variant_index = 0;
  const internals::SpannedName* enum_name = nullptr;     // External only
  const internals::SpannedName* variant_name = nullptr;  // External only
};

// How a struct variant is written: externally tagged, internally tagged, or as its content
// alone.
struct StructVariantForm {
  enum class Kind : std::uint8_t { External, Internal, Untagged };
  Kind kind = Kind::Untagged;
  std::uint32_t variant_index = 0;                       // External only
  std::string_view tag;                                  // Internal only
  const internals::SpannedName* variant_name = nullptr;  // External and Internal
};

gen::CodeFragment ser_tuple_variant_body(const TupleVariantForm& form, const SerTarget& target,
                                         const List<internals::Field>& fields);
// `name` is the struct name the state is opened with.
gen::CodeFragment ser_struct_variant_body(const StructVariantForm& form, const SerTarget& target,
                                          const List<internals::Field>& fields,
                                          const internals::SpannedName& name);

gen::CodeFragment ser_external_variant_body(const SerTarget& target,
                                            const internals::Variant& variant, std::uint32_t index,
                                            const internals::Container& container);
gen::CodeFragment ser_internal_variant_body(const SerTarget& target,
                                            const internals::Variant& variant,
                                            const internals::Container& container,
                                            std::string_view tag);
gen::CodeFragment ser_untagged_variant_body(const SerTarget& target,
                                            const internals::Variant& variant,
                                            const internals::Container& container);
gen::CodeFragment ser_adjacent_variant_body(const SerTarget& target,
                                            const internals::Variant& variant,
                                            const internals::Container& container,
                                            std::uint32_t variant_index, std::string_view tag,
                                            std::string_view content);
// A struct variant with a flattened field, written as a map.
gen::CodeFragment ser_flatten_variant_body(const StructVariantForm& form, const SerTarget& target,
                                           const List<internals::Field>& fields,
                                           const internals::SpannedName& name);

// The value a newtype variant passes: `__field0`, or its field's serialize-with wrapper.
syntax::TokenSequence newtype_variant_value(const SerTarget& target, const internals::Field& field);

}  // namespace tamro::ser
