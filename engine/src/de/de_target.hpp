#pragma once

// The per-call record of the Deserialize generator and the pieces its body generators share:
// the bounded generics with the deserializer lifetime `'de` in front, the quote frame that every
// template of one call expands in, the sites a field list is read from, and the generators that
// the container, tuple, struct and enum bodies call in one another.
//
// Every template of the generator expands in `DeTarget::frame`, which binds once per call the
// placeholders both generators' frames share (gen/quote.hpp: #impl_generics, here
// `<'de: 'a, 'a, T: Bound>`, #type_generics, #where_clause, #type, #value_path), and its own:
//   #type_generics_de  `<'de, 'a, T>`
//   #de                `'de`, or `'static` when a field borrows `'static`
//   #ident             the item's identifier
//   #visitor           `__Visitor { marker: PRIVATE::PhantomData::<#type>, lifetime: ... }`

#include <cstddef>
#include <string>
#include <string_view>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "gen/code_fragments.hpp"
#include "internals/ast.hpp"
#include "syntax/quote.hpp"
#include "syntax/tokens.hpp"

namespace tamro::de {

using gen::CodeFragment;
using internals::Container;
using internals::ContainerAttrs;
using internals::Field;
using internals::Variant;
using syntax::TokenSequence;

// How the implementation binds the deserializer lifetime: `'de` outliving every lifetime the
// value borrows from the input, or `'static` alone when some field borrows `'static`.
class BorrowMode {
 public:
  static BorrowMode of_container(const Container& container);

  bool is_static() const { return static_; }
  // The borrowed lifetimes, ordered by name.
  const internals::LifetimeSet& lifetimes() const { return lifetimes_; }
  // `'de` or `'static`, at the call site.
  syntax::LifetimeName impl_lifetime() const;
  // `'de: 'a + 'b` (the borrowed lifetimes as bounds); nothing under `'static`.
  Optional<syntax::LifetimeParam> impl_lifetime_param() const;

 private:
  BorrowMode(internals::LifetimeSet lifetimes, bool is_static)
      : lifetimes_(std::move(lifetimes)), static_(is_static) {}

  internals::LifetimeSet lifetimes_;
  bool static_;
};

class DeTarget;

// The bounded generics with `'de: ...` as first parameter, as an impl head declares them.
struct ImplParamsWithDe {
  const DeTarget* target;
  void emit(TokenSequence& out) const;
};

// The bounded generics' arguments with a bare `'de` first.
struct TypeArgsWithDe {
  const DeTarget* target;
  void emit(TokenSequence& out) const;
};

class DeTarget {
 public:
  static DeTarget from_container(const Container& container);

  // The identifier of the type path's last segment: the type name of default expecting texts.
  std::string display_name() const;

  // A template expanded in this call's frame; `args` are the template's own placeholders.
  TokenSequence quote(std::string_view tmpl, syntax::QuoteArgs args = {}) const;

  syntax::Identifier input_ident;
  syntax::SyntaxPath type_path;
  syntax::SyntaxPath value_path;
  BorrowMode borrow_mode;
  syntax::GenericParams bounded_generics;
  bool uses_getters;
  bool packed_layout;
  syntax::QuoteFrame frame;

