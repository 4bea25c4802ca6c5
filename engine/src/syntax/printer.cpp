/*
 * Turns syntax nodes back into tokens, appending them to a sequence the caller owns. Each
 * `to_tokens` overload writes the parts of its node in source order and passes child nodes to the
 * other overloads, with types and expressions dispatched through two visitor structs. Whatever
 * stands inside delimiters is built in a sequence of its own first and then handed over as one
 * group token. Stored tokens go out with their own spans, while some punctuation that a node may
 * lack is made up on the spot. Nothing here reports an error, so a malformed tree yields malformed
 * tokens.
 */
#include "syntax/printer.hpp"

namespace tamro::syntax {

namespace {

// `inner` is taken by value: a temporary or moved sequence is passed on without a copy, while
// tokens read from a const node are copied and the node stays intact.
void group(const Delim& delim, TokenSequence inner, TokenSequence& out) {
  out.push_group(delim.delimiter, std::move(inner), delim.span);
}

// `inner` in an invisible group at `span`, as a macro's fragment arrived.
void out_group(Span span, TokenSequence inner, TokenSequence& out) {
  out.push_group(Delimiter::None, std::move(inner), span);
}

// Writes nothing between the items. It suits attributes, which simply follow one another; lists
// with commas or `+` carry their separators and are printed by other overloads.
template <class T>
void each(const List<T>& items, TokenSequence& out) {
  for (const T& item : items) to_tokens(item, out);
}

template <class T>
void optional_node(const Optional<T>& node, TokenSequence& out) {
  if (node) to_tokens(*node, out);
}
template <class T>
void optional_node(const Boxed<T>& node, TokenSequence& out) {
  if (node) to_tokens(*node, out);
}

// A colon that a program-made node left out although it has bounds to introduce.
void colon_if_bounded(const Optional<Punct>& colon, bool has_bounds, TokenSequence& out) {
  // A stored colon is kept even without bounds, as in `T:`. With no colon but a bound `Clone`, one
  // is made so that the result reads `T: Clone` and not `T Clone`.
  if (colon) {
    to_tokens(*colon, out);
  } else if (has_bounds) {
    to_tokens(Punct::make(":"), out);
  }
}

// `path` holds the segments of the trait and of what follows it in one list, and `qself->position`
// says how many belong inside the angle brackets. For `<T as a::Tr>::Item` the segments are `a`,
// `Tr`, `Item` and the position is 2: the first loop writes `a::Tr`, then come `>` and
// `separators[1]`, and the last loop writes `Item`.
void qualified_path(const Boxed<QSelf>& qself, const SyntaxPath& path, TokenSequence& out) {
  if (!qself) {
    to_tokens(path, out);
    return;
  }
  const auto& segs = path.segments;
  to_tokens(qself->lt, out);
  to_tokens(*qself->type, out);
  // A position beyond the last segment is cut to the segment count, since the loop below indexes
  // `segs.items` up to `pos`. All segments then land inside the brackets.
  const std::size_t pos = qself->position < segs.size() ? qself->position : segs.size();
  // Position 0 is the form without a trait, `<T>::Item`, so neither `as` nor a trait path is
  // written.
  if (pos > 0) {
    if (qself->as_token) {
      to_tokens(*qself->as_token, out);
    } else {
      out.push_ident("as");
    }
    // The trait path needs its own sequence only when it arrived in an invisible group; otherwise
    // `trait_out` is `out` itself and the tokens go straight there.
    TokenSequence trait;
    TokenSequence& trait_out = qself->trait_group ? trait : out;
    optional_node(path.leading_colon, trait_out);
    for (std::size_t i = 0; i < pos; ++i) {
      to_tokens(segs.items[i], trait_out);
      // The separator after the last trait segment is held back, because its place is behind the
      // `>`.
      if (i + 1 < pos && i < segs.separators.size()) to_tokens(segs.separators[i], trait_out);
    }
    if (qself->trait_group) out_group(*qself->trait_group, std::move(trait), out);
  }
  to_tokens(qself->gt, out);
  // Without a trait the path's leading `::` is the one that follows `>`, so it is written here and
  // not before the `<`. If it is absent, one is made, but only when a segment follows for it to
  // join.
  if (pos == 0) {
    if (path.leading_colon) {
      to_tokens(*path.leading_colon, out);
    } else if (!segs.empty()) {
      to_tokens(Punct::make("::"), out);
    }
  } else if (pos - 1 < segs.separators.size()) {
    // This is the separator the trait loop held back. When the list has none at that index but
    // segments remain, a `::` is made; when no segment remains either, the path ends at `>`.
    to_tokens(segs.separators[pos - 1], out);
  } else if (pos < segs.size()) {
    to_tokens(Punct::make("::"), out);
  }
  for (std::size_t i = pos; i < segs.size(); ++i) {
    to_tokens(segs.items[i], out);
    if (i < segs.separators.size()) to_tokens(segs.separators[i], out);
  }
}

// Only the name goes into the invisible group; the colon always stays outside it.
void bare_fn_arg_name(const BareFnArgName& name, TokenSequence& out) {
  if (name.group) {
    out_group(*name.group, to_tokens(name.name), out);
  } else {
    to_tokens(name.name, out);
  }
  to_tokens(name.colon, out);
}

// Visitor with one overload for each kind of type. It refers to the caller's sequence, so it is
// made as a temporary for a single visit and must not outlive that sequence.
struct TypePrinter {
  TokenSequence& out;

