// Types, paths, generic arguments, bounds, generic parameters and where clauses.

#include "syntax/parse_support.hpp"
#include "syntax/parser.hpp"

namespace tamro::syntax {

using namespace parse_support;

namespace {

// `Use`: the segments of a type path without arguments, as a `use` item takes them.
enum class PathStyle { Type, Expression, Mod, Use };

constexpr std::string_view object_without_trait =
    "at least one trait is required for an object type";
// Bare trait objects are of the 2015 edition (and deprecated in 2018); a string's contents are
// read as the editions since 2021 read them (see `reads_string_contents`), where rustc rejects
// them.
constexpr const char* bare_trait_object = "trait objects must include the `dyn` keyword";

// The keywords that name a path segment. `dyn` stays a plain identifier in the 2015 edition
// (`dyn::Item`), which an item's tokens may be written in; a trait object is told apart before
// paths are tried.
bool is_path_segment_keyword(std::string_view text, const ParseStream& in) {
  return text == "self" || text == "super" || text == "crate" || text == "Self" ||
         (text == "dyn" && !in.reads_string_contents());
}

bool peek_segment_ident(const ParseStream& in, PathStyle style) {
  const FlatToken* t = in.peek();
  if (t == nullptr || !t->is_ident()) return false;
  if (style == PathStyle::Mod) return true;
  // `_` is an identifier token but names nothing.
  const std::string_view text = t->text();
  if (text == "_") return false;
  return !is_keyword(text) || is_path_segment_keyword(text, in);
}

// Whether `bounds` name a trait that is not `?Trait`: the language requires one in a trait object
// or an `impl` type, which the grammar alone does not (`'a`, `dyn 'a + 'b`, `impl ?Sized`).
bool names_a_trait(const Bounds& bounds) {
  for (const TypeParamBound& bound : bounds.items) {
    if (const TraitBound* trait = bound.trait(); trait != nullptr && !trait->question) return true;
  }
  return false;
}

// The error for the bounds of a trait object or `impl` type read from a string literal: bounds
// without a trait, or a trailing `+`, which the grammar takes but not where the generated code
// writes the type with more after it (`<dyn A + as Trait>`: rustc reads on for a bound). An
// item's tokens passed rustc's parser, and what it took stays taken.
Optional<CompileError> check_string_bounds(const ParseStream& in, const Bounds& bounds,
                                           std::string_view missing_trait) {
  if (!in.reads_string_contents()) return std::nullopt;
  if (!names_a_trait(bounds)) return CompileError(std::string(missing_trait), in.current_span());
  if (bounds.separators.size() == bounds.items.size()) return in.expected("bound");
  return std::nullopt;
}

// `<` that opens generic arguments: a lone `<`, or the first half of `<<` (`Vec<<T as A>::B>`).
bool peek_open_angle(const ParseStream& in) {
  // `peek_char` looks at the first character alone, so operators that merely begin with `<` have
  // to be ruled out one by one. `<<` is let through on purpose, since its second half can open a
  // qualified path inside the arguments.
  if (!peek_char(in, '<')) return false;
  return !in.peek_punct("<=") && !in.peek_punct("<<=") && !in.peek_punct("<-");
}

// `::` followed by something that continues a path.
bool peek_path_continuation(const ParseStream& in, PathStyle style) {
  // The lookahead runs on a copy, so `in` stays before the `::`. Punctuation is stored one
  // character per token, hence the advance by 2. A `::` followed by something else, such as `{` or
  // `*`, is left unread for the caller.
  if (!in.peek_punct("::")) return false;
  ParseStream ahead = in;
  ahead.advance(2);
  return peek_segment_ident(ahead, style);
}

// Declared ahead because segments and arguments parse types and types parse segments. `allow_plus`
// says whether a `+` may extend the type into a bare trait object; it is false after `&`, `*` and
// `->`, so that `&A + B` leaves `+ B` to whoever called.
Result<SyntaxType> type_of(ParseStream& in, bool allow_plus);
Optional<CompileError> type_into(ParseStream& in, bool allow_plus, SyntaxType& out);

// A type parsed into a new box where the nodes of `in` keep theirs (see type_into).
Optional<CompileError> boxed_type_into(ParseStream& in, bool allow_plus, Boxed<SyntaxType>& box) {
  // The box has to exist before parsing, because the type is built through `*box`; after an error
  // it holds whatever was parsed until then.
  box = boxed(in, SyntaxType{});
  return type_into(in, allow_plus, *box);
}
Optional<CompileError> generic_argument_into(ParseStream& in, GenericArgument& arg);

// `<...>` or `::<...>` parsed into `args` (empty so far), which a path segment keeps boxed: it is
// built in its box rather than moved there. Unguarded: an argument counts its own level (a type,
// a bound or a const value), so that each `Option<` of `Option<Option<u8>>` is one level.
Optional<CompileError> angle_bracketed_args_into(ParseStream& in, AngleBracketedArgs& args) {
  args.turbofish = in.consume_punct("::");
  if (!peek_char(in, '<')) return in.expected("`<`");
  args.lt = take_first_char(in);
  while (!peek_char(in, '>')) {
    if (args.args.items.capacity() == 0) reserve(in, args.args.items, 1);
    GenericArgument& arg = args.args.items.emplace_back();
    if (Optional<CompileError> error = generic_argument_into(in, arg)) return error;
    if (peek_char(in, '>')) break;
    if (!in.peek_punct(",")) return in.expected("`,` or `>`");
    append(in, args.args.separators, *in.consume_punct(","));
  }
  args.gt = take_first_char(in);
  return std::nullopt;
}

// The arguments of `segment`, boxed in place.
Optional<CompileError> segment_angle_args(ParseStream& in, PathSegment& segment) {
  // The empty arguments are boxed inside the segment first and filled through the reference, so
  // nothing large is moved once parsing is done.
  Boxed<AngleBracketedArgs>& box =
      segment.arguments.kind.emplace<Boxed<AngleBracketedArgs>>(in.arena(), AngleBracketedArgs{});
  return angle_bracketed_args_into(in, *box);
}

// One segment, parsed into the last item of `path` (a segment is built where it stays).
Optional<CompileError> parse_segment(ParseStream& in, PathStyle style, SyntaxPath& path) {
  if (!peek_segment_ident(in, style)) return in.expected("identifier");
  const FlatToken* t = in.peek();
  List<PathSegment>& segments = path.segments.items;
  if (segments.capacity() == 0) {
    // Room for one unless a `::` follows: most paths are one name.
    const FlatToken* next = in.peek(1);
    reserve(in, segments, next != nullptr && next->is_punct(':') ? 4 : 1);
  }
  // Made empty in place and then named: a segment built aside costs a move and a destruction.
  PathSegment& segment = segments.emplace_back();
  segment.ident = Identifier(in.shared_text(*t), t->span);
  in.advance();
  if (style == PathStyle::Mod || style == PathStyle::Use) return std::nullopt;
  if (in.peek_punct("::") && peek_char(
                                 [&] {
                                   ParseStream a = in;
                                   a.advance(2);
                                   return a;
                                 }(),
                                 '<')) {
    if (Optional<CompileError> error = segment_angle_args(in, segment)) return error;
  } else if (style == PathStyle::Type && peek_open_angle(in)) {
    if (Optional<CompileError> error = segment_angle_args(in, segment)) return error;
  } else if (style == PathStyle::Type && in.peek_group(Delimiter::Parenthesis)) {
    TRY(group, in.parse_group(Delimiter::Parenthesis));
    ParenthesizedArgs args;
    args.paren = group->first;
    ParseStream& inner = group->second;
    while (!inner.is_empty()) {
      if (args.inputs.items.capacity() == 0) reserve(in, args.inputs.items, 1);
      if (auto error = type_into(inner, true, args.inputs.items.emplace_back())) return error;
      if (inner.is_empty()) break;
      TRY(comma, inner.parse_punct(","));
      append(in, args.inputs.separators, *comma);
    }
    if (Optional<Punct> arrow = in.consume_punct("->")) {
      TRY(ty, in.parse_type_without_plus());
      args.output = ReturnType{*arrow, boxed(in, std::move(*ty))};
    }
    segment.arguments.kind = boxed(in, std::move(args));
  }
  return std::nullopt;
}

// Segments after an optional leading `::`, into `path`.
Optional<CompileError> parse_segments(ParseStream& in, PathStyle style, SyntaxPath& path) {
  // Keeps one separator fewer than segments, because a `::` is consumed only after the lookahead
  // has seen that a segment follows it.
  while (true) {
    if (Optional<CompileError> error = parse_segment(in, style, path)) return error;
    if (!peek_path_continuation(in, style)) return std::nullopt;
    append(in, path.segments.separators, *in.consume_punct("::"));
  }
}

// A path parsed into `path` (empty so far), for callers that keep it inside a larger node.
Optional<CompileError> path_into(ParseStream& in, PathStyle style, SyntaxPath& path) {
  // The leading `::` is optional; without one `leading_colon` stays empty and parsing goes
  // straight to the first segment.
  path.leading_colon = in.consume_punct("::");
  return parse_segments(in, style, path);
}

// A path parsed into `path` (empty so far), or a macro's `$path`: an invisible group that holds
// one path and nothing else, its span kept in `group` to be printed around the path again.
Optional<CompileError> path_or_group_into(ParseStream& in, PathStyle style, SyntaxPath& path,
                                          Optional<Span>& group) {
  if (!in.peek_group(Delimiter::None)) return path_into(in, style, path);
  TRY(contents, in.parse_group(Delimiter::None));
  ParseStream& inner = contents->second;
  if (Optional<CompileError> error = path_into(inner, style, path)) return error;
  if (Optional<CompileError> error = inner.expect_end()) return error;
  group = contents->first.span;
  return std::nullopt;
}

Result<SyntaxPath> path_of(ParseStream& in, PathStyle style) {
  SyntaxPath path;
  if (Optional<CompileError> error = path_into(in, style, path)) return *error;
  return path;
}

// For a plain path `qself` is empty. Otherwise `path` holds the trait's segments followed by the
// rest, and `qself.position` is the number of segments that belong to the trait.
struct QualifiedPath {
  Boxed<QSelf> qself;
  SyntaxPath path;
};

// `<T as Trait>::rest` or `<T>::rest`, or a plain path. Unguarded, as the arguments are: the
// self type counts its own level.
Result<QualifiedPath> qualified_path_of(ParseStream& in, PathStyle style) {
  QualifiedPath result;
  if (!peek_char(in, '<')) {
    TRY(path, path_of(in, style));
    result.path = std::move(*path);
    return result;
  }
  QSelf qself;
  qself.lt = take_first_char(in);
  TRY(self_type, in.parse_type());
  qself.type = boxed(in, std::move(*self_type));
  SyntaxPath path;
  if ((qself.as_token = in.consume_keyword("as"))) {
    if (Optional<CompileError> error =
            path_or_group_into(in, PathStyle::Type, path, qself.trait_group)) {
      return *error;
    }
    qself.position = path.segments.size();
  }
  if (!peek_char(in, '>')) return in.expected("`>`");
  qself.gt = take_first_char(in);
  TRY(colons, in.parse_punct("::"));
  if (qself.position == 0) {
    path.leading_colon = *colons;
  } else {
    append(in, path.segments.separators, *colons);
  }
  if (Optional<CompileError> error = parse_segments(in, style, path)) return *error;
  result.qself = boxed(in, std::move(qself));
  result.path = std::move(path);
  return result;
}

// `self`, `mut self`, `&self`, `&'a mut self` at a parameter: rustc reads them as a method's
// receiver in a function pointer type too, and then does not read on as a type (`self<'a>`).
bool starts_self_parameter(const ParseStream& in) {
  ParseStream ahead = in;
  if (ahead.peek_punct("&")) {
    ahead.advance();
    if (ahead.peek_lifetime()) ahead.advance(2);
  }
  ahead.consume_keyword("mut");
  return ahead.peek_ident("self");
}

// Looks at one token only. Once `unsafe` or `extern` has matched, `bare_fn_of` is committed and
// reports an error if no `fn` follows.
bool peek_bare_fn_start(const ParseStream& in) {
  return in.peek_ident("fn") || in.peek_ident("unsafe") || in.peek_ident("extern");
}

Result<SyntaxType> bare_fn_of(ParseStream& in, Optional<BoundLifetimes> lifetimes) {
  TypeBareFn fn;
  if (lifetimes) fn.lifetimes = boxed(in, std::move(*lifetimes));
  if (Optional<Identifier> unsafe = in.consume_keyword("unsafe")) {
    fn.unsafe_token = boxed(in, std::move(*unsafe));
  }
  if (Optional<Identifier> extern_token = in.consume_keyword("extern")) {
    Abi abi{*extern_token, std::nullopt};
    if (in.peek_literal()) {
      TRY(name, in.parse_string_literal());
      abi.name = std::move(*name);
    }
    fn.abi = boxed(in, std::move(abi));
  }
  TRY(fn_token, in.parse_keyword("fn"));
  fn.fn_token = *fn_token;
  TRY(group, in.parse_group(Delimiter::Parenthesis));
  fn.paren = group->first;
  ParseStream& inner = group->second;
  while (!inner.is_empty()) {
    TRY(attrs, parse_outer_attributes(inner));
    if (inner.reads_string_contents() && starts_self_parameter(inner)) {
      return inner.error("`self` parameter is only allowed in associated functions");
    }
    Optional<BareFnArgName> name;
    const FlatToken* first = inner.peek();
    if (first != nullptr && first->is_ident() && (!is_keyword(first->text())) && [&] {
          ParseStream a = inner;
          a.advance();
          return a.peek_punct(":");
        }()) {
      inner.advance();
      name = BareFnArgName{Identifier(inner.shared_text(*first), first->span),
                           *inner.consume_punct(":"), std::nullopt};
    } else if (first != nullptr && first->is_group(Delimiter::None) && first->children() == 1 &&
               first[1].is_ident() && [&] {
                 ParseStream a = inner;
                 a.advance();
                 return a.peek_punct(":");
               }()) {
      // A macro's `$pattern` as the name: an identifier or `_` in an invisible group (the
      // compiler takes no other pattern here).
      inner.advance();
      name = BareFnArgName{Identifier(inner.shared_text(first[1]), first[1].span),
                           *inner.consume_punct(":"), first->span};
    }
    if (inner.peek_punct("...")) {
      BareVariadic variadic{std::move(*attrs), std::move(name), *inner.consume_punct("..."),
                            inner.consume_punct(",")};
      fn.variadic = boxed(in, std::move(variadic));
      if (Optional<CompileError> error = inner.expect_end()) return *error;
      break;
    }
    TRY(ty, inner.parse_type());
    append(in, fn.inputs.items,
           BareFnArg{std::move(*attrs), std::move(name), boxed(in, std::move(*ty))});
    if (inner.is_empty()) break;
    TRY(comma, inner.parse_punct(","));
    append(in, fn.inputs.separators, *comma);
  }
  if (Optional<Punct> arrow = in.consume_punct("->")) {
    TRY(ty, in.parse_type_without_plus());
    fn.output = boxed(in, ReturnType{*arrow, boxed(in, std::move(*ty))});
  }
  return SyntaxType{std::move(fn)};
}

// The rest of a bare trait object (no `dyn`) whose first bound is already parsed.
Result<SyntaxType> trait_object_after(ParseStream& in, TypeParamBound first, bool allow_plus) {
  if (in.reads_string_contents()) return in.error(bare_trait_object);
  TypeTraitObject object;
  append(in, object.bounds.items, std::move(first));
  if (allow_plus && in.peek_punct("+")) {
    append(in, object.bounds.separators, *in.consume_punct("+"));
    if (can_start_bound(in)) {
      TRY(rest, parse_bounds(in, true, false));
      for (std::size_t i = 0; i < rest->items.size(); ++i) {
        append(in, object.bounds.items, std::move(rest->items[i]));
        if (i < rest->separators.size()) append(in, object.bounds.separators, rest->separators[i]);
      }
    }
  }
  return SyntaxType{std::move(object)};
}

Result<SyntaxType> group_type(ParseStream& in, Delimiter delimiter) {
  TRY(group, in.parse_group(delimiter));
  const Delim delim = group->first;
  ParseStream& inner = group->second;
  // A group with no visible delimiters must hold exactly one type; anything left over in it is an
  // error.
  if (delimiter == Delimiter::None) {
    TRY(elem, inner.parse_type());
    if (auto error = inner.expect_end()) return *error;
    return SyntaxType{TypeGroup{delim, boxed(in, std::move(*elem))}};
  }
  if (delimiter == Delimiter::Bracket) {
    // Slice and array begin alike, so the element is parsed before the `;` decides: `[T; 4]`
    // becomes an array and `[T]` a slice.
    Boxed<SyntaxType> elem;
    if (auto error = boxed_type_into(inner, true, elem)) return *error;
    if (Optional<Punct> semi = inner.consume_punct(";")) {
      TRY(len, inner.parse_expr());
      if (auto error = inner.expect_end()) return *error;
      return SyntaxType{TypeArray{delim, std::move(elem), *semi, boxed(in, std::move(*len))}};
    }
    if (auto error = inner.expect_end()) return *error;
    return SyntaxType{TypeSlice{delim, std::move(elem)}};
  }
  // Parentheses: unit, a parenthesised type or a tuple.
  TypeTuple tuple{delim, {}};
  // The comma makes the tuple: `()` is the empty tuple, `(T)` a parenthesised type and `(T,)` a
  // tuple of one element with a trailing separator.
  if (inner.is_empty()) return SyntaxType{std::move(tuple)};
  TRY(first, inner.parse_type());
  if (inner.is_empty()) return SyntaxType{TypeParen{delim, boxed(in, std::move(*first))}};
  append(in, tuple.elems.items, std::move(*first));
  while (!inner.is_empty()) {
    TRY(comma, inner.parse_punct(","));
    append(in, tuple.elems.separators, *comma);
    if (inner.is_empty()) break;
    TRY(elem, inner.parse_type());
    append(in, tuple.elems.items, std::move(*elem));
  }
  return SyntaxType{std::move(tuple)};
}

// A type that starts with a path (a path type, a macro type or a bare trait object), parsed into
// `out`.
Optional<CompileError> path_type_into(ParseStream& in, bool allow_plus, SyntaxType& out) {
  SyntaxPath& path = out.kind.emplace<TypePath>().path;
  if (Optional<CompileError> error = path_into(in, PathStyle::Type, path)) return error;
  if (in.peek_punct("!")) {
    Punct bang = *in.consume_punct("!");
    const FlatToken* g = in.peek();
    if (g == nullptr || !g->is_group() || g->delimiter == Delimiter::None) {
      return in.expected("parentheses");
    }
    in.advance();
    SyntaxPath macro_path = std::move(path);
    out = SyntaxType{TypeMacro{
        MacroCall{std::move(macro_path), bang, Delim{g->delimiter, g->span}, in.group_tokens(*g)}}};
    return std::nullopt;
  }
  if (allow_plus && in.peek_punct("+")) {
    TraitBound bound{std::nullopt, std::nullopt, {}, std::move(path), std::nullopt};
    TRY(object, trait_object_after(in, TypeParamBound{std::move(bound)}, allow_plus));
    out = std::move(*object);
  }
  return std::nullopt;
}

Result<SyntaxType> type_of(ParseStream& in, bool allow_plus) {
  Nesting nesting(in);
  if (nesting.failed()) return nesting.error();
  const FlatToken* t = in.peek();
  if (t == nullptr) return in.expected("type");
  if (t->is_group()) {
    if (t->delimiter == Delimiter::Brace) return in.expected("type");
    return group_type(in, t->delimiter);
  }
  if (t->is_punct()) {
    if (in.peek_punct("!")) return SyntaxType{TypeNever{*in.consume_punct("!")}};
    if (t->punct == '&') {
      TypeReference ref;
      ref.ampersand = take_first_char(in);
      if (in.peek_lifetime()) ref.lifetime = *in.parse_lifetime();
      ref.mut_token = in.consume_keyword("mut");
      if (auto error = boxed_type_into(in, false, ref.elem)) return *error;
      return SyntaxType{std::move(ref)};
    }
    if (t->punct == '*' && !in.peek_punct("*=")) {
      TypePtr ptr;
      ptr.star = take_first_char(in);
      ptr.const_token = in.consume_keyword("const");
      if (!ptr.const_token) {
        ptr.mut_token = in.consume_keyword("mut");
        if (!ptr.mut_token) return in.expected("`const` or `mut`");
      }
      if (auto error = boxed_type_into(in, false, ptr.elem)) return *error;
      return SyntaxType{std::move(ptr)};
    }
    if (t->punct == '<' || in.peek_punct("::")) {
      TRY(qpath, qualified_path_of(in, PathStyle::Type));
      if (!qpath->qself && in.peek_punct("!")) {
        // A macro type with a leading `::` path.
      } else {
        return SyntaxType{TypePath{std::move(qpath->qself), std::move(qpath->path)}};
      }
      Punct bang = *in.consume_punct("!");
      const FlatToken* g = in.peek();
      if (g == nullptr || !g->is_group() || g->delimiter == Delimiter::None) {
        return in.expected("parentheses");
      }
      in.advance();
      return SyntaxType{TypeMacro{MacroCall{std::move(qpath->path), bang,
                                            Delim{g->delimiter, g->span}, in.group_tokens(*g)}}};
    }
    if (t->punct == '?' || (t->punct == '\'' && in.peek_lifetime())) {
      // A bare trait object that starts with `?Trait` or a lifetime (2015 edition).
      if (in.reads_string_contents()) return in.error(bare_trait_object);
      TRY(bounds, parse_bounds(in, allow_plus, false));
      return SyntaxType{TypeTraitObject{std::nullopt, std::move(*bounds)}};
    }
    return in.expected("type");
  }
  if (t->is_literal()) return in.expected("type");
  // Identifiers. Only `_` and keywords start anything but a path, and most types are paths
  // of plain names: those skip the keyword tests.
  if (is_keyword(t->text()) || t->is_ident("_")) {
    if (t->is_ident("_")) {
      if (in.reads_signature_string()) {
        return in.error("the placeholder `_` is not allowed within types on item signatures");
      }
      in.advance();
      return SyntaxType{TypeInfer{Identifier(in.shared_text(*t), t->span)}};
    }
    if (peek_bare_fn_start(in)) return bare_fn_of(in, std::nullopt);
    if (t->is_ident("for")) {
      TRY(lifetimes, in.parse_bound_lifetimes());
      if (peek_bare_fn_start(in)) return bare_fn_of(in, std::move(*lifetimes));
      TRY(path, path_of(in, PathStyle::Type));
      TraitBound bound{std::nullopt, std::nullopt, boxed(in, std::move(*lifetimes)),
                       std::move(*path), std::nullopt};
      return trait_object_after(in, TypeParamBound{std::move(bound)}, allow_plus);
    }
    if (t->is_ident("impl")) {
      Identifier impl_token(in.shared_text(*t), t->span);
      in.advance();
      TRY(bounds, parse_bounds(in, allow_plus, false));
      if (auto error = check_string_bounds(in, *bounds, "at least one trait must be specified")) {
        return *error;
      }
      return SyntaxType{TypeImplTrait{std::move(impl_token), std::move(*bounds)}};
    }
    if (t->is_ident("dyn")) {
      ParseStream ahead = in;
      ahead.advance();
      if (!ahead.peek_punct("::") && !peek_char(ahead, '<') && can_start_bound(ahead)) {
        Identifier dyn_token(in.shared_text(*t), t->span);
        in.advance();
        TRY(bounds, parse_bounds(in, allow_plus, false));
        if (auto error = check_string_bounds(in, *bounds, object_without_trait)) return *error;
        return SyntaxType{TypeTraitObject{std::move(dyn_token), std::move(*bounds)}};
      }
    }
    if (!peek_segment_ident(in, PathStyle::Type)) return in.expected("type");
  }
  Result<SyntaxType> result(SyntaxType{TypePath{}});
  if (Optional<CompileError> error = path_type_into(in, allow_plus, *result)) return *error;
  return result;
}

// A type parsed into `out`, which the caller has placed where the type stays (a field, a generic
// argument): a plain path, the most common type by far, is then built in place instead of being
// moved into the result and from there into the node.
Optional<CompileError> type_into(ParseStream& in, bool allow_plus, SyntaxType& out) {
  const FlatToken* t = in.peek();
  if (t != nullptr && t->is_ident() && !is_keyword(t->text()) && !t->is_ident("_")) {
    // The fast path bypasses `type_of` and so takes the level itself; the slow path below leaves
    // that to `type_of`. Either way a type counts once.
    Nesting nesting(in);
    if (nesting.failed()) return nesting.error();
    return path_type_into(in, allow_plus, out);
  }
  TRY(ty, type_of(in, allow_plus));
  out = std::move(*ty);
  return std::nullopt;
}

// The current token starts a const argument rather than a type: a literal, a block, `-` or
// `true`/`false`.
TAMRO_HOT_INLINE bool starts_const_argument(const ParseStream& in) {
  const FlatToken* t = in.peek();
  return t != nullptr && (t->is_literal() || t->is_group(Delimiter::Brace) || in.peek_punct("-") ||
                          t->is_ident("true") || t->is_ident("false"));
}

// The current token, an invisible group (a macro's `$literal`, `$block` or `$expr`), holds
// contents that start a const argument. A group that holds a path is a type argument, as the
// path written out would be.
bool invisible_group_holds_const_argument(const ParseStream& in) {
  ParseStream inner = in;
  while (inner.peek_group(Delimiter::None)) {
    ParseStream contents = inner.parse_group(Delimiter::None)->second;
    inner = contents;
  }
  return starts_const_argument(inner);
}

TAMRO_HOT_INLINE bool peek_const_argument(const ParseStream& in) {
  return starts_const_argument(in) ||
         (in.peek_group(Delimiter::None) && invisible_group_holds_const_argument(in));
}

// Parses into `arg`, already in its list (see type_into).
Optional<CompileError> generic_argument_into(ParseStream& in, GenericArgument& arg) {
  if (in.peek_lifetime()) {
    arg.kind = *in.parse_lifetime();
    return std::nullopt;
  }
  const FlatToken* t = in.peek();
  if (t == nullptr) return in.expected("generic argument");
  if (peek_const_argument(in)) {
    TRY(value, parse_const_value(in));
    arg.kind = ConstArg{boxed(in, std::move(*value))};
    return std::nullopt;
  }
  SyntaxType& ty = arg.kind.emplace<SyntaxType>();
  if (Optional<CompileError> error = type_into(in, true, ty)) return error;
  // `Name = ..`, `Name<..> = ..`, `Name: ..`, `Name<..>: ..` start like a type; they are told
  // apart by what follows.
  const TypePath* path = ty.as<TypePath>();
  const bool assoc_head = path != nullptr && !path->qself && !path->path.leading_colon &&
                          path->path.segments.size() == 1 &&
                          path->path.segments[0].arguments.parenthesized() == nullptr &&
                          (in.peek_punct("=") || in.peek_punct(":"));
  if (!assoc_head) return std::nullopt;
  // The pieces are taken out of `ty` before `arg` is replaced, which destroys it.
  PathSegment& segment = ty.as<TypePath>()->path.segments[0];
  Boxed<AngleBracketedArgs> generics;
  if (AngleBracketedArgs* args = segment.arguments.angle_bracketed()) {
    generics = boxed(in, std::move(*args));
  }
  Identifier ident = std::move(segment.ident);
  if (Optional<Punct> eq = in.consume_punct("=")) {
    if (peek_const_argument(in) && !in.peek_ident("true") && !in.peek_ident("false")) {
      TRY(value, parse_const_value(in));
      arg.kind =
          AssocConst{std::move(ident), std::move(generics), *eq, boxed(in, std::move(*value))};
      return std::nullopt;
    }
    TRY(bound_type, in.parse_type());
    arg.kind =
        AssocType{std::move(ident), std::move(generics), *eq, boxed(in, std::move(*bound_type))};
    return std::nullopt;
  }
  Punct colon = *in.consume_punct(":");
  TRY(bounds, parse_bounds(in, true, false));
  arg.kind = Constraint{std::move(ident), std::move(generics), colon, std::move(*bounds)};
  return std::nullopt;
}

// Attributes come before the lifetime, and callers must read them first to learn which kind of
// parameter follows. After a `:` the bounds may be missing altogether, since
// `parse_lifetime_bounds` accepts none.
Result<LifetimeParam> lifetime_param_of(ParseStream& in, List<Attribute> attrs) {
  LifetimeParam param;
  param.attrs = std::move(attrs);
  TRY(lifetime, in.parse_lifetime());
  param.lifetime = std::move(*lifetime);
  if ((param.colon = in.consume_punct(":"))) {
    TRY(bounds, parse_lifetime_bounds(in));
    param.bounds = std::move(*bounds);
  }
  return param;
}

}  // namespace

namespace parse_support {

Optional<CompileError> parse_type_into(ParseStream& input, SyntaxType& out) {
  return type_into(input, true, out);
}

bool can_start_bound(const ParseStream& in) {
  const FlatToken* t = in.peek();
  if (t == nullptr) return false;
  if (in.peek_lifetime() || t->is_punct('?') || t->is_group(Delimiter::Parenthesis) ||
      t->is_group(Delimiter::None) || in.peek_punct("::")) {
    return true;
  }
  return t->is_ident() && (!is_keyword(t->text()) || is_path_segment_keyword(t->text(), in) ||
                           t->text() == "for" || t->text() == "use");
}

Result<Bounds> parse_bounds(ParseStream& in, bool allow_plus, bool allow_empty) {
  Bounds bounds;
  // With `allow_empty` false a missing bound is not caught here; it comes out as the error of
  // `parse_bound`.
  if (allow_empty && !can_start_bound(in)) return bounds;
  while (true) {
    TRY(bound, in.parse_bound());
    append(in, bounds.items, std::move(*bound));
    // With `allow_plus` false the loop ends after one bound and the `+` stays unread, so `&dyn A +
    // B` gives `dyn A` to the reference.
    if (!allow_plus || !in.peek_punct("+")) break;
    append(in, bounds.separators, *in.consume_punct("+"));
    if (!can_start_bound(in)) break;
  }
  return bounds;
}

Result<Punctuated<LifetimeName, Separator::Plus>> parse_lifetime_bounds(ParseStream& in) {
  Punctuated<LifetimeName, Separator::Plus> bounds;
  // Stops without an error at the first token that is not a lifetime, also after a `+`; the caller
  // judges what follows.
  while (in.peek_lifetime()) {
    append(in, bounds.items, *in.parse_lifetime());
    if (!in.peek_punct("+")) break;
    append(in, bounds.separators, *in.consume_punct("+"));
  }
  return bounds;
}

}  // namespace parse_support

Result<SyntaxType> ParseStream::parse_type() { return type_of(*this, true); }
Result<SyntaxType> ParseStream::parse_type_without_plus() { return type_of(*this, false); }

Result<SyntaxPath> ParseStream::parse_path() {
  // `path_of` takes no level of its own, so the entry point does. `parse_mod_path` does without
  // one, as its segments have no arguments and cannot recurse.
  Nesting nesting(*this);
  if (nesting.failed()) return nesting.error();
  return path_of(*this, PathStyle::Type);
}

Result<SyntaxPath> ParseStream::parse_mod_path() { return path_of(*this, PathStyle::Mod); }

Result<SyntaxPath> ParseStream::parse_use_path() { return path_of(*this, PathStyle::Use); }

// Unguarded, as the arguments are (inside an expression, the expression counts the level).
Result<ExpressionPath> ParseStream::parse_expression_path() {
  TRY(qpath, qualified_path_of(*this, PathStyle::Expression));
  return ExpressionPath{std::move(qpath->qself), std::move(qpath->path)};
}

Result<AngleBracketedArgs> ParseStream::parse_angle_bracketed_args() {
  AngleBracketedArgs args;
  if (Optional<CompileError> error = angle_bracketed_args_into(*this, args)) return *error;
  return args;
}

Result<TypeParamBound> ParseStream::parse_bound() {
  Nesting nesting(*this);
  if (nesting.failed()) return nesting.error();
  if (peek_lifetime()) return TypeParamBound{*parse_lifetime()};
  if (peek_ident("use") && [&] {
        ParseStream a = *this;
        a.advance();
        return peek_char(a, '<');
      }()) {
    PreciseCapture capture;
    capture.use_token = *consume_keyword("use");
    capture.lt = take_first_char(*this);
    const std::size_t start = position();
    if (reads_string_contents()) {
      // Kept as tokens, which must then be what rustc takes: lifetimes and parameter names.
      while (!is_empty() && !peek_char(*this, '>')) {
        if (peek_lifetime()) {
          advance(2);
        } else if (const FlatToken* t = peek();
                   t->is_ident() &&
                   (t->is_ident("Self") || (!is_keyword(t->text()) && !t->is_ident("_")))) {
          advance();
        } else {
          return expected("lifetime or type parameter");
        }
        if (!peek_char(*this, '>') && !consume_punct(",")) return expected("`,` or `>`");
      }
    }
    while (!is_empty() && !peek_char(*this, '>')) advance();
    capture.args = tokens_since(start);
    if (!peek_char(*this, '>')) return expected("`>`");
    capture.gt = take_first_char(*this);
    return TypeParamBound{std::move(capture)};
  }
  TraitBound bound;
  ParseStream* source = this;
  Optional<std::pair<Delim, ParseStream>> group;
  if (peek_group(Delimiter::Parenthesis) || peek_group(Delimiter::None)) {
    auto parsed = parse_group(peek()->delimiter);
    group.emplace(std::move(*parsed));
    bound.paren = group->first;
    source = &group->second;
  }
  ParseStream& in = *source;
  bound.question = in.consume_punct("?");
  if (in.peek_ident("for")) {
    TRY(lifetimes, in.parse_bound_lifetimes());
    bound.lifetimes = boxed(*this, std::move(*lifetimes));
  }
  if (Optional<CompileError> error =
          path_or_group_into(in, PathStyle::Type, bound.path, bound.path_group)) {
    return *error;
  }
  if (group) {
    if (auto error = in.expect_end()) return *error;
  }
  return TypeParamBound{std::move(bound)};
}

Result<BoundLifetimes> ParseStream::parse_bound_lifetimes() {
  BoundLifetimes result;
  TRY(for_token, parse_keyword("for"));
  result.for_token = *for_token;
  if (!peek_char(*this, '<')) return expected("`<`");
  result.lt = take_first_char(*this);
  // `for<>` and a trailing comma are both accepted, because the closing `>` is tested before each
  // parameter.
  while (!peek_char(*this, '>')) {
    TRY(attrs, parse_outer_attributes(*this));
    TRY(param, lifetime_param_of(*this, std::move(*attrs)));
    append(*this, result.lifetimes.items, std::move(*param));
    if (peek_char(*this, '>')) break;
    if (!peek_punct(",")) return expected("`,` or `>`");
    append(*this, result.lifetimes.separators, *consume_punct(","));
  }
  result.gt = take_first_char(*this);
  return result;
}

Result<BoundPredicate> ParseStream::parse_bound_predicate() {
  if (peek_lifetime()) {
    PredicateLifetime predicate;
    predicate.lifetime = *parse_lifetime();
    TRY(colon, parse_punct(":"));
    predicate.colon = *colon;
    TRY(bounds, parse_lifetime_bounds(*this));
    predicate.bounds = std::move(*bounds);
    return BoundPredicate{std::move(predicate)};
  }
  PredicateType predicate;
  // `for<..>` is read here, before the type, so the lifetimes belong to the whole predicate; left
  // to `parse_type`, they would become part of a function pointer or trait object.
  if (peek_ident("for")) {
    TRY(lifetimes, parse_bound_lifetimes());
    predicate.lifetimes = std::move(*lifetimes);
  }
  TRY(ty, parse_type());
  predicate.bounded_type = std::move(*ty);
  TRY(colon, parse_punct(":"));
  predicate.colon = *colon;
  // The bounds may be empty, so `T:` alone is a valid predicate.
  TRY(bounds, parse_bounds(*this, true, true));
  predicate.bounds = std::move(*bounds);
  return BoundPredicate{std::move(predicate)};
}

Result<GenericParams> ParseStream::parse_generics() {
  GenericParams generics;
  // Having no generics is not an error: the result is empty, `lt` is unset and nothing is
  // consumed.
  if (!peek_open_angle(*this)) return generics;
  generics.lt = take_first_char(*this);
  while (!peek_char(*this, '>')) {
    TRY(attrs, parse_outer_attributes(*this));
    if (peek_lifetime()) {
      TRY(param, lifetime_param_of(*this, std::move(*attrs)));
      append(*this, generics.params.items, GenericParam{std::move(*param)});
    } else if (peek_ident("const")) {
      // Parts are read in the order name, `:`, type, default. In `const N: usize = 3` the type
      // ends at the `=`, and the default goes through `parse_const_value`, not the type parser.
      ConstParam param;
      param.attrs = std::move(*attrs);
      param.const_token = *consume_keyword("const");
      TRY(ident, parse_ident());
      param.ident = std::move(*ident);
      TRY(colon, parse_punct(":"));
      param.colon = *colon;
      TRY(ty, parse_type());
      param.type = std::move(*ty);
      if ((param.eq = consume_punct("="))) {
        TRY(value, parse_const_value(*this));
        param.default_value = boxed(*this, std::move(*value));
      }
      append(*this, generics.params.items, GenericParam{std::move(param)});
    } else {
      Lookahead lookahead(*this);
      if (!lookahead.peek_lifetime() && !lookahead.peek_ident()) {
        // The outcome is ignored, as this branch is reached only when `const` did not match; the
        // test is made for the error that `lookahead` builds.
        lookahead.peek_keyword("const");
        return lookahead.error();
      }
      TypeParam param;
      param.attrs = std::move(*attrs);
      param.ident = *parse_ident();
      if ((param.colon = consume_punct(":"))) {
        // Empty bounds are allowed, so in `T: = u8` the default is still reached.
        TRY(bounds, parse_bounds(*this, true, true));
        param.bounds = std::move(*bounds);
      }
      if ((param.eq = consume_punct("="))) {
        TRY(ty, parse_type());
        param.default_type = boxed(*this, std::move(*ty));
      }
      append(*this, generics.params.items, GenericParam{std::move(param)});
    }
    if (peek_char(*this, '>')) break;
    if (!peek_punct(",")) return expected("`,` or `>`");
    append(*this, generics.params.separators, *consume_punct(","));
  }
  generics.gt = take_first_char(*this);
  return generics;
}

Result<WhereClause> ParseStream::parse_where_clause() {
  WhereClause clause;
  TRY(where_token, parse_keyword("where"));
  clause.where_token = *where_token;
  // The clause ends before a body, a `;` or the end of the stream, so `where` with no predicates
  // is accepted and a trailing comma is too.
  while (!is_empty() && !peek_group(Delimiter::Brace) && !peek_punct(";")) {
    TRY(predicate, parse_bound_predicate());
    append(*this, clause.predicates.items, std::move(*predicate));
    // A missing comma ends the clause without an error, and whatever follows the predicate is left
    // to the caller.
    if (!peek_punct(",")) break;
    append(*this, clause.predicates.separators, *consume_punct(","));
  }
  return clause;
}

}  // namespace tamro::syntax