 private:
  DeTarget(const Container& container, BorrowMode mode);
};

// The three views of `de_generics_split`, printed: impl generics with `'de`, type arguments
// with `'de`, and the plain type arguments, with the where clause.
struct DeGenericsSplit {
  TokenSequence impl_generics;
  TokenSequence type_generics_de;
  TokenSequence type_generics;
  TokenSequence where_clause;
};
DeGenericsSplit de_generics_split(const DeTarget& target);

// True when some field is flattened and read (not skipped when deserializing).
bool any_flattened_field(const List<Field>& fields);

// ---------------------------------------------------------------------------------------------
// The visitor frame every visitor-based body shares.

// `#[doc(hidden)] struct __Visitor IG WHERE { marker, lifetime }` and its `Visitor<DE>`
// implementation holding `type Value = TYPE;`, `expecting` writing `expecting`, then `methods`.
// The value of the visitor is `#visitor` of the frame.
TokenSequence visitor_frame(const DeTarget& target, std::string_view expecting,
                            TokenSequence methods);

// The same frame for a visitor type named `name` whose implementation holds `type Value = TYPE;`
// and then `items` alone.
TokenSequence visitor_type(const DeTarget& target, std::string_view name, TokenSequence items);

// `fn expecting(&self, __formatter: ...) -> ... { ... write_str(__formatter, "TEXT") }`.
TokenSequence expecting_method(std::string_view text);

// CONSTRUCTOR of a tuple or struct body: the value path (the item's own identifier when fields
// have getters), followed by `::VARIANT` at a variant site.
TokenSequence body_constructor(const DeTarget& target, const syntax::Identifier* variant);

// The value a body's visitor returns: `value` itself, or, when fields have getters (CONSTRUCTOR
// then builds the local mirror of the foreign type), `PRIVATE::Into::<TYPE>::into(value)`.
TokenSequence into_container_type(const DeTarget& target, TokenSequence value);

// The container default binding a sequence or map body declares first:
// `let __default: Self::Value = ...;`, nothing without a container default.
TokenSequence container_default_stmt(const ContainerAttrs& attrs);

// ---------------------------------------------------------------------------------------------
// Sites: where a field list is read from.

struct TupleSite {
  enum class Kind { TopLevel, ExternalVariant, UntaggedVariant };
  Kind kind;
  const syntax::Identifier* variant;  // null at the top level

  static TupleSite top_level() { return {Kind::TopLevel, nullptr}; }
  static TupleSite external_variant(const syntax::Identifier& v) {
    return {Kind::ExternalVariant, &v};
  }
  static TupleSite untagged_variant(const syntax::Identifier& v) {
    return {Kind::UntaggedVariant, &v};
  }
};

struct StructSite {
  enum class Kind { TopLevel, ExternalVariant, InternalVariant, UntaggedVariant };
  Kind kind;
  const syntax::Identifier* variant;  // null at the top level