  void operator()(const TypeArray& t) {
    TokenSequence inner;
    to_tokens(*t.elem, inner);
    to_tokens(t.semi, inner);
    to_tokens(*t.len, inner);
    group(t.bracket, std::move(inner), out);
  }
  // The order of the prefix is fixed by the grammar: `for<'a> unsafe extern "C" fn(...) -> T`. The
  // ABI name is optional, as a bare `extern` is valid.
  void operator()(const TypeBareFn& t) {
    if (t.lifetimes) to_tokens(*t.lifetimes, out);
    optional_node(t.unsafe_token, out);
    if (t.abi) {
      to_tokens(t.abi->extern_token, out);
      optional_node(t.abi->name, out);
    }
    to_tokens(t.fn_token, out);
    TokenSequence inner;
    for (std::size_t i = 0; i < t.inputs.size(); ++i) {
      const BareFnArg& arg = t.inputs.items[i];
      each(arg.attrs, inner);
      if (arg.name) bare_fn_arg_name(*arg.name, inner);
      to_tokens(*arg.type, inner);
      if (i < t.inputs.separators.size()) {
        // An input without a stored separator still needs a comma when `...` follows. Inputs `u8`
        // with no separators and a variadic give `fn(u8, ...)`.
        to_tokens(t.inputs.separators[i], inner);
      } else if (t.variadic) {
        to_tokens(Punct::make(","), inner);
      }
    }
    if (t.variadic) {
      each(t.variadic->attrs, inner);
      if (t.variadic->name) bare_fn_arg_name(*t.variadic->name, inner);
      to_tokens(t.variadic->dots, inner);
      optional_node(t.variadic->comma, inner);
    }
    group(t.paren, std::move(inner), out);
    optional_node(t.output, out);
  }
  void operator()(const TypeGroup& t) { group(t.group, to_tokens(*t.elem), out); }
  void operator()(const TypeImplTrait& t) {
    to_tokens(t.impl_token, out);
    to_tokens(t.bounds, out);
  }
  void operator()(const TypeInfer& t) { to_tokens(t.underscore, out); }
  void operator()(const TypeMacro& t) { to_tokens(t.mac, out); }
  void operator()(const TypeNever& t) { to_tokens(t.bang, out); }
  void operator()(const TypeParen& t) { group(t.paren, to_tokens(*t.elem), out); }
  void operator()(const TypePath& t) { to_tokens(t, out); }
  void operator()(const TypePtr& t) {
    to_tokens(t.star, out);
    optional_node(t.const_token, out);
    optional_node(t.mut_token, out);
    to_tokens(*t.elem, out);
  }
  void operator()(const TypeReference& t) {
    to_tokens(t.ampersand, out);
    optional_node(t.lifetime, out);
    optional_node(t.mut_token, out);
    to_tokens(*t.elem, out);
  }
  void operator()(const TypeSlice& t) { group(t.bracket, to_tokens(*t.elem), out); }
  void operator()(const TypeTraitObject& t) {
    optional_node(t.dyn_token, out);
    to_tokens(t.bounds, out);
  }
  void operator()(const TypeTuple& t) { group(t.paren, to_tokens(t.elems), out); }
  void operator()(const TypeVerbatim& t) { out.append(t.tokens); }
};

// Visitor like `TypePrinter`, for expressions. It adds no parentheses for precedence: grouping has
// to be in the tree as an `ExprParen` or `ExprGroup`. A cast placed directly over `a + b` prints
// `a + b as u8`, which reads as `a + (b as u8)`.
struct ExprPrinter {
  TokenSequence& out;

