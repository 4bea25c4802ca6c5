// Items: attributes, visibility, fields, variants and the struct/enum/union definition.

#include "syntax/parse_support.hpp"
#include "syntax/parser.hpp"

namespace tamro::syntax {

using namespace parse_support;

namespace parse_support {

namespace {

// `#` followed by a bracket group at the current token.
bool peek_attribute(const ParseStream& in) {
  // `#![...]` does not match, because the token after `#` is then `!`, so an inner attribute ends
  // the run that parse_outer_attributes counts.
  const FlatToken* pound = in.peek();
  const FlatToken* group = in.peek(1);
  return pound != nullptr && pound->is_punct('#') && group != nullptr &&
         group->is_group(Delimiter::Bracket);
}

}  // namespace

Result<List<Attribute>> parse_outer_attributes(ParseStream& in) {
  List<Attribute> attrs;
  // Counted first so that the list is allocated once. The count walks a copy of the stream, an
  // attribute (two tokens) a step: a look-ahead of `2 * count` from the current token would walk
  // all the attributes before it again, and an item or field has one attribute a doc line.
  std::size_t count = 0;
  for (ParseStream ahead = in; peek_attribute(ahead); ahead.advance(2)) ++count;
  if (count == 0) return attrs;
  reserve(in, attrs, count);
  for (std::size_t i = 0; i < count; ++i) {
    // The count looked at the outer two tokens only. What the brackets hold is checked here, so a
    // counted attribute can still fail.
    TRY(attr, in.parse_attribute());
    attrs.push_back(std::move(*attr));
  }
  return attrs;
}

}  // namespace parse_support

namespace {

// Parses into `field`, which the caller has already placed in its list: a field is a large
// node, and moving it there after parsing would copy it once more.
Optional<CompileError> field_into(ParseStream& in, bool named, SyntaxField& field) {
  TRY(attrs, parse_outer_attributes(in));
  field.attrs = std::move(*attrs);
  TRY(vis, in.parse_visibility());
  field.vis = std::move(*vis);
  // An unnamed field goes straight from its visibility to its type, and `ident` and `colon` stay
  // as they were built.
  if (named) {
    TRY(ident, in.parse_ident());
    field.ident = std::move(*ident);
    TRY(colon, in.parse_punct(":"));
    field.colon = *colon;
  }
  return parse_type_into(in, field.type);
}

// `{ named fields }` or `( unnamed fields )` at the current token.
Result<FieldList> field_list_of(ParseStream& in, Delimiter delimiter) {
  TRY(group, in.parse_group(delimiter));
  FieldList list;
  list.kind = delimiter == Delimiter::Brace ? FieldListKind::Named : FieldListKind::Unnamed;
  list.delimiter = group->first;
  ParseStream& inner = group->second;
  // list_capacity answers one element for an empty group, so without this test `{}` and `()` would
  // reserve room for a field.
  if (!inner.is_empty()) {
    const ListCapacity capacity = list_capacity(inner);
    reserve(inner, list.fields.items, capacity.items);
    if (capacity.separators > 0) reserve(inner, list.fields.separators, capacity.separators);
  }
  while (!inner.is_empty()) {
    // `field` refers into the list, so the list must not grow until field_into has returned.
    SyntaxField& field = list.fields.items.emplace_back();
    if (auto error = field_into(inner, list.kind == FieldListKind::Named, field)) return *error;
    // The end may come after a field or after a comma. `(A, B)` leaves two items and one
    // separator, `(A, B,)` two of each; a comma with no field before it fails in field_into.
    if (inner.is_empty()) break;
    TRY(comma, inner.parse_punct(","));
    append(inner, list.fields.separators, *comma);
  }
  return list;
}

// Parses into `variant`, already in its list (see field_into).
Optional<CompileError> variant_into(ParseStream& in, SyntaxVariant& variant) {
  TRY(attrs, parse_outer_attributes(in));
  variant.attrs = std::move(*attrs);
  TRY(vis, in.parse_visibility());
  variant.vis = std::move(*vis);
  TRY(ident, in.parse_ident());
  variant.ident = std::move(*ident);
  // A variant with neither group is a unit variant and keeps its default `fields`. The delimiter
  // found here decides in field_list_of whether the fields are named.
  if (in.peek_group(Delimiter::Brace) || in.peek_group(Delimiter::Parenthesis)) {
    TRY(fields, field_list_of(in, in.peek()->delimiter));
    variant.fields = std::move(*fields);
  }
  // Tested after the fields whatever their kind, so `A = 1` and `A(u8) = 1` are both read.
  if (Optional<Punct> eq = in.consume_punct("=")) {
    TRY(value, in.parse_expr());
    variant.discriminant = boxed(in, Discriminant{*eq, std::move(*value)});
  }
  return std::nullopt;
}

// No `where` is a success that leaves `generics` untouched. struct_body_of tells from
// `generics.where_clause` whether a clause has been read.
Optional<CompileError> optional_where(ParseStream& in, GenericParams& generics) {
  if (!in.peek_ident("where")) return std::nullopt;
  Result<WhereClause> clause = in.parse_where_clause();
  if (!clause) return clause.error();
  generics.where_clause = std::move(*clause);
  return std::nullopt;
}

// The clause stands before the braces in `struct A<T> where T: B { .. }` but after the parentheses
// in `struct A<T>(T) where T: B;`, so it is looked for in both places.
Result<StructBody> struct_body_of(ParseStream& in, GenericParams& generics) {
  StructBody body;
  if (auto error = optional_where(in, generics)) return *error;
  // Built after the first where clause, so that its tests and its error apply to the token that
  // follows the clause.
  Lookahead lookahead(in);
  if (!generics.where_clause) lookahead.add_expected("`where`");
  if (lookahead.peek_group(Delimiter::Brace)) {
    TRY(fields, field_list_of(in, Delimiter::Brace));
    body.fields = std::move(*fields);
    return body;
  }
  // After a where clause the parentheses are not even tested, which both rejects them and keeps
  // them out of the error message.
  if (!generics.where_clause && lookahead.peek_group(Delimiter::Parenthesis)) {
    TRY(fields, field_list_of(in, Delimiter::Parenthesis));
    body.fields = std::move(*fields);
    // This branch is entered with no clause read, so a clause found here cannot overwrite an
    // earlier one.
    if (auto error = optional_where(in, generics)) return *error;
    TRY(semi, in.parse_punct(";"));
    body.semi = *semi;
    return body;
  }
  if (lookahead.peek_punct(";")) {
    // The peek just matched, so the optional holds a value.
    body.semi = *in.consume_punct(";");
    return body;
  }
  // With no clause read, the message lists `where`, curly braces, parentheses and `;`. After a
  // clause it is "expected curly braces or `;`".
  return lookahead.error();
}

Result<EnumBody> enum_body_of(ParseStream& in, GenericParams& generics) {
  if (auto error = optional_where(in, generics)) return *error;
  TRY(group, in.parse_group(Delimiter::Brace));
  EnumBody body;
  body.brace = group->first;
  ParseStream& inner = group->second;
  // As in field_list_of, an empty enum must skip list_capacity, which would answer one variant.
  if (!inner.is_empty()) {
    const ListCapacity capacity = list_capacity(inner);
    reserve(inner, body.variants.items, capacity.items);
    if (capacity.separators > 0) reserve(inner, body.variants.separators, capacity.separators);
  }
  while (!inner.is_empty()) {
    SyntaxVariant& variant = body.variants.items.emplace_back();
    if (auto error = variant_into(inner, variant)) return *error;
    if (inner.is_empty()) break;
    TRY(comma, inner.parse_punct(","));
    append(inner, body.variants.separators, *comma);
  }
  return body;
}

// The fields are read with the brace delimiter, so a union always has named fields and a
// parenthesized list is an error.
Result<UnionBody> union_body_of(ParseStream& in, GenericParams& generics) {
  if (auto error = optional_where(in, generics)) return *error;
  TRY(fields, field_list_of(in, Delimiter::Brace));
  return UnionBody{std::move(*fields)};
}

// `union` is not in is_keyword and may be an ordinary name, so it counts as the item's keyword
// only when a possible name follows, as in `union A { .. }`.
bool peek_union_keyword(const ParseStream& in) {
  const FlatToken* next = in.peek(1);
  return in.peek_ident("union") && next != nullptr && next->is_ident() && !is_keyword(next->text());
}

}  // namespace

Result<Attribute> ParseStream::parse_attribute() {
  Attribute attr;
  TRY(pound, parse_punct("#"));
  attr.pound = *pound;
  // Optional here, so this method reads `#![...]` as well, although parse_outer_attributes never
  // leads to one.
  attr.bang = consume_punct("!");
  TRY(group, parse_group(Delimiter::Bracket));
  attr.brackets = group->first;
  ParseStream* source = &group->second;
  // Declared outside the `if` because `source` may point into it for the rest of the method.
  Optional<std::pair<Delim, ParseStream>> meta_group;
  // The invisible group is opened only when it is all that the brackets hold. Otherwise it is left
  // for parse_mod_path to deal with.
  if (source->peek_group(Delimiter::None) && source->peek(1) == nullptr) {
    auto parsed = source->parse_group(Delimiter::None);
    meta_group.emplace(std::move(*parsed));
    attr.meta_group = meta_group->first;
    source = &meta_group->second;
  }
  ParseStream& inner = *source;
  TRY(path, inner.parse_mod_path());
  attr.path = std::move(*path);
  const FlatToken* t = inner.peek();
  // A bare path such as `#[a]` ends here with `meta` as it was built.
  if (t == nullptr) return attr;
  if (t->is_group() && t->delimiter != Delimiter::None) {
    // The list's tokens are kept unparsed. They must be taken before the advance, since
    // current_group_contents reads the group at the current position.
    attr.meta = MetaList{Delim{t->delimiter, t->span}, inner.current_group_contents()};
    inner.advance();
  } else if (Optional<Punct> eq = inner.consume_punct("=")) {
    TRY(value, inner.parse_expr());
    attr.meta = MetaNameValue{*eq, boxed(inner, std::move(*value))};
  } else {
    // The results are ignored: the tests run for the expectations they record. `#[a b]` fails at
    // `b` with "expected one of: `::`, `=`, parentheses, square brackets, curly braces".
    Lookahead lookahead(inner);
    lookahead.peek_punct("::");
    lookahead.peek_punct("=");
    lookahead.peek_group(Delimiter::Parenthesis);
    lookahead.peek_group(Delimiter::Bracket);
    lookahead.peek_group(Delimiter::Brace);
    return lookahead.error();
  }
  if (auto error = inner.expect_end()) return *error;
  return attr;
}

Result<Visibility> ParseStream::parse_visibility() {
  // A macro's `$vis` arrives in an invisible group, empty for an inherited visibility.
  if (const FlatToken* g = peek(); g != nullptr && g->is_group(Delimiter::None)) {
    // Opening the group does not move this stream, so a group that holds something else, such as a
    // field's type, is still there for the next parser. `this->` is needed because the new
    // variable hides the method.
    ParseStream inner = this->inner(pos_);
    const bool is_visibility = inner.is_empty() || inner.peek_ident("pub");
    if (is_visibility) {
      Result<Visibility> vis = inner.parse_visibility();
      if (!vis) return vis;
      if (auto error = inner.expect_end()) return *error;
      // The group is passed only after its contents have parsed to their end.
      advance();
      vis->group = Delim{Delimiter::None, g->span};
      return vis;
    }
  }
  Visibility vis;
  Optional<Identifier> pub = consume_keyword("pub");
  if (!pub) return vis;
  const FlatToken* g = peek();
  if (g != nullptr && g->is_group(Delimiter::Parenthesis) && g->children() > 0) {
    // A group's contents start at the record after its own, and `children() > 0` guarantees that
    // there is one.
    const FlatToken& first = records_[pos_ + 1];
    // In a tuple struct a parenthesized type may follow `pub`. `pub (crate)` has a single child
    // and is a restriction, while `pub (crate::A, u8)` has more and is a public field of tuple
    // type.
    const bool scope_word =
        g->children() == 1 &&
        (first.is_ident("crate") || first.is_ident("self") || first.is_ident("super"));
    // `in` needs no count, since no type starts with that keyword.
    if (scope_word || first.is_ident("in")) {
      TRY(group, parse_group(Delimiter::Parenthesis));
      VisRestricted restricted;
      restricted.pub_token = *pub;
      restricted.paren = group->first;
      ParseStream& inner = group->second;
      if (Optional<Identifier> in = inner.consume_keyword("in")) {
        restricted.in_token = boxed(inner, std::move(*in));
      }
      ParseStream* path_source = &inner;
      Optional<std::pair<Delim, ParseStream>> path_group;
      if (restricted.in_token && inner.peek_group(Delimiter::None)) {
        // A macro's `$path` after `in`.
        auto parsed = inner.parse_group(Delimiter::None);
        path_group.emplace(std::move(*parsed));
        restricted.path_group = path_group->first.span;
        path_source = &path_group->second;
      }
      // Without `in` the path is the scope word itself, for example `crate`.
      TRY(path, path_source->parse_mod_path());
      restricted.path = boxed(inner, std::move(*path));
      if (path_group) {
        if (auto error = path_source->expect_end()) return *error;
      }
      if (auto error = inner.expect_end()) return *error;
      vis.kind = std::move(restricted);
      return vis;
    }
  }
  // Parentheses that are no restriction have not been consumed and remain for the field's type.
  vis.kind = VisPublic{*pub};
  return vis;
}

namespace {

// Parses into `item`, which owns the arena of `in`.
Optional<CompileError> item_into(ParseStream& in, ParsedItem& item) {
  TRY(attrs, parse_outer_attributes(in));
  item.attrs = std::move(*attrs);
  TRY(vis, in.parse_visibility());
  item.vis = std::move(*vis);
  const FlatToken* keyword = in.peek();
  const bool known = in.peek_ident("struct") || in.peek_ident("enum") || peek_union_keyword(in);
  if (!known) return in.expected("`struct`, `enum` or `union`");
  // A successful peek means there is a current token, so `keyword` is not null here.
  item.keyword = Identifier(in.shared_text(*keyword), keyword->span);
  in.advance();
  TRY(ident, in.parse_ident());
  item.ident = std::move(*ident);
  TRY(generics, in.parse_generics());
  item.generics = std::move(*generics);
  // The generics are already in `item`, because the body parsers add a where clause to them in
  // place.
  if (item.keyword.text() == "struct") {
    TRY(body, struct_body_of(in, item.generics));
    item.body = std::move(*body);
  } else if (item.keyword.text() == "enum") {
    TRY(body, enum_body_of(in, item.generics));
    item.body = std::move(*body);
  } else {
    // `known` has let through three keywords, so what remains is `union`.
    TRY(body, union_body_of(in, item.generics));
    item.body = std::move(*body);
  }
  return in.expect_end();
}

// The item is built where the result keeps it: it is the largest node of all.
Result<ParsedItem> item_of(ParseStream& in, Arena*& arena) {
  Result<ParsedItem> result(ParsedItem{});
  // This must come before item_into: inner() copies the arena pointer into each nested stream, so
  // one set later would not reach the streams already made.
  arena = result->arena.get();
  if (Optional<CompileError> error = item_into(in, *result)) return std::move(*error);
  return result;
}

}  // namespace

Result<ParsedItem> parse_item(const TokenBuffer& tokens) {
  ParseStream in(tokens);
  return item_of(in, in.arena_);
}

Result<ParsedItem> parse_item(const TokenSequence& tokens) {
  // The temporary buffer lives until the call has returned, so the stream's pointers into it hold
  // throughout the parse.
  return parse_item(TokenBuffer(tokens));
}

Result<ParsedItem> parse_item(TokenSequence&& tokens) {
  const TokenBuffer buffer = TokenBuffer::taking_groups_of(tokens);
  ParseStream in(buffer);
  // Set before parsing starts, because nested streams copy the flag when they are made and
  // current_group_contents passes it on to the buffer.
  in.may_take_ = true;
  return item_of(in, in.arena_);
}

}  // namespace tamro::syntax
