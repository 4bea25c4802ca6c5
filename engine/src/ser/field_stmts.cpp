/*
 * Builds the pieces that struct, tuple and variant bodies are assembled from: the expression that
 * reads a field, the statement that writes it, and the expression that counts the fields. The
 * statements assume that the caller's template has opened a state named `__tamro_state`, and the
 * `kind` argument must name the trait of that state. Length and statement builders apply the same
 * skip rules to the same list, so the length announced at the start matches the entries that
 * follow. Inside a variant the fields are read through pattern bindings, elsewhere through the
 * container value.
 */
#include <iterator>
#include <utility>

#include "base/panic.hpp"
#include "gen/values.hpp"
#include "ser/ser_target.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using internals::Field;
using internals::FieldMember;
using syntax::Span;
using syntax::TokenSequence;

// The span is normally the field's own, so that a trait error raised by the generated call is
// shown at that field.
TokenSequence field_method_path(StructStateKind kind, Span span) {
  switch (kind) {
    case StructStateKind::SerializeMap:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeMap::serialize_entry");
    case StructStateKind::SerializeStruct:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeStruct::serialize_field");
    case StructStateKind::SerializeStructVariant:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeStructVariant::serialize_field");
  }
  unreachable();
}

// An empty result tells the caller that a map state has no way to record a skipped entry; the
// entry is then just left out.
Optional<TokenSequence> skip_method_path(StructStateKind kind, Span span) {
  switch (kind) {
    case StructStateKind::SerializeMap: return std::nullopt;
    case StructStateKind::SerializeStruct:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeStruct::skip_field");
    case StructStateKind::SerializeStructVariant:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeStructVariant::skip_field");
  }
  unreachable();
}

// A plain tuple calls its method `serialize_element`, while the two named tuple traits say
// `serialize_field`. A wrong `kind` therefore generates code that does not compile.
TokenSequence element_method_path(TupleStateKind kind, Span span) {
  switch (kind) {
    case TupleStateKind::SerializeTuple:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeTuple::serialize_element");
    case TupleStateKind::SerializeTupleStruct:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeTupleStruct::serialize_field");
    case TupleStateKind::SerializeTupleVariant:
      return syntax::quote_spanned(span, "_tamro::ser::SerializeTupleVariant::serialize_field");
  }
  unreachable();
}

namespace {

List<TokenSequence> single_argument(TokenSequence value) {
  List<TokenSequence> args;
  args.push_back(std::move(value));
  return args;
}

}  // namespace

// Yields an expression for a reference to the field, whichever branch is taken, so callers can
// pass it on without adding a borrow. A getter counts for remote derives alone and takes
// precedence over direct access there, packed layout included.
TokenSequence field_access_expr(const SerTarget& target, const Field& field,
                                const FieldMember& member) {
  const syntax::ExpressionPath* getter = field.attributes.getter_path();
  if (!target.remote_derive) {
    if (getter != nullptr) unreachable("getter is only allowed for remote impls");
    // A packed field is copied out first: a reference to it could be unaligned.
    if (target.packed_layout)
      return target.quote("&{#this.#m}", {{"m", gen::member_token(member)}});
    return target.quote("&#this.#m", {{"m", gen::member_token(member)}});
  }
  // `constrain` pins the type, so that a getter returning another type fails at the getter.
  if (getter != nullptr) {
    // The borrow at the getter too: a result of another type is reported there.
    return target.quote(
        "PRIVATE::ser::constrain::<#field_ty>(#@span(&)#call)",
        {{"field_ty", *field.type},
         {"span", gen::span_of(*getter)},
         {"call", user_function_call(target, *getter, single_argument(target.quote("#this")))}});
  }
  if (target.packed_layout) {
    return target.quote("PRIVATE::ser::constrain::<#field_ty>(&{#this.#m})",
                        {{"field_ty", *field.type}, {"m", gen::member_token(member)}});
  }
  return target.quote("PRIVATE::ser::constrain::<#field_ty>(&#this.#m)",
                      {{"field_ty", *field.type}, {"m", gen::member_token(member)}});
}

