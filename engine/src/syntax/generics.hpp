#pragma once

// The three views of an item's generics that an impl head needs:
//   impl <IMPL_PARAMS> Trait for Type<TYPE_ARGS> WHERE_CLAUSE
// Each view refers to the `GenericParams` it was split from, which must outlive it, and prints
// nothing when it has nothing to say (no `<>`, no bare `where`).

#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// `<'a: 'b, T: Bound, const N: usize>`: every parameter with its attributes and bounds, without
// defaults, lifetimes first.
struct ImplParamsView {
  const GenericParams* generics = nullptr;
};

// `<'a, T, N>`: parameter names only, lifetimes first.
struct TypeArgsView {
  const GenericParams* generics = nullptr;
};

// The where clause as parsed, or nothing when there is none or it has no predicates.
struct WhereClauseView {
  const WhereClause* clause = nullptr;

  bool is_empty() const { return clause == nullptr || clause->predicates.empty(); }
};

struct SplitGenerics {
  ImplParamsView impl_params;
  TypeArgsView type_args;
  WhereClauseView where_clause;
};

SplitGenerics split_generics(const GenericParams& generics);

void to_tokens(const ImplParamsView& view, TokenSequence& out);
void to_tokens(const TypeArgsView& view, TokenSequence& out);
void to_tokens(const WhereClauseView& view, TokenSequence& out);

}  // namespace tamro::syntax
