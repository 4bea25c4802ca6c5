/*
 * Splits an item's generics into three borrowed views and prints each as tokens for an impl head.
 * The parameter and argument views share `in_argument_order`, which writes brackets, commas and
 * order while a callback prints each parameter. That shared order keeps the two lists matching
 * position by position.
 */
#include "syntax/generics.hpp"

#include "syntax/printer.hpp"

namespace tamro::syntax {

SplitGenerics split_generics(const GenericParams& generics) {
  const WhereClause* clause = generics.where_clause ? &*generics.where_clause : nullptr;
  return SplitGenerics{ImplParamsView{&generics}, TypeArgsView{&generics}, WhereClauseView{clause}};
}

namespace {

// Brackets are written even when the generics carry none of their own, and then take the call site
// span.
Span open_span(const GenericParams& g) { return g.lt ? g.lt->span() : Span::call_site(); }
Span close_span(const GenericParams& g) { return g.gt ? g.gt->span() : Span::call_site(); }

// Lifetimes first, then types and constants in declaration order.
template <class Emit>
void in_argument_order(const GenericParams& g, TokenSequence& out, Emit emit) {
  out.push_punct('<', Spacing::Alone, open_span(g));
  bool first = true;
  // The comma goes before every parameter but the first emitted, so no trailing comma appears and
  // a pass that finds nothing leaves no gap.
  auto one = [&](const GenericParam& p) {
    if (!first) out.push_punct(',');
    first = false;
    emit(p);
  };
  // Two passes over the same list: `T, 'a, const N: usize` comes out in the order `'a`, `T`, `N`.
  for (const GenericParam& p : g.params) {
    if (p.as<LifetimeParam>()) one(p);
  }
  for (const GenericParam& p : g.params) {
    if (!p.as<LifetimeParam>()) one(p);
  }
  out.push_punct('>', Spacing::Alone, close_span(g));
}

}  // namespace

void to_tokens(const ImplParamsView& view, TokenSequence& out) {
  // Checked before `in_argument_order`, which writes its brackets unconditionally.
  if (view.generics == nullptr || view.generics->params.empty()) return;
  in_argument_order(*view.generics, out, [&](const GenericParam& p) {
    if (const auto* lifetime = p.as<LifetimeParam>()) {
      to_tokens(*lifetime, out);
    } else if (const auto* type = p.as<TypeParam>()) {
      for (const Attribute& attr : type->attrs) to_tokens(attr, out);
      to_tokens(type->ident, out);
      if (!type->bounds.empty()) {
        // Bounds may be present while `colon` is unset; a fresh `:` then keeps `T: Bound` well
        // formed.
        to_tokens(type->colon ? *type->colon : Punct::make(":"), out);
        to_tokens(type->bounds, out);
      }
    } else if (const auto* constant = p.as<ConstParam>()) {
      for (const Attribute& attr : constant->attrs) to_tokens(attr, out);
      to_tokens(constant->const_token, out);
      to_tokens(constant->ident, out);
      to_tokens(constant->colon, out);
      to_tokens(constant->type, out);
    }
  });
}

void to_tokens(const TypeArgsView& view, TokenSequence& out) {
  if (view.generics == nullptr || view.generics->params.empty()) return;
  in_argument_order(*view.generics, out, [&](const GenericParam& p) {
    if (const auto* lifetime = p.as<LifetimeParam>()) {
      to_tokens(lifetime->lifetime, out);
    } else if (const auto* type = p.as<TypeParam>()) {
      to_tokens(type->ident, out);
    } else if (const auto* constant = p.as<ConstParam>()) {
      to_tokens(constant->ident, out);
    }
  });
}

void to_tokens(const WhereClauseView& view, TokenSequence& out) {
  // Also guards the dereference below, since `clause` is null when the item has no where clause.
  if (view.is_empty()) return;
  to_tokens(*view.clause, out);
}

}  // namespace tamro::syntax
