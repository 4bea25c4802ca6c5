#include "internals/attr_readers.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "base/choice.hpp"
#include "internals/ctxt.hpp"
#include "syntax/literal.hpp"
#include "syntax/printer.hpp"

namespace tamro::internals {

using syntax::CompileError;
using syntax::NestedAttribute;
using syntax::StringLiteral;

namespace {

std::string text_of(AttributeWord word) {
  std::string text;
  word.write_text(text);
  return text;
}

}  // namespace

// Text of a path for messages: `a :: b` comes out as `a::b`. Only the space character is dropped.
std::string path_text_without_blanks(const syntax::SyntaxPath& path) {
  std::string text = syntax::to_text(syntax::to_tokens(path));
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

syntax::ExpressionPath path_with_segment(const syntax::ExpressionPath& path,
                                         std::string_view segment) {
  // The added segment takes the span of the path's first token, so a diagnostic about the
  // generated name points at text the user wrote.
  const syntax::Span first = syntax::to_tokens(path).first_span();
  // Works on a copy, so one module path can be extended several times: `m` gives `m::serialize`
  // and, from the same `m`, `m::deserialize`.
  syntax::ExpressionPath result = path;
  result.path.segments.push(
      syntax::PathSegment{syntax::Identifier(std::string(segment), first), {}});
  return result;
}

void store_rename_rules(const ErrorCollector& collector, const syntax::SyntaxPath& path,
                        const BothSides<Optional<StringLiteral>>& literals, bool single_value_form,
                        AttrSlot<RenamingRule>& ser_slot, AttrSlot<RenamingRule>& de_slot) {
  const auto store = [&](const Optional<StringLiteral>& literal, AttrSlot<RenamingRule>& slot,
                         bool report_unknown) {
    if (!literal) return;
    RenameRuleLookup rule = parse_rename_rule(literal->value);
    if (const auto* found = tamro::get_if<RenamingRule>(&rule)) {
      slot.store(path, *found);
    } else if (report_unknown) {
      collector.report_spanned(*literal, tamro::get<UnknownRenamingRule>(rule));
    }
  };
  store(literals.ser, ser_slot, true);
  store(literals.de, de_slot, !single_value_form);
}

// Serializing has one name, while deserializing may have several. With deserialize names "a" and
// "b", `de_name` becomes "a", since `store_if_empty` ignores "b", and the aliases receive both "a"
// and "b".
void store_rename_values(const syntax::SyntaxPath& path,
                         std::pair<Optional<StringLiteral>, List<StringLiteral>> values,
                         AttrSlot<SpannedName>& ser_name, AttrSlot<SpannedName>& de_name,
                         MultiAttrSlot<SpannedName>& aliases) {
  if (values.first) ser_name.store(path, SpannedName::from_string_literal(*values.first));
  for (const StringLiteral& literal : values.second) {
    de_name.store_if_empty(SpannedName::from_string_literal(literal));
    aliases.push(path, SpannedName::from_string_literal(literal));
  }
}

namespace {

// Looks only at the top level, which is also the only level that flattening changes.
bool has_invisible_group(const syntax::TokenSequence& tokens) {
  for (const syntax::TokenTree& token : tokens) {
    if (token.is_group(syntax::Delimiter::None)) return true;
  }
  return false;
}

// The tokens with every invisible group at their level replaced by its contents: a macro that
// writes `#[tamro($meta)]` hands over each `$meta` inside one.
void append_without_invisible_groups(const syntax::TokenSequence& tokens,
                                     syntax::TokenSequence& out) {
  for (const syntax::TokenTree& token : tokens) {
    if (token.is_group(syntax::Delimiter::None)) {
      // Recursion handles a macro argument passed on through another macro, where one invisible
      // group sits directly inside another.
      append_without_invisible_groups(token.stream, out);
    } else {
      // Groups with visible delimiters are kept whole, including any invisible groups within them.
      out.push(token);
    }
  }
}

}  // namespace

bool walk_tamro_attribute(const ErrorCollector& collector, const syntax::Attribute& attribute,
                          const syntax::NestedAttributeCallback& callback) {
  if (!path_is_attribute_word(attribute.path, words::TAMRO)) return false;
  const syntax::MetaList* list = attribute.list();
  if (list != nullptr && list->tokens.empty()) return true;
  Optional<CompileError> error;
  if (list != nullptr && has_invisible_group(list->tokens)) {
    syntax::Attribute flattened = attribute;
    syntax::MetaList& flat_list = tamro::get<syntax::MetaList>(flattened.meta);
    flat_list.tokens = syntax::TokenSequence();
    append_without_invisible_groups(list->tokens, flat_list.tokens);
    error = syntax::walk_attribute_args(flattened, callback);
  } else {
    error = syntax::walk_attribute_args(attribute, callback);
  }
  if (error) collector.push_parse_error(*std::move(error));
  return true;
}

// Peeks without consuming, because the value readers expect to parse the `=` themselves.
bool item_has_value(const NestedAttribute& item) { return item.input.peek_punct("="); }

// Create this before reading the item's value: the saved input position is what `error` later
// compares with to see whether anything was consumed.
ItemSpan::ItemSpan(const NestedAttribute& item) : start_(item.input) {
  const syntax::TokenSequence tokens = syntax::to_tokens(item.path);
  // A leading `::` is not part of the span: it starts at the path's first identifier.
  path_start_ =
      item.path.segments.empty() ? tokens.first_span() : item.path.segments[0].ident.span();
  path_end_ = tokens.last_span();
}

// Makes an error that covers the item as far as it was read. For `key = "x"` it runs from `key` to
// the string if the value was consumed, and covers just the path if the input has not moved.
CompileError ItemSpan::error(const NestedAttribute& item, std::string message) const {
  syntax::Span end = path_end_;
  if (item.input.position() != start_.position()) {
    if (const syntax::FlatToken* last = item.input.previous()) end = last->span;
  }
  return CompileError(std::move(message), path_start_, end);
}

// Reads `= <expression>` and gives one of three results: an error if the tokens do not parse, an
// empty value if the expression is no string, or the literal. `attr_name` is the key and
// `item_name` the word before the `=`, so `rename(serialize = 5)` is reported as a `rename`
// attribute that expects `serialize = "..."`.
Result<Optional<StringLiteral>> read_string_value_for_item(const ErrorCollector& collector,
                                                           AttributeWord attr_name,
                                                           AttributeWord item_name,
                                                           NestedAttribute& item) {
  Result<syntax::Punct> eq = item.input.parse_punct("=");
  if (!eq) return eq.error();
  Result<syntax::SyntaxExpr> expr = item.input.parse_expr();
  if (!expr) return expr.error();

  // Invisible groups come from macro expansion; parentheses the user wrote are not looked into.
  const syntax::SyntaxExpr* value = &*expr;
  while (const auto* group = value->as<syntax::ExprGroup>()) value = group->expr.get();

  if (const auto* string = value->as<syntax::ExprStr>()) {
    // A suffix is reported, but the literal is still returned, so later checks run on its value.
    if (!string->lit.suffix.empty()) {
      collector.report_spanned(
          string->lit, "unexpected suffix `" + string->lit.suffix.str() + "` on string literal");
    }
    return Optional<StringLiteral>(string->lit);
  }
  // The expression has been consumed in full, so after this report the walk can go on with the
  // next item.
  collector.report_spanned(*expr, "expected tamro " + text_of(attr_name) +
                                      " attribute to be a string: `" + text_of(item_name) +
                                      " = \"...\"`");
  return Optional<StringLiteral>();
}

Result<Optional<StringLiteral>> read_string_value(const ErrorCollector& collector,
                                                  AttributeWord key, NestedAttribute& item) {
  return read_string_value_for_item(collector, key, key, item);
}

namespace {

// The pair reader over one value reader: `read(item_name, item)` gives abort or an optional
// value.
template <class T, class Read>
Result<BothSides<MultiAttrSlot<T>>> read_ser_de(const ErrorCollector& collector,
                                                AttributeWord attr_name, NestedAttribute& item,
                                                Read read) {
  // Each side collects a list, because a side may be repeated inside the parentheses; the callers
  // decide how many values they accept.
  BothSides<MultiAttrSlot<T>> slots{MultiAttrSlot<T>::empty(collector, attr_name),
                                    MultiAttrSlot<T>::empty(collector, attr_name)};
  syntax::Lookahead lookahead(item.input);
  if (lookahead.peek_punct("=")) {
    Result<Optional<T>> value = read(attr_name, item);
    if (!value) return value.error();
    if (value->has_value()) {
      // The single value counts for both directions: the first push gets a copy and the second may
      // take the value itself.
      slots.ser.push(item.path, **value);
      slots.de.push(item.path, std::move(**value));
    }
    return slots;
  }
  if (lookahead.peek_group(syntax::Delimiter::Parenthesis)) {
    const std::string name = text_of(attr_name);
    Optional<CompileError> failed = syntax::walk_nested_args(
        item.input, [&](NestedAttribute& nested) -> Optional<CompileError> {
          // Chosen anew for each nested item, so the sides may come in either order, and a side
          // that is not written stays empty.
          MultiAttrSlot<T>* side = nullptr;
          AttributeWord item_name = words::SERIALIZE;
          if (path_is_attribute_word(nested.path, words::SERIALIZE)) {
            side = &slots.ser;
          } else if (path_is_attribute_word(nested.path, words::DESERIALIZE)) {
            side = &slots.de;
            item_name = words::DESERIALIZE;
          } else {
            // Another word in the parentheses ends the reading with an error, so the values
            // collected so far are not returned.
            return syntax::error_spanning(syntax::to_tokens(nested.path),
                                          "malformed " + name + " attribute, expected `" + name +
                                              "(serialize = ..., deserialize = ...)`");
          }
          Result<Optional<T>> value = read(item_name, nested);
          if (!value) return value.error();
          // A value that was already reported is left out, and the remaining items are still read.
          if (value->has_value()) side->push(nested.path, std::move(**value));
          return std::nullopt;
        });
    if (failed) return *std::move(failed);
    return slots;
  }
  // Reached when the key is followed by neither `=` nor parentheses, as with a bare `rename`.
  return lookahead.error();
}

}  // namespace

Result<BothSides<MultiAttrSlot<StringLiteral>>> read_ser_de_lits(const ErrorCollector& collector,
                                                                 AttributeWord attr_name,
                                                                 NestedAttribute& item) {
  return read_ser_de<StringLiteral>(
      collector, attr_name, item, [&](AttributeWord item_name, NestedAttribute& at) {
        return read_string_value_for_item(collector, attr_name, item_name, at);
      });
}

Result<BothSides<MultiAttrSlot<BoundList>>> read_ser_de_predicates(const ErrorCollector& collector,
                                                                   AttributeWord attr_name,
                                                                   NestedAttribute& item) {
  return read_ser_de<BoundList>(
      collector, attr_name, item,
      [&](AttributeWord item_name, NestedAttribute& at) -> Result<Optional<BoundList>> {
        // Unlike the literal reader, this one has no empty outcome to pass on:
        // string_value_to_predicates gives a list even after a reported problem.
        Result<BoundList> list = string_value_to_predicates(collector, attr_name, item_name, at);
        if (!list) return list.error();
        // A predicate list always counts as given, even when empty.
        return Optional<BoundList>(std::move(*list));
      });
}

// Narrows both sides to at most one literal, for keys where a second value has no meaning.
Result<BothSides<Optional<StringLiteral>>> read_ser_de_lits_single(const ErrorCollector& collector,
                                                                   AttributeWord attr_name,
                                                                   NestedAttribute& item) {
  Result<BothSides<MultiAttrSlot<StringLiteral>>> slots =
      read_ser_de_lits(collector, attr_name, item);
  if (!slots) return slots.error();
  Optional<StringLiteral> ser = std::move(slots->ser).single();
  Optional<StringLiteral> de = std::move(slots->de).single();
  return BothSides<Optional<StringLiteral>>{std::move(ser), std::move(de)};
}

// Only the serialize side is narrowed to one value. The deserialize side keeps its whole list,
// since store_rename_values turns the names into aliases.
Result<std::pair<Optional<StringLiteral>, List<StringLiteral>>> read_rename_values(
    const ErrorCollector& collector, NestedAttribute& item) {
  Result<BothSides<MultiAttrSlot<StringLiteral>>> slots =
      read_ser_de_lits(collector, words::RENAME, item);
  if (!slots) return slots.error();
  Optional<StringLiteral> ser = std::move(slots->ser).single();
  List<StringLiteral> de = std::move(slots->de).take_all();
  return std::pair(std::move(ser), std::move(de));
}

Result<BothSides<Optional<BoundList>>> read_bound_values(const ErrorCollector& collector,
                                                         NestedAttribute& item) {
  Result<BothSides<MultiAttrSlot<BoundList>>> slots =
      read_ser_de_predicates(collector, words::BOUND, item);
  if (!slots) return slots.error();
  Optional<BoundList> ser = std::move(slots->ser).single();
  Optional<BoundList> de = std::move(slots->de).single();
  return BothSides<Optional<BoundList>>{std::move(ser), std::move(de)};
}

Result<Optional<syntax::SyntaxType>> string_value_to_type(const ErrorCollector& collector,
                                                          AttributeWord key,
                                                          NestedAttribute& item) {
  Result<Optional<StringLiteral>> string = read_string_value(collector, key, item);
  if (!string) return string.error();
  if (!string->has_value()) return Optional<syntax::SyntaxType>();
  const StringLiteral& literal = **string;
  Result<syntax::SyntaxType> type = syntax::parse_string_contents<syntax::SyntaxType>(literal);
  // The string itself was read correctly, so text that is no type is reported at the literal and
  // treated as not given instead of stopping the walk.
  if (!type) {
    collector.report_spanned(literal, "failed to parse type: " + text_of(key) + " = " +
                                          syntax::debug_quoted(literal.value));
    return Optional<syntax::SyntaxType>();
  }
  return Optional<syntax::SyntaxType>(std::move(*type));
}

namespace {

template <class PathKind, class Parse>
Result<Optional<PathKind>> string_value_to(const ErrorCollector& collector, AttributeWord key,
                                           NestedAttribute& item, Parse parse) {
  Result<Optional<StringLiteral>> string = read_string_value(collector, key, item);
  if (!string) return string.error();
  if (!string->has_value()) return Optional<PathKind>();
  const StringLiteral& literal = **string;
  Result<PathKind> path = parse(literal);
  if (!path) {
    collector.report_spanned(literal,
                             "failed to parse path: " + syntax::debug_quoted(literal.value));
    return Optional<PathKind>();
  }
  return Optional<PathKind>(std::move(*path));
}

}  // namespace

Result<Optional<syntax::SyntaxPath>> string_value_to_path(const ErrorCollector& collector,
                                                          AttributeWord key,
                                                          NestedAttribute& item) {
  // The crate path is imported with `use`, whose paths take no generic arguments.
  if (key.text() == words::CRATE.text()) {
    return string_value_to<syntax::SyntaxPath>(
        collector, key, item, [](const StringLiteral& literal) {
          return syntax::parse_string_contents_with(
              literal, [](syntax::ParseStream& input) { return input.parse_use_path(); });
        });
  }
  return string_value_to<syntax::SyntaxPath>(collector, key, item,
                                             syntax::parse_string_contents<syntax::SyntaxPath>);
}

Result<Optional<syntax::ExpressionPath>> string_value_to_expr_path(const ErrorCollector& collector,
                                                                   AttributeWord key,
                                                                   NestedAttribute& item) {
  return string_value_to<syntax::ExpressionPath>(
      collector, key, item, syntax::parse_string_contents<syntax::ExpressionPath>);
}

// Parses the string as a list of bound predicates. A value that is no string and one that does not
// parse both give an empty list after the report, which read_ser_de_predicates then passes on as
// given.
Result<BoundList> string_value_to_predicates(const ErrorCollector& collector,
                                             AttributeWord attr_name, AttributeWord item_name,
                                             NestedAttribute& item) {
  Result<Optional<StringLiteral>> string =
      read_string_value_for_item(collector, attr_name, item_name, item);
  if (!string) return string.error();
  if (!string->has_value()) return BoundList();
  const StringLiteral& literal = **string;
  Result<syntax::BoundPredicateList> predicates =
      syntax::parse_string_contents<syntax::BoundPredicateList>(literal);
  if (!predicates) {
    // The parser's own error is reported here, so the message names the actual problem in the
    // predicate.
    collector.report_spanned(literal, predicates.error());
    return BoundList();
  }
  return std::move(*predicates);
}

// Reads the list of `borrow = "'a + 'b"`. After a reported problem with the whole value the set is
// empty, so a caller cannot tell the causes apart.
Result<LifetimeSet> string_value_to_lifetimes(const ErrorCollector& collector,
                                              NestedAttribute& item) {
  Result<Optional<StringLiteral>> string = read_string_value(collector, words::BORROW, item);
  if (!string) return string.error();
  if (!string->has_value()) return LifetimeSet();
  const StringLiteral& literal = **string;

  LifetimeSet lifetimes;
  // `'a + 'b`, a trailing `+` accepted.
  Result<bool> parsed =
      syntax::parse_string_contents_with(literal, [&](syntax::ParseStream& input) -> Result<bool> {
        while (!input.is_empty()) {
          Result<syntax::LifetimeName> lifetime = input.parse_lifetime();
          if (!lifetime) return lifetime.error();
          // The text is copied first, because the lifetime is moved into the set before a
          // duplicate can be reported.
          const std::string text = lifetime->text();
          if (!lifetimes.insert(std::move(*lifetime))) {
            collector.report_spanned(literal, "duplicate borrowed lifetime `" + text + "`");
          }
          // The end of the input is checked before a `+` is required, so `'a` alone is complete.
          // In `'a +` the plus is consumed and the loop condition ends the reading, while `'a 'b`
          // fails at the missing plus.
          if (input.is_empty()) break;
          Result<syntax::Punct> plus = input.parse_punct("+");
          if (!plus) return plus.error();
        }
        return true;
      });
  // The detailed parse error is replaced by one message quoting the whole string, and lifetimes
  // read before the failure are dropped.
  if (!parsed) {
    collector.report_spanned(
        literal, "failed to parse borrowed lifetimes: " + syntax::debug_quoted(literal.value));
    return LifetimeSet();
  }
  // A string without lifetimes parses without error because the loop never runs, so it has to be
  // rejected separately.
  if (lifetimes.empty()) {
    collector.report_spanned(literal, "at least one lifetime must be borrowed");
    return LifetimeSet();
  }
  return lifetimes;
}

}  // namespace tamro::internals