  void operator()(const ExprArray& e) { group(e.bracket, to_tokens(e.elems), out); }
  void operator()(const ExprRepeat& e) {
    TokenSequence inner;
    to_tokens(*e.expr, inner);
    to_tokens(e.semi, inner);
    to_tokens(*e.len, inner);
    group(e.bracket, std::move(inner), out);
  }
  // Operands and operators share one list, so `a + b + c` is written in one pass and not as nested
  // pairs.
  void operator()(const ExprBinary& e) { to_tokens(e.operands, out); }
  // The body is kept as plain tokens and goes out unchanged, copied because the node is const.
  void operator()(const ExprBlock& e) {
    optional_node(e.keyword, out);
    group(e.brace, e.tokens, out);
  }
  void operator()(const ExprCall& e) {
    to_tokens(*e.func, out);
    group(e.paren, to_tokens(e.args), out);
  }
  void operator()(const ExprCast& e) {
    to_tokens(*e.expr, out);
    to_tokens(e.as_token, out);
    to_tokens(*e.type, out);
  }
  void operator()(const ExprField& e) {
    to_tokens(*e.base, out);
    to_tokens(e.dot, out);
    // The member is a variant itself; the generic lambda lets overload resolution pick the printer
    // for whichever alternative it holds.
    tamro::visit([&](const auto& member) { to_tokens(member, out); }, e.member);
  }
  void operator()(const ExprGroup& e) { group(e.group, to_tokens(*e.expr), out); }
  void operator()(const ExprIndex& e) {
    to_tokens(*e.base, out);
    group(e.bracket, to_tokens(*e.index), out);
  }
  void operator()(const ExprLit& e) { to_tokens(e.lit, out); }
  void operator()(const ExprStr& e) { to_tokens(e.lit, out); }
  void operator()(const ExprMacro& e) { to_tokens(e.mac, out); }
  void operator()(const ExprMethodCall& e) {
    to_tokens(*e.receiver, out);
    to_tokens(e.dot, out);
    to_tokens(e.method, out);
    optional_node(e.turbofish, out);
    group(e.paren, to_tokens(e.args), out);
  }
  void operator()(const ExprParen& e) { group(e.paren, to_tokens(*e.expr), out); }
  void operator()(const ExpressionPath& e) { to_tokens(e, out); }
  // Either end may be missing, which covers `a..b`, `a..`, `..b` and `..`.
  void operator()(const ExprRange& e) {
    if (e.start) to_tokens(*e.start, out);
    to_tokens(e.limits, out);
    if (e.end) to_tokens(*e.end, out);
  }
  void operator()(const ExprReference& e) {
    to_tokens(e.ampersand, out);
    optional_node(e.mut_token, out);
    to_tokens(*e.expr, out);
  }
  void operator()(const ExprStruct& e) {
    to_tokens(e.path, out);
    group(e.brace, e.tokens, out);
  }
  void operator()(const ExprTry& e) {
    to_tokens(*e.expr, out);
    to_tokens(e.question, out);
  }
  void operator()(const ExprTuple& e) { group(e.paren, to_tokens(e.elems), out); }
  void operator()(const ExprUnary& e) {
    to_tokens(e.op, out);
    to_tokens(*e.expr, out);
  }
  void operator()(const ExprVerbatim& e) { out.append(e.tokens); }
};

// The where clause is stored with the generics, but their `to_tokens` leaves it out because its
// place depends on the item's body. The item printer calls this at the right point.
void where_then(const GenericParams& generics, TokenSequence& out) {
  optional_node(generics.where_clause, out);
}

}  // namespace

void to_tokens(const Identifier& node, TokenSequence& out) { out.push_ident(node); }
void to_tokens(const TokenSequence& node, TokenSequence& out) { out.append(node); }

// Goes out one character at a time, each with its own spacing and span. The joint spacing is what
// keeps `::` one operator instead of two colons.
void to_tokens(const Punct& node, TokenSequence& out) {
  for (std::size_t i = 0; i < node.size(); ++i)
    out.push_punct(node.ch(i), node.spacing(i), node.span(i));
}

// A lifetime is two tokens, an apostrophe and an identifier. The apostrophe must be `Joint`, or
// the pair is not read as one lifetime.
void to_tokens(const LifetimeName& node, TokenSequence& out) {
  if (node.group) {
    TokenSequence inner;
    inner.push_punct('\'', Spacing::Joint, node.apostrophe);
    inner.push_ident(node.ident);
    out_group(*node.group, std::move(inner), out);
    return;
  }
  out.push_punct('\'', Spacing::Joint, node.apostrophe);
  out.push_ident(node.ident);
}

// Writes the token text and not a decoded value, so nothing has to be escaped again.
void to_tokens(const StringLiteral& node, TokenSequence& out) {
  out.push_literal(node.token_text, node.span);
}

void to_tokens(const Literal& node, TokenSequence& out) { out.push_literal(node.text, node.span); }

void to_tokens(const SyntaxPath& node, TokenSequence& out) {
  optional_node(node.leading_colon, out);
  to_tokens(node.segments, out);
}

void to_tokens(const PathSegment& node, TokenSequence& out) {
  to_tokens(node.ident, out);
  to_tokens(node.arguments, out);
}

// A plain segment such as `u8` has neither form of arguments and gets nothing after its name.
void to_tokens(const PathArguments& node, TokenSequence& out) {
  if (const auto* angle = node.angle_bracketed()) to_tokens(*angle, out);
  if (const auto* paren = node.parenthesized()) to_tokens(*paren, out);
}

void to_tokens(const AngleBracketedArgs& node, TokenSequence& out) {
  optional_node(node.turbofish, out);
  to_tokens(node.lt, out);
  to_tokens(node.args, out);
  to_tokens(node.gt, out);
}

void to_tokens(const ParenthesizedArgs& node, TokenSequence& out) {
  group(node.paren, to_tokens(node.inputs), out);
  optional_node(node.output, out);
}

// The three named forms differ in what follows the optional generics: `Item = u8` is an
// `AssocType`, `N = 3` an `AssocConst`, and `Item: Clone` a `Constraint`.
void to_tokens(const GenericArgument& node, TokenSequence& out) {
  struct Printer {
    TokenSequence& out;
    void operator()(const LifetimeName& a) { to_tokens(a, out); }
    void operator()(const SyntaxType& a) { to_tokens(a, out); }
    void operator()(const ConstArg& a) { to_tokens(*a.value, out); }
    void operator()(const AssocType& a) {
      to_tokens(a.ident, out);
      if (a.generics) to_tokens(*a.generics, out);
      to_tokens(a.eq, out);
      to_tokens(*a.type, out);
    }
    void operator()(const AssocConst& a) {
      to_tokens(a.ident, out);
      if (a.generics) to_tokens(*a.generics, out);
      to_tokens(a.eq, out);
      to_tokens(*a.value, out);
    }
    void operator()(const Constraint& a) {
      to_tokens(a.ident, out);
      if (a.generics) to_tokens(*a.generics, out);
      to_tokens(a.colon, out);
      to_tokens(a.bounds, out);
    }
  };
  tamro::visit(Printer{out}, node.kind);
}

void to_tokens(const ReturnType& node, TokenSequence& out) {
  to_tokens(node.arrow, out);
  to_tokens(*node.type, out);
}

void to_tokens(const ExpressionPath& node, TokenSequence& out) {
  qualified_path(node.qself, node.path, out);
}

void to_tokens(const TypePath& node, TokenSequence& out) {
  qualified_path(node.qself, node.path, out);
}

void to_tokens(const MacroCall& node, TokenSequence& out) {
  to_tokens(node.path, out);
  to_tokens(node.bang, out);
  group(node.delimiter, node.tokens, out);
}

void to_tokens(const Attribute& node, TokenSequence& out) {
  to_tokens(node.pound, out);
  optional_node(node.bang, out);
  TokenSequence inner;
  to_tokens(node.path, inner);
  // A bare path such as `#[inline]` matches neither branch, so the brackets hold the path alone.
  if (const MetaList* list = node.list()) {
    group(list->delimiter, list->tokens, inner);
  } else if (const MetaNameValue* nv = node.name_value()) {
    to_tokens(nv->eq, inner);
    to_tokens(*nv->value, inner);
  }
  // The invisible or other group wraps the path together with its arguments, inside the brackets.
  // `inner` is moved away first and then assigned the wrapped tokens, so it is valid again for the
  // final `group` call.
  if (node.meta_group) {
    TokenSequence grouped;
    group(*node.meta_group, std::move(inner), grouped);
    inner = std::move(grouped);
  }
  group(node.brackets, std::move(inner), out);
}

void to_tokens(const Visibility& node, TokenSequence& out) {
  if (node.group) {
    // The copy has its group cleared so that the nested call takes the ungrouped path; printing
    // `node` itself again would recurse without end.
    Visibility bare = node;
    bare.group.reset();
    group(*node.group, to_tokens(bare), out);
    return;
  }
  // Inherited visibility matches neither branch and writes nothing.
  if (const auto* pub = tamro::get_if<VisPublic>(&node.kind)) {
    to_tokens(pub->pub_token, out);
  } else if (const auto* restricted = tamro::get_if<VisRestricted>(&node.kind)) {
    to_tokens(restricted->pub_token, out);
    TokenSequence inner;
    optional_node(restricted->in_token, inner);
    // The group covers the path only, so in `pub(in a::b)` the `in` stays outside it.
    if (restricted->path_group) {
      out_group(*restricted->path_group, to_tokens(*restricted->path), inner);
    } else {
      to_tokens(*restricted->path, inner);
    }
    group(restricted->paren, std::move(inner), out);
  }
}

// Nested types return here through the visitor, so stack use grows with the depth of the tree. The
// parser limits nesting to `max_nesting_depth`, but nothing here checks the depth of nodes a
// program builds.
void to_tokens(const SyntaxType& node, TokenSequence& out) {
  tamro::visit(TypePrinter{out}, node.kind);
}
void to_tokens(const SyntaxExpr& node, TokenSequence& out) {
  tamro::visit(ExprPrinter{out}, node.kind);
}

// Covers the three kinds of bound: a trait, a lifetime, and `use<'a, T>`, whose arguments are
// stored as plain tokens.
void to_tokens(const TypeParamBound& node, TokenSequence& out) {
  if (const auto* trait = tamro::get_if<TraitBound>(&node.kind)) {
    to_tokens(*trait, out);
  } else if (const auto* lifetime = tamro::get_if<LifetimeName>(&node.kind)) {
    to_tokens(*lifetime, out);
  } else if (const auto* capture = tamro::get_if<PreciseCapture>(&node.kind)) {
    to_tokens(capture->use_token, out);
    to_tokens(capture->lt, out);
    out.append(capture->args);
    to_tokens(capture->gt, out);
  }
}

void to_tokens(const TraitBound& node, TokenSequence& out) {
  // Collected separately because parentheses, when present, enclose the whole bound including the
  // `?`, as in `(?Sized)`.
  TokenSequence inner;
  optional_node(node.question, inner);
  if (node.lifetimes) to_tokens(*node.lifetimes, inner);
  if (node.path_group) {
    out_group(*node.path_group, to_tokens(node.path), inner);
  } else {
    to_tokens(node.path, inner);
  }
  if (node.paren) {
    group(*node.paren, std::move(inner), out);
  } else {
    out.append(std::move(inner));
  }
}

void to_tokens(const BoundLifetimes& node, TokenSequence& out) {
  to_tokens(node.for_token, out);
  to_tokens(node.lt, out);
  to_tokens(node.lifetimes, out);
  to_tokens(node.gt, out);
}

void to_tokens(const LifetimeParam& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.lifetime, out);
  colon_if_bounded(node.colon, !node.bounds.empty(), out);
  to_tokens(node.bounds, out);
}