namespace {

// What a keyed field's statement and skip test read: the pattern binding inside a variant, the
// field access otherwise.
TokenSequence struct_field_value(const SerTarget& target, const List<Field>& fields,
                                 std::size_t index, bool is_variant) {
  if (is_variant) return target.quote("#b", {{"b", variant_field_binding(fields, index)}});
  return field_access_expr(target, fields[index], fields[index].member);
}

TokenSequence tuple_field_value(const SerTarget& target, const Field& field, std::size_t index,
                                bool is_variant) {
  // Numbered by position in the full field list, skipped fields included, to agree with the arm's
  // pattern. If the second of three fields is skipped, the third is still read as number 2.
  if (is_variant) return target.quote("#v", {{"v", gen::numbered_field_ident(index)}});
  return field_access_expr(target, field, FieldMember::positional(index));
}

// The value passed to the state: the plain value, or its serialize-with wrapper.
TokenSequence serialized_value(const SerTarget& target, const Field& field, TokenSequence value) {
  const syntax::ExpressionPath* with = field.attributes.serialize_with_path();
  if (with == nullptr) return value;
  return make_field_serialize_with_wrapper(target, *field.type, *with, std::move(value));
}

// Gives the field's share of the length: a literal 1, or a test made at run time. The test gets
// the plain value, as in the field's statement. The user's function thus runs twice per field, and
// length and entries agree only if it answers the same both times.
TokenSequence length_term(const SerTarget& target, const Field& field, TokenSequence value) {
  const syntax::ExpressionPath* skip_if = field.attributes.skip_serializing_if_path();
  if (skip_if == nullptr) return target.quote("1");
  return target.quote(
      "if #skip { 0 } else { 1 }",
      {{"skip", user_function_call(target, *skip_if, single_argument(std::move(value)))}});
}

// rustc parses a sum one nesting level per term, and a sum of some thousands of terms overflows
// its stack; past this many terms the sum is written as parenthesised sums of this many, nested
// as often as needed.
constexpr std::size_t kMaxSumTerms = 256;

// Groups the terms in order until at most 256 remain. 600 terms become three groups of 256, 256
// and 88; 70000 become 274 groups in the first pass and 2 in the second. Each pass shrinks a list
// that is over the limit, so the loop ends, and a list of 256 or fewer is returned as it came.
List<TokenSequence> shallow_sum_terms(const SerTarget& target, List<TokenSequence> terms) {
  while (terms.size() > kMaxSumTerms) {
    List<TokenSequence> sums;
    for (std::size_t first = 0; first < terms.size(); first += kMaxSumTerms) {
      // The last group may be short, so its end is held at the size of the list.
      const std::size_t last =
          first + kMaxSumTerms < terms.size() ? first + kMaxSumTerms : terms.size();
      List<TokenSequence> chunk(std::make_move_iterator(terms.begin() + first),
                                std::make_move_iterator(terms.begin() + last));
      // The parentheses make a group one operand of the outer sum, which is what keeps the nesting
      // shallow.
      sums.push_back(target.quote("(#(#chunk)+*)", {{"chunk", std::move(chunk)}}));
    }
    terms = std::move(sums);
  }
  return terms;
}

// With no terms the result is `start` alone, so an empty or fully skipped field list still gives a
// valid length expression.
TokenSequence fold_length(const SerTarget& target, TokenSequence start, List<TokenSequence> terms) {
  return target.quote(
      "#start #(+ #terms)*",
      {{"start", std::move(start)}, {"terms", shallow_sum_terms(target, std::move(terms))}});
}

}  // namespace

// Emits one statement per serialized field, in declaration order. A field marked as skipped
// produces no code at all, while one with a skip test produces a branch.
List<TokenSequence> ser_struct_field_stmts(const List<Field>& fields, const SerTarget& target,
                                           bool is_variant, StructStateKind kind) {
  List<TokenSequence> stmts;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (field.attributes.skips_serializing()) continue;
    TokenSequence value = struct_field_value(target, fields, i, is_variant);
    const syntax::TokenTree key =
        gen::name_literal(field.attributes.naming().name_when_serializing());
    const Span span = gen::span_of(*field.source_field);
    const syntax::ExpressionPath* skip_if = field.attributes.skip_serializing_if_path();
    // The skip test reads the plain value, never the wrapper.
    Optional<TokenSequence> skip_value;
    // Copied now because the next step moves `value` into the serialized form. Without a skip test
    // the copy is saved.
    if (skip_if != nullptr) skip_value = value;
    TokenSequence serialized = serialized_value(target, field, std::move(value));

    TokenSequence stmt;
    // A flattened field has no key of its own: it gets a serializer that wraps the current state,
    // so its entries land beside those of the other fields.
    if (field.attributes.is_flattened()) {
      stmt = target.quote(R"rs(
        #@field_span(_tamro::Serialize::serialize)(
            &#value, PRIVATE::ser::FlatMapSerializer(&mut __tamro_state))?;
      )rs",
                          {{"field_span", span}, {"value", std::move(serialized)}});
    } else {
      stmt = target.quote("#method(&mut __tamro_state, #key, #value)?;",
                          {{"method", field_method_path(kind, span)},
                           {"key", key},
                           {"value", std::move(serialized)}});
    }
    if (skip_if == nullptr) {
      stmts.push_back(std::move(stmt));
      continue;
    }
    // Both kinds of state leave the entry out when the test is true. A struct state is also told
    // the key that was left out; a map state gets no `else` branch.
    Optional<TokenSequence> skip_method = skip_method_path(kind, span);
    if (!skip_method) {
      stmts.push_back(target.quote(
          "if !#skip { #stmt }",
          {{"skip", user_function_call(target, *skip_if, single_argument(std::move(*skip_value)))},
           {"stmt", std::move(stmt)}}));
      continue;
    }
    stmts.push_back(target.quote(
        R"rs(
      if !#skip {
          #stmt
      } else {
          #skip_method(&mut __tamro_state, #key)?;
      }
    )rs",
        {{"skip", user_function_call(target, *skip_if, single_argument(std::move(*skip_value)))},
         {"stmt", std::move(stmt)},
         {"skip_method", std::move(*skip_method)},
         {"key", key}}));
  }
  return stmts;
}

