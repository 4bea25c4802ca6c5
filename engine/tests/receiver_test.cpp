/*
 * Tests the replacement of `Self` in a parsed item by the item's own name and parameters.
 * `substitute_self_type` is run directly on parsed items, and the rewritten types, generics and
 * spans are read back from the tree. Function paths in `tamro` attributes are checked through
 * `BuiltModel`, whose result already has them rewritten. Because the rewrite replaces nodes, the
 * tests save old spans before it and look the nodes up again after it. Expected texts are compact,
 * so `*const S` reads `*constS`. The last test covers `set_stream_span`, which gives a whole token
 * sequence one span.
 */
#include "internals/receiver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internals/respan.hpp"
#include "model_fixture.hpp"
#include "syntax/ast.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"
#include "syntax_fixture.hpp"

namespace tamro::internals {
namespace {

using namespace tamro::syntax;

using tamro::testing::BuiltModel;
using tamro::testing::compact;
using tamro::testing::parse_source;

// Lists the fields in source order, those of an enum variant by variant. The pointers refer to
// nodes inside `item`, so the item must outlive them.
std::vector<const SyntaxField*> fields_of(const ParsedItem& item) {
  std::vector<const SyntaxField*> out;
  if (const StructBody* body = item.struct_body()) {
    for (const SyntaxField& f : body->fields.fields) out.push_back(&f);
  } else if (const EnumBody* body = item.enum_body()) {
    for (const SyntaxVariant& v : body->variants) {
      for (const SyntaxField& f : v.fields.fields) out.push_back(&f);
    }
  } else if (const UnionBody* body = item.union_body()) {
    for (const SyntaxField& f : body->fields.fields) out.push_back(&f);
  }
  return out;
}

struct FieldTypeCase {
  std::string source;
  std::vector<std::string> field_types;  // compact text of every field type after rewriting
};

TEST(SubstituteSelfType, rewrites_self_in_field_types) {
  // The parameters become arguments: `<'a, T, const N: usize>` gives `Pair<'a,T,N>`. When more
  // segments follow, the type is put in brackets, so `Self::Value` becomes `<S>::Value`; in `<Self
  // as Tr>::Value` the brackets are there already and only the type changes. Left as written are
  // `::Self` and `a::Self`, macro arguments, the contents of a block in an array length, and the
  // fields of a union.
  const std::vector<FieldTypeCase> cases = {
      {"struct List { next: Option<Box<Self>> }", {"Option<Box<List>>"}},
      {"struct Wrap<T> { items: Vec<Self> }", {"Vec<Wrap<T>>"}},
      {"enum Link<'a> { Cell(&'a Self), End }", {"&'aLink<'a>"}},
      {"struct Pair<'a, T, const N: usize>(Self);", {"Pair<'a,T,N>"}},
      {"struct S { f: Self::Value }", {"<S>::Value"}},
      {"struct S { f: <Self as Tr>::Value }", {"<SasTr>::Value"}},
      {"struct S { f: Self::Assoc<Self> }", {"<S>::Assoc<S>"}},
      {"struct S { f: Option<<Self as Tr>::Assoc> }", {"Option<<SasTr>::Assoc>"}},
      {"struct S { f: [u8; Self::LEN] }", {"[u8;<S>::LEN]"}},
      {"struct S { f: [u8; mac!(Self)] }", {"[u8;mac!(Self)]"}},
      {"struct S { f: mac!(Self) }", {"mac!(Self)"}},
      {"struct S { f: ::Self, g: a::Self }", {"::Self", "a::Self"}},
      {"struct S { f: Box<dyn Fn(Self) -> Self + Send> }", {"Box<dynFn(S)->S+Send>"}},
      {"struct S { f: fn(Self) -> Self }", {"fn(S)->S"}},
      {"struct S { f: (Self, [Self], *const Self, &mut Self) }", {"(S,[S],*constS,&mutS)"}},
      {"struct S { f: impl Into<Self> }", {"implInto<S>"}},
      {"struct S<T> { f: Box<dyn Iterator<Item = Self>> }", {"Box<dynIterator<Item=S<T>>>"}},
      // A bare `Self` in expression position is a value path, so it gets a turbofish.
      {"struct Pair<'a, T, const N: usize> { f: [u8; Self(1) as usize] }",
       {"[u8;Pair::<'a,T,N>(1)asusize]"}},
      {"struct S<T> { f: [u8; size_of::<Self>() + Self::N] }",
       {"[u8;size_of::<S<T>>()+<S<T>>::N]"}},
      {"struct S { f: [u8; { Self::N }] }", {"[u8;{Self::N}]"}},
      {"union U { f: Self }", {"Self"}},
      {"enum E { A { x: Self }, B(u8, Vec<Self>) }", {"E", "u8", "Vec<E>"}},
  };
  for (const FieldTypeCase& c : cases) {
    ParsedItem item = parse_source(c.source);
    substitute_self_type(item);
    std::vector<std::string> got;
    for (const SyntaxField* field : fields_of(item)) got.push_back(compact(to_tokens(field->type)));
    // Comparing the whole list also catches a missing or extra field.
    EXPECT_EQ(got, c.field_types) << c.source;
  }
}

// The fragments a `macro_rules!` macro hands over in invisible groups (`«...»`) are rewritten
// inside their groups, which stay.
TEST(SubstituteSelfType, rewrites_self_inside_macro_fragments) {
  // Nested groups are entered too: in `««Self::LEN» + 1»` the `Self` changes and both pairs of
  // marks survive. A lifetime fragment such as `«'a»` is kept as it stands.
  const std::vector<FieldTypeCase> cases = {
      {"struct S { f: «Option<Self>» }", {"«Option<S>»"}},
      {"struct S { f: [u8; «Self::LEN»], g: [u8; ««Self::LEN» + 1»] }",
       {"[u8;«<S>::LEN»]", "[u8;««<S>::LEN»+1»]"}},
      {"struct S<'a> { f: &«'a» Self }", {"&«'a»S<'a>"}},
  };
  for (const FieldTypeCase& c : cases) {
    Result<ParsedItem> item = parse_item(tamro::testing::macro_tokens(c.source));
    ASSERT_TRUE(item.ok()) << c.source;
    substitute_self_type(*item);
    std::vector<std::string> got;
    for (const SyntaxField* field : fields_of(*item)) {
      // This text shows the group marks, which is how the test sees that the groups are still
      // there; the spaces are then erased to match the compact form.
      std::string text = tamro::testing::text_with_groups(to_tokens(field->type));
      std::erase(text, ' ');
      got.push_back(text);
    }
    EXPECT_EQ(got, c.field_types) << c.source;
  }
}

struct GenericsCase {
  std::string source;
  std::string generics;  // compact text of the parameters
  // Empty if the item has no where clause.
  std::string where_clause;
};

TEST(SubstituteSelfType, rewrites_bounds_but_not_defaults_lifetimes_or_consts) {
  // In `T: Tr<'a, Self> = Self` the argument inside the bound becomes `S<'a,'b,T,N>` while the
  // default remains `Self`. In `T: Self` the word stands where a trait is named, not a type, and
  // is kept. On the left of the colon it is a type and is rewritten, also behind `for<'x> &'x`.
  const std::vector<GenericsCase> cases = {
      {"struct S<T> where Self: Clone, T: Into<Self> { t: T }", "<T>",
       "whereS<T>:Clone,T:Into<S<T>>"},
      {"struct S<T: From<Self>> { t: T }", "<T:From<S<T>>>", ""},
      {"struct S<'a: 'b, 'b, T: Tr<'a, Self> = Self, const N: usize = 3> { t: &'a T }",
       "<'a:'b,'b,T:Tr<'a,S<'a,'b,T,N>>=Self,constN:usize=3>", ""},
      {"struct S<T> where 'static: 'static, T: Self { t: T }", "<T>",
       "where'static:'static,T:Self"},
      {"struct S<T> where for<'x> &'x Self: Tr<Self> { t: T }", "<T>",
       "wherefor<'x>&'xS<T>:Tr<S<T>>"},
  };
  for (const GenericsCase& c : cases) {
    ParsedItem item = parse_source(c.source);
    substitute_self_type(item);
    EXPECT_EQ(compact(to_tokens(item.generics)), c.generics) << c.source;
    // The generics print without their where clause, so the clause is compared on its own.
    const std::string where =
        item.generics.where_clause ? compact(to_tokens(*item.generics.where_clause)) : "";
    EXPECT_EQ(where, c.where_clause) << c.source;
  }
}

// Every token of `tokens`, groups and their contents included.
void collect_spans(const TokenSequence& tokens, std::vector<Span>& out) {
  for (const TokenTree& t : tokens) {
    // A group adds its own span before those of its contents, so `(b [c])` gives four entries: the
    // parentheses, `b`, the brackets and `c`.
    out.push_back(t.span);
    if (t.is_group()) collect_spans(t.stream, out);
  }
}

TEST(SubstituteSelfType, replacement_tokens_carry_the_span_of_the_self_they_replace) {
  ParsedItem item = parse_source("struct Wrap<T> { a: Vec<Self>, b: Self::Item }");
  // Walks down to the `Self` in `Vec<Self>`: the first segment of the field's type, its first
  // angle-bracketed argument, and that argument's own first segment. The span is copied here
  // because the rewrite replaces this node.
  const Span self_in_a = fields_of(item)[0]
                             ->type.as<TypePath>()
                             ->path.segments[0]
                             .arguments.angle_bracketed()
                             ->args[0]
                             .as<SyntaxType>()
                             ->as<TypePath>()
                             ->path.segments[0]
                             .ident.span();
  const TypePath* b_before = fields_of(item)[1]->type.as<TypePath>();
  const Span self_in_b = b_before->path.segments[0].ident.span();
  // The `::` between `Self` and `Item`, which must turn up later as the leading colon of the
  // qualified path.
  const Span colons_in_b = b_before->path.segments.separators[0].span();
  substitute_self_type(item);

  const TypePath* a = fields_of(item)[0]->type.as<TypePath>();
  const SyntaxType& inner =
      *a->path.segments[0].arguments.angle_bracketed()->args[0].as<SyntaxType>();
  std::vector<Span> spans;
  collect_spans(to_tokens(inner), spans);
  // The count also guards the loop after it, which would pass on an empty list without checking
  // anything.
  ASSERT_EQ(spans.size(), 4u);  // Wrap < T >
  for (Span s : spans) EXPECT_EQ(s, self_in_a);

  const TypePath* b = fields_of(item)[1]->type.as<TypePath>();
  ASSERT_TRUE(b->qself);
  // The brackets did not exist in the source, so they borrow the span of the `Self` they now
  // enclose a replacement for.
  EXPECT_EQ(b->qself->lt.span(), self_in_b);
  EXPECT_EQ(b->qself->gt.span(), self_in_b);
  std::vector<Span> qualifier_spans;
  collect_spans(to_tokens(*b->qself->type), qualifier_spans);
  for (Span s : qualifier_spans) EXPECT_EQ(s, self_in_b);
  // The `::` after `>` is the one the user wrote.
  ASSERT_TRUE(b->path.leading_colon.has_value());
  EXPECT_EQ(b->path.leading_colon->span(), colons_in_b);
  EXPECT_EQ(compact(to_tokens(fields_of(item)[1]->type)), "<Wrap<T>>::Item");
}

TEST(SubstituteSelfType, value_path_turbofish_is_at_the_call_site) {
  // An array length is an expression, so `Self(0)` is parsed as a call whose callee is a path.
  // Generic arguments need a `::` before `<` in that position.
  ParsedItem item = parse_source("struct Wrap<T> { a: [u8; Self(0)] }");
  const ExprCall* before = fields_of(item)[0]->type.as<TypeArray>()->len->as<ExprCall>();
  const Span self_span = before->func->as<ExpressionPath>()->path.segments[0].ident.span();
  substitute_self_type(item);

  const ExprCall* call = fields_of(item)[0]->type.as<TypeArray>()->len->as<ExprCall>();
  const ExpressionPath* callee = call->func->as<ExpressionPath>();
  ASSERT_NE(callee, nullptr);
  // A single segment shows that a bare `Self` becomes `Wrap::<T>` and not a bracketed `<Wrap<T>>`.
  ASSERT_EQ(callee->path.segments.size(), 1u);
  const PathSegment& segment = callee->path.segments[0];
  EXPECT_EQ(segment.ident.text(), "Wrap");
  EXPECT_EQ(segment.ident.span(), self_span);
  const AngleBracketedArgs* args = segment.arguments.angle_bracketed();
  ASSERT_NE(args, nullptr);
  ASSERT_TRUE(args->turbofish.has_value());
  // `::` is two tokens, so both of its ends are checked. It has no counterpart in the source,
  // unlike the name and the brackets, which point at the replaced `Self`.
  EXPECT_TRUE(args->turbofish->span().is_call_site());
  EXPECT_TRUE(args->turbofish->last_span().is_call_site());
  EXPECT_EQ(args->lt.span(), self_span);
  EXPECT_EQ(args->gt.span(), self_span);
  EXPECT_EQ(compact(to_tokens(*callee)), "Wrap::<T>");
}

TEST(SubstituteSelfInFunctionPaths, rewrites_only_paths_that_start_with_self) {
  struct Case {
    std::string source;
    std::string path;  // compact text of the first field's `serialize_with` path
  };
  // The first segment decides for the whole path: in `Self::f::<Self>` both are changed, yet in
  // `f::<Self>` the argument stays. `<Self>::f` is kept as well, since it starts with a bracket.
  // `Self` alone names a value here and becomes `S::<T>`.
  const std::vector<Case> cases = {
      {"struct S<'a, T> { #[tamro(serialize_with = \"Self::f\")] a: &'a T }", "<S<'a,T>>::f"},
      {"struct S { #[tamro(serialize_with = \"Self::f::<Self>\")] a: u8 }", "<S>::f::<S>"},
      {"struct S<T> { #[tamro(serialize_with = \"Self\")] a: T }", "S::<T>"},
      {"enum E<T> { V(#[tamro(serialize_with = \"Self::f\")] T) }", "<E<T>>::f"},
      // Any other path stays exactly as written.
      {"struct S { #[tamro(serialize_with = \"f::<Self>\")] a: u8 }", "f::<Self>"},
      {"struct S { #[tamro(serialize_with = \"<Self>::f\")] a: u8 }", "<Self>::f"},
      {"struct S { #[tamro(serialize_with = \"::Self::f\")] a: u8 }", "::Self::f"},
      {"struct S { #[tamro(serialize_with = \"m::Self\")] a: u8 }", "m::Self"},
  };
  for (const Case& c : cases) {
    BuiltModel built(c.source, DeriveKind::Serialize);
    ASSERT_TRUE(built.model()) << c.source;
    // Each source has exactly one field, for the enum the one inside `V`, so the front one carries
    // the attribute.
    const Field* field = built.model()->body.every_field().front();
    ASSERT_NE(field->attributes.serialize_with_path(), nullptr) << c.source;
    EXPECT_EQ(compact(to_tokens(*field->attributes.serialize_with_path())), c.path) << c.source;
  }
}

TEST(SubstituteSelfInFunctionPaths, reaches_every_function_path_of_every_record) {
  // Turns a missing path into an ordinary mismatch instead of a null dereference.
  const auto text = [](const syntax::ExpressionPath* path) {
    return path != nullptr ? compact(to_tokens(*path)) : std::string("(none)");
  };
  // `with` stands for two paths: `Self::w` yields `<S>::w::serialize` and `<S>::w::deserialize`.
  // The deserializing paths are rewritten too, although the model is built for `Serialize`.
  BuiltModel structure(
      "#[tamro(default = \"Self::d\")] struct S {"
      "  #[tamro(skip_serializing_if = \"Self::i\", default = \"Self::fd\","
      "      with = \"Self::w\", getter = \"Self::g\")] a: u8 }",
      DeriveKind::Serialize);
  ASSERT_TRUE(structure.model());
  EXPECT_EQ(text(structure.model()->attributes.default_kind().path()), "<S>::d");
  const FieldAttrs& a = structure.model()->body.as_struct()->fields[0].attributes;
  EXPECT_EQ(text(a.skip_serializing_if_path()), "<S>::i");
  EXPECT_EQ(text(a.default_kind().path()), "<S>::fd");
  EXPECT_EQ(text(a.serialize_with_path()), "<S>::w::serialize");
  EXPECT_EQ(text(a.deserialize_with_path()), "<S>::w::deserialize");
  EXPECT_EQ(text(a.getter_path()), "<S>::g");

  // Variants hold paths in attributes of their own, so a rewrite that visited only the item and
  // its fields would leave `Self::s` and `Self::d` here.
  BuiltModel enumeration(
      "enum E { #[tamro(serialize_with = \"Self::s\", deserialize_with = \"Self::d\")] A(u8) }",
      DeriveKind::Serialize);
  ASSERT_TRUE(enumeration.model());
  const VariantAttrs& v = enumeration.model()->body.as_enum()->variants[0].attributes;
  EXPECT_EQ(text(v.serialize_with_path()), "<E>::s");
  EXPECT_EQ(text(v.deserialize_with_path()), "<E>::d");
}

TEST(SetStreamSpan, respans_every_token_and_group_contents) {
  LexResult lexed = lex("a (b [c]) 'd");
  TokenSequence tokens = set_stream_span(std::move(lexed).value(), Span(9));
  std::vector<Span> spans;
  collect_spans(tokens, spans);
  // The seven are `a`, the parentheses, `b`, the brackets, `c`, and the quote and name of the
  // lifetime.
  ASSERT_EQ(spans.size(), 7u);
  for (Span s : spans) EXPECT_EQ(s, Span(9));
  // Only the spans may change: the quote must still be joint with `d`, or the lifetime would print
  // in two pieces.
  EXPECT_EQ(to_text(tokens), "a (b [c]) 'd");
}

}  // namespace
}  // namespace tamro::internals