void to_tokens(const TypeParam& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.ident, out);
  colon_if_bounded(node.colon, !node.bounds.empty(), out);
  to_tokens(node.bounds, out);
  // The default decides whether anything is written: an `=` stored without a default type is
  // dropped, and a default without an `=` gets one made.
  if (node.default_type) {
    if (node.eq) {
      to_tokens(*node.eq, out);
    } else {
      to_tokens(Punct::make("="), out);
    }
    to_tokens(*node.default_type, out);
  }
}

void to_tokens(const ConstParam& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.const_token, out);
  to_tokens(node.ident, out);
  to_tokens(node.colon, out);
  to_tokens(node.type, out);
  if (node.default_value) {
    if (node.eq) {
      to_tokens(*node.eq, out);
    } else {
      to_tokens(Punct::make("="), out);
    }
    to_tokens(*node.default_value, out);
  }
}

void to_tokens(const GenericParam& node, TokenSequence& out) {
  tamro::visit([&](const auto& param) { to_tokens(param, out); }, node.kind);
}

void to_tokens(const GenericParams& node, TokenSequence& out) {
  // Empty generics vanish only if no `<` was stored; a written `<>` is kept. The two brackets are
  // tested separately below, so a node with just one of them still comes out balanced.
  if (node.params.empty() && !node.lt) return;
  if (node.lt) {
    to_tokens(*node.lt, out);
  } else {
    out.push_punct('<');
  }
  to_tokens(node.params, out);
  if (node.gt) {
    to_tokens(*node.gt, out);
  } else {
    out.push_punct('>');
  }
}

