/*
 * Generates statements that name a container's fields and variants so that the compiler counts
 * them as used, without any of it having an effect at run time. Each `match` is on a `None`, so
 * its `Some` arm is type-checked but never taken. A first pass destructures a reference to the
 * container to mention the fields; for an enum, a second pass constructs each variant from
 * placeholder values.
 */
#include "gen/usage_markers.hpp"

#include <string>
#include <utility>

#include "base/list.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/generics.hpp"
#include "syntax/printer.hpp"

namespace tamro::gen {

using internals::Container;
using internals::Field;
using internals::Shape;
using internals::Variant;
using syntax::Identifier;
using syntax::TokenSequence;

namespace {

// `__v0`, `__v1`, ...: one placeholder per field of one field list.
Identifier placeholder_ident(std::size_t position) {
  return Identifier("__v" + std::to_string(position), syntax::Span::call_site());
}

// Numbering restarts at zero for each field list. Two variants may both use `__v0`, since each
// match arm has its own scope.
List<Identifier> placeholders(const List<Field>& fields) {
  List<Identifier> out;
  out.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) out.push_back(placeholder_ident(i));
  return out;
}

List<TokenSequence> members(const List<Field>& fields) {
  List<TokenSequence> out;
  out.reserve(fields.size());
  for (const Field& field : fields) out.emplace_back().push(call_site_member_token(field.member));
  return out;
}

// `{ M0: __v0, M1: __v1 }`
TokenSequence braced_field_bindings(const List<Field>& fields) {
  // Fits tuple shapes as well as named ones: Rust accepts `{ 0: __v0, 1: __v1 }` both as a pattern
  // and as a constructor. The leading underscores keep the unused-variable lint quiet.
  return quote("{ #(#members: #placeholders),* }",
               {{"members", members(fields)}, {"placeholders", placeholders(fields)}});
}

TokenSequence type_args(const Container& container) {
  return syntax::to_tokens(syntax::split_generics(*container.generics).type_args);
}

// `PRIVATE::None::<&TYPE TYPE_ARGS>`: a value of the container's reference type that is never
// there.
TokenSequence none_of_container(const Container& container) {
  // The type is spelled out, as in `None::<&W<T>>`, because a pattern on `W` alone would leave its
  // parameters open. Matching through the reference makes the bindings references, so nothing is
  // moved out of a field.
  return quote("PRIVATE::None::<&#ty #type_args>",
               {{"ty", container.identifier}, {"type_args", type_args(container)}});
}

TokenSequence struct_field_usage_markers(const Container& container, const List<Field>& fields) {
  return quote(R"rs(
      match #none {
          PRIVATE::Some(#ty #bindings) => {}
          _ => {}
      }
  )rs",
               {{"none", none_of_container(container)},
                {"ty", container.identifier},
                {"bindings", braced_field_bindings(fields)}});
}

// Fields of a packed layout may be unaligned: they are reached through the whole value and
// `addr_of!`, never bound by name.
TokenSequence packed_field_usage_markers(const Container& container, const List<Field>& fields) {
  // Used twice in the template: the pattern lists each name with `_`, which binds nothing, and the
  // arm takes each field's raw address. No reference to a field is formed, which Rust rejects when
  // the field may be unaligned.
  const List<TokenSequence> names = members(fields);
  return quote(
      R"rs(
      match #none {
          PRIVATE::Some(__v @ #ty { #(#names: _),* }) => {
              #(let _ = PRIVATE::ptr::addr_of!(__v.#names);)*
          }
          _ => {}
      }
  )rs",
      {{"none", none_of_container(container)}, {"ty", container.identifier}, {"names", names}});
}

TokenSequence enum_field_usage_markers(const Container& container, const List<Variant>& variants) {
  List<TokenSequence> arms;
  for (const Variant& variant : variants) {
    // A unit variant has no fields to mention; `variant_usage_markers` still constructs it. If all
    // variants are unit, only the catch-all arm remains.
    if (variant.shape == Shape::Unit) continue;
    arms.push_back(quote("PRIVATE::Some(#ty::#variant #bindings) => {}",
                         {{"ty", container.identifier},
                          {"variant", variant.identifier},
                          {"bindings", braced_field_bindings(variant.fields)}}));
  }
  return quote(R"rs(
      match #none {
          #(#arms)*
          _ => {}
      }
  )rs",
               {{"none", none_of_container(container)}, {"arms", std::move(arms)}});
}

// Gives what follows the variant's name: `{ a: __v0 }` for a struct variant, `(__v0, __v1)` for a
// tuple, and nothing for a unit variant.
TokenSequence variant_construction(const Variant& variant) {
  switch (variant.shape) {
    case Shape::Struct: return braced_field_bindings(variant.fields);
    case Shape::Tuple:
    case Shape::Newtype:
      return quote("(#(#placeholders),*)", {{"placeholders", placeholders(variant.fields)}});
    case Shape::Unit: break;
  }
  return TokenSequence();
}

TokenSequence variant_usage_markers_case(const Container& container, const Variant& variant,
                                         const TokenSequence& turbofish) {
  // The comma after each placeholder keeps one field a tuple: `(__v0,)`, with `()` for none. The
  // placeholders have no written types; they are inferred from the construction. The turbofish
  // fixes parameters that this variant's fields may not mention.
  return quote(R"rs(
      match PRIVATE::None {
          PRIVATE::Some((#(#placeholders,)*)) => {
              let _ = #ty::#variant #turbofish #construction;
          }
          _ => {}
      }
  )rs",
               {{"placeholders", placeholders(variant.fields)},
                {"ty", container.identifier},
                {"variant", variant.identifier},
                {"turbofish", turbofish},
                {"construction", variant_construction(variant)}});
}

TokenSequence field_usage_markers(const Container& container, bool packed) {
  if (const internals::ContainerBody::Enum* body = container.body.as_enum()) {
    return enum_field_usage_markers(container, body->variants);
  }
  // Dereferenced without a test: a body that is not an enum must be a struct here. `packed` is
  // consulted only on this path, as Rust does not allow `repr(packed)` on an enum.
  const internals::ContainerBody::Struct& body = *container.body.as_struct();
  if (body.shape == Shape::Unit) return TokenSequence();
  return packed ? packed_field_usage_markers(container, body.fields)
                : struct_field_usage_markers(container, body.fields);
}

TokenSequence variant_usage_markers(const Container& container) {
  TokenSequence out;
  const internals::ContainerBody::Enum* body = container.body.as_enum();
  if (body == nullptr) return out;
  TokenSequence args = type_args(container);
  TokenSequence turbofish;
  // Without parameters the turbofish stays empty, since a lone `::` after the variant would not
  // parse. With `<T>` it becomes `::<T>`.
  if (!args.empty()) turbofish = quote("::#args", {{"args", std::move(args)}});
  for (const Variant& variant : body->variants) {
    out.append(variant_usage_markers_case(container, variant, turbofish));
  }
  return out;
}

}  // namespace

TokenSequence generate_usage_markers(const Container& container, bool packed) {
  TokenSequence out = field_usage_markers(container, packed);
  out.append(variant_usage_markers(container));
  return out;
}

}  // namespace tamro::gen