  static StructSite top_level() { return {Kind::TopLevel, nullptr}; }
  static StructSite external_variant(const syntax::Identifier& v) {
    return {Kind::ExternalVariant, &v};
  }
  static StructSite internal_variant(const syntax::Identifier& v) {
    return {Kind::InternalVariant, &v};
  }
  static StructSite untagged_variant(const syntax::Identifier& v) {
    return {Kind::UntaggedVariant, &v};
  }
};

// ---------------------------------------------------------------------------------------------
// Bodies. Each reads from the local `__deserializer` (or `__variant` at an external variant
// site) of the generated `deserialize` function it ends up in.

// The whole body of `deserialize`, chosen by container shape.
CodeFragment de_container_body(const Container& container, const DeTarget& target);

CodeFragment de_unit_struct_body(const DeTarget& target, const Container& container);

CodeFragment de_tuple_body(const DeTarget& target, const List<Field>& fields,
                           const ContainerAttrs& attrs, TupleSite site);

// `#[inline] fn visit_seq<__A>(...)` reading `fields` in order; `is_struct` builds the value
// with named members. `expecting` is the body's expecting text, the base of the length messages.
TokenSequence de_visit_seq_method(const TokenSequence& constructor, const DeTarget& target,
                                  const List<Field>& fields, bool is_struct,
                                  const ContainerAttrs& attrs, std::string_view expecting);

CodeFragment de_struct_body(const DeTarget& target, const List<Field>& fields,
                            const ContainerAttrs& attrs, StructSite site);

// The body of an enum that is no declared identifier, by its tagging; the variants from the
// first one marked `untagged` on are tried after the tagged ones, against the buffered input.
CodeFragment de_enum_body(const DeTarget& target, const List<Variant>& variants,
                          const ContainerAttrs& attrs);

// The statements of a `visit_map` reading `fields` by key.
CodeFragment de_map_visit_body(const TokenSequence& constructor, const DeTarget& target,
                               const List<Field>& fields, const ContainerAttrs& attrs,
                               bool has_flatten);

// ---------------------------------------------------------------------------------------------
// Missing fields, defaults and deserialize-with wrappers.

// `PATH()` of a `default = "PATH"`, the parentheses at the path.
TokenSequence default_path_call(const syntax::ExpressionPath& path);

// The value of a field the input did not hold: its default, the container default's member,
// or the missing-field error. Always an expression.
CodeFragment absent_field_expr(const Field& field, const ContainerAttrs& attrs);

// A hidden type whose `Deserialize` runs a user's `deserialize_with` function. The declaration
// goes in a block right before the code naming the wrapper type; the value is its `value`.
struct DeserializeWithWrapper {
  TokenSequence declaration;
  TokenSequence wrapper_type;
};
DeserializeWithWrapper make_deserialize_with_wrapper(const DeTarget& target,
                                                     TokenSequence value_type,
                                                     const syntax::ExpressionPath& path);
DeserializeWithWrapper make_field_deserialize_with_wrapper(const DeTarget& target,
                                                           const syntax::SyntaxType& field_type,
                                                           const syntax::ExpressionPath& path);

// The wrapper over the tuple of all of a variant's field types, with the closure that rebuilds
// the variant from the wrapper.
struct VariantWrapperParts {
  TokenSequence declaration;
  TokenSequence wrapper_type;
  TokenSequence rebuild_closure;
};
VariantWrapperParts make_variant_deserialize_with_wrapper(const DeTarget& target,
                                                          const Variant& variant,
                                                          const syntax::ExpressionPath& path);

// The type of a variant's field values together: `(A, B)`, `A` for one field, `()` for none.
TokenSequence variant_field_types(const Variant& variant);

// `|__wrap| VALUE_PATH::VARIANT(...)` rebuilding the variant from a tuple of its field values
// (`__wrap.value` of a wrapper when `from_wrapper`, else `__wrap: (TYPES)` itself).
TokenSequence variant_rebuild_closure(const DeTarget& target, const Variant& variant,
                                      bool from_wrapper);

// ---------------------------------------------------------------------------------------------
// Identifiers: the values a deserializer names fields and variants by.

// One accepted field or variant: the names it accepts and the member that stands for it.
struct IdentifierEntry {
  const internals::AliasSet* aliases;
  syntax::Identifier ident;
};

// The hidden `__Field` enum of `entries` (then `extra_member`, written with its own trailing
// comma), its visitor and its `Deserialize` implementation. `fallthrough` is the value of a name
// no entry accepts; none gives the unknown-field or unknown-variant error, naming the `FIELDS`
// or `VARIANTS` constant of the caller's scope.
CodeFragment make_identifier_enum(const List<IdentifierEntry>& entries, bool has_flatten,
                                  bool is_variant, Optional<TokenSequence> extra_member,
                                  Optional<TokenSequence> fallthrough);

// The body of an enum declared `field_identifier` or `variant_identifier`.
CodeFragment de_declared_identifier_body(const DeTarget& target, const List<Variant>& variants,
                                         const ContainerAttrs& attrs);

// What the methods of an identifier visitor answer with.
struct IdentifierVisitorSpec {
  TokenSequence value_path;  // written before `::IDENT` in every arm
  bool is_variant = false;
  Optional<TokenSequence> fallthrough = std::nullopt;
  Optional<TokenSequence> borrowed_fallthrough = std::nullopt;
  // Every unrecognised key is captured as content in `__Field::__other`.
  bool collect_other = false;
  Optional<std::string_view> expecting = std::nullopt;
  // The lifetime the borrowed methods take their input for: the one the visitor's
  // implementation declares.
  syntax::LifetimeName lifetime;
};

// `expecting`, the index or capture methods, `visit_str`, `visit_bytes` and, with a borrowed
// fallthrough or a capture, `visit_borrowed_str` and `visit_borrowed_bytes`.
CodeFragment make_identifier_visitor_methods(const List<IdentifierEntry>& entries,
                                             const IdentifierVisitorSpec& spec);

}  // namespace tamro::de