void to_tokens(const BoundPredicate& node, TokenSequence& out) {
  if (const auto* ty = tamro::get_if<PredicateType>(&node.kind)) {
    optional_node(ty->lifetimes, out);
    to_tokens(ty->bounded_type, out);
    to_tokens(ty->colon, out);
    to_tokens(ty->bounds, out);
  } else if (const auto* lt = tamro::get_if<PredicateLifetime>(&node.kind)) {
    to_tokens(lt->lifetime, out);
    to_tokens(lt->colon, out);
    to_tokens(lt->bounds, out);
  }
}

void to_tokens(const WhereClause& node, TokenSequence& out) {
  to_tokens(node.where_token, out);
  to_tokens(node.predicates, out);
}

void to_tokens(const SyntaxField& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.vis, out);
  // Tuple fields have no name, and then no colon is written either: `pub u8` against `pub x: u8`.
  if (node.ident) {
    to_tokens(*node.ident, out);
    if (node.colon) {
      to_tokens(*node.colon, out);
    } else {
      to_tokens(Punct::make(":"), out);
    }
  }
  to_tokens(node.type, out);
}

void to_tokens(const FieldList& node, TokenSequence& out) {
  // A unit body must return before `group`, which would otherwise add an empty pair of delimiters
  // after the name.
  if (node.kind == FieldListKind::Unit) return;
  group(node.delimiter, to_tokens(node.fields), out);
}