// A skipped element leaves no gap: the later ones move up. For three fields whose second is
// skipped, two elements are written, and `tuple_fields_len` counts two as well.
List<TokenSequence> ser_tuple_field_stmts(const List<Field>& fields, const SerTarget& target,
                                          bool is_variant, TupleStateKind kind) {
  List<TokenSequence> stmts;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (field.attributes.skips_serializing()) continue;
    TokenSequence value = tuple_field_value(target, field, i, is_variant);
    const syntax::ExpressionPath* skip_if = field.attributes.skip_serializing_if_path();
    Optional<TokenSequence> skip_value;
    // Taken before `value` is moved into the statement below, so that the test sees the plain
    // field and not its serialize-with wrapper.
    if (skip_if != nullptr) skip_value = value;
    TokenSequence stmt =
        target.quote("#method(&mut __tamro_state, #value)?;",
                     {{"method", element_method_path(kind, gen::span_of(*field.source_field))},
                      {"value", serialized_value(target, field, std::move(value))}});
    if (skip_if == nullptr) {
      stmts.push_back(std::move(stmt));
    } else {
      stmts.push_back(target.quote(
          "if !#skip { #stmt }",
          {{"skip", user_function_call(target, *skip_if, single_argument(std::move(*skip_value)))},
           {"stmt", std::move(stmt)}}));
    }
  }
  return stmts;
}

// A struct can carry the internal tagging attribute too, and its own serialized name is then
// written under the tag. Any other tagging gives an empty sequence, which adds nothing where it is
// spliced in. No field stands behind this entry, so the call site serves as its span.
TokenSequence ser_struct_tag_stmt(const internals::Container& container, StructStateKind kind) {
  const internals::EnumTagging& tagging = container.attributes.tagging();
  if (tagging.kind() != internals::EnumTagging::Kind::InternallyTagged) return {};
  return syntax::quote(
      "#method(&mut __tamro_state, #tag, #name)?;",
      {{"method", field_method_path(kind, Span::call_site())},
       {"tag", tagging.tag()},
       {"name", gen::name_literal(container.attributes.naming().name_when_serializing())}});
}

// `start` lets a caller count entries that are not fields, such as a tag; the variant bodies pass
// `0`. Fields keep their original index so that each skip test reads the right binding.
TokenSequence struct_fields_len(TokenSequence start, const List<Field>& fields,
                                const SerTarget& target, bool is_variant) {
  List<TokenSequence> terms;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].attributes.skips_serializing()) continue;
    terms.push_back(
        length_term(target, fields[i], struct_field_value(target, fields, i, is_variant)));
  }
  return fold_length(target, std::move(start), std::move(terms));
}

TokenSequence tuple_fields_len(const List<Field>& fields, const SerTarget& target,
                               bool is_variant) {
  List<TokenSequence> terms;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].attributes.skips_serializing()) continue;
    terms.push_back(
        length_term(target, fields[i], tuple_field_value(target, fields[i], i, is_variant)));
  }
  return fold_length(target, target.quote("0"), std::move(terms));
}

// An empty optional expands to nothing in a template, so `let #mut x` becomes either `let mut x`
// or `let x`.
Optional<TokenSequence> optional_mut_keyword(bool flag) {
  if (!flag) return std::nullopt;
  return syntax::quote("mut");
}

// A field with a skip test counts as serialized, because its statement still borrows the state
// mutably even if the entry is left out at run time. An empty list gives false.
bool any_field_serialized(const List<Field>& fields) {
  for (const Field& field : fields) {
    if (!field.attributes.skips_serializing()) return true;
  }
  return false;
}

}  // namespace tamro::ser
