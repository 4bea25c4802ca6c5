#pragma once

// The generics of generated implementations and the paths that name the derived type.
//
// Every operation takes generics and returns a new copy; none changes its input, and each
// appends after whatever the where clause of its input already holds, so the order of the final
// predicates is the order of the chain a generator writes. Predicates made here are
// `TYPE: BOUND` with one trait bound, a copy of the bound path given.

#include <string_view>

#include "internals/ast.hpp"
#include "syntax/ast.hpp"

namespace tamro::gen {

// The `bound` predicates of one side of a field or a variant: null when the attribute did not
// give that side, possibly empty otherwise.
using FieldBoundAccessor = const internals::BoundList* (internals::FieldAttrs::*)() const;
using VariantBoundAccessor = const internals::BoundList* (internals::VariantAttrs::*)() const;
// Which fields need the trait: the field's attributes, and its variant's (null for a struct).
using FieldBoundFilter = bool (*)(const internals::FieldAttrs& field,
                                  const internals::VariantAttrs* variant);

// Every type parameter loses its default; lifetimes, const parameters and the where clause stay.
syntax::GenericParams strip_param_defaults(const syntax::GenericParams& generics);

// With a where clause; for every field of `every_field` in order whose accessor gives a list,
// a copy of each of its predicates.
syntax::GenericParams append_field_bound_predicates(const internals::Container& container,
                                                    const syntax::GenericParams& generics,
                                                    FieldBoundAccessor accessor);

// An enum: with a where clause and every variant's predicates in order; a struct: a plain copy.
syntax::GenericParams append_variant_bound_predicates(const internals::Container& container,
                                                      const syntax::GenericParams& generics,
                                                      VariantBoundAccessor accessor);

// With a where clause and a copy of each predicate.
syntax::GenericParams append_where_predicates(const syntax::GenericParams& generics,
                                              const internals::BoundList& predicates);

// With a where clause and `T: BOUND` for every type parameter, in declaration order, that the
// types of the fields passing `filter` use as a whole one-segment path, then `PATH: BOUND` for
// every field type of the form `T::Assoc`, in discovery order, duplicates kept. A path ending
// in `PhantomData` uses nothing.
syntax::GenericParams bound_used_type_params(const internals::Container& container,
                                             const syntax::GenericParams& generics,
                                             FieldBoundFilter filter,
                                             const syntax::SyntaxPath& bound);

// With a where clause and `TYPE: BOUND`.
syntax::GenericParams bound_type(const syntax::GenericParams& generics, syntax::SyntaxType type,
                                 const syntax::SyntaxPath& bound);

// With a where clause and `Ident<params...>: BOUND`. Panics with "Tamro does not support const
// generics yet" on a const parameter.
syntax::GenericParams bound_container_type(const internals::Container& container,
                                           const syntax::GenericParams& generics,
                                           const syntax::SyntaxPath& bound);

// `Ident<'a, T>`: the container's identifier with every parameter as an argument; the brackets
// are written even without parameters (`Ident<>`).
syntax::SyntaxType container_type_with_params(const internals::Container& container);

// A new first lifetime parameter (`lifetime` is written with its apostrophe, "'__a") that every
// lifetime and type parameter outlives.
syntax::GenericParams add_lifetime_to_params(const syntax::GenericParams& generics,
                                             std::string_view lifetime);

// The derived type in expression and pattern position: the `remote` path with a turbofish
// before every angle-bracketed argument list (for an enum, a list with a lifetime is left out:
// a struct variant's path allows none), or the container's identifier.
syntax::SyntaxPath container_value_path(const internals::Container& container);
// The same in type position: the `remote` path without turbofish, or the identifier.
syntax::SyntaxPath container_type_path(const internals::Container& container);

// A fixed path written by a generator (`_tamro::Serialize`, `PRIVATE::Default`), parsed; every
// token at the call site. Panics when the text is no path: a generator's own mistake.
syntax::SyntaxPath parse_bound_path(std::string_view text);

}  // namespace tamro::gen