void to_tokens(const SyntaxVariant& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.vis, out);
  to_tokens(node.ident, out);
  to_tokens(node.fields, out);
  // Comes after the fields, as in `A(u8) = 1`.
  if (node.discriminant) {
    to_tokens(node.discriminant->eq, out);
    to_tokens(node.discriminant->expr, out);
  }
}

void to_tokens(const ParsedItem& node, TokenSequence& out) {
  each(node.attrs, out);
  to_tokens(node.vis, out);
  to_tokens(node.keyword, out);
  to_tokens(node.ident, out);
  to_tokens(node.generics, out);
  if (const StructBody* body = node.struct_body()) {
    // A tuple struct has its where clause after the fields, `struct P<T>(T) where T: Copy;`, while
    // a struct with named fields has it before the braces. Unit structs take the other branch too,
    // where the field list writes nothing and the clause ends up before the semicolon.
    if (body->fields.kind == FieldListKind::Unnamed) {
      to_tokens(body->fields, out);
      where_then(node.generics, out);
    } else {
      where_then(node.generics, out);
      to_tokens(body->fields, out);
    }
    optional_node(body->semi, out);
  } else if (const EnumBody* body = node.enum_body()) {
    where_then(node.generics, out);
    group(body->brace, to_tokens(body->variants), out);
  } else if (const UnionBody* body = node.union_body()) {
    where_then(node.generics, out);
    to_tokens(body->fields, out);
  }
}

}  // namespace tamro::syntax
