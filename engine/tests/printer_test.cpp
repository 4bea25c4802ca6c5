/*
 * Checks that syntax nodes print back to the expected tokens, in both text and spans. The tests
 * parse an item, type or path, sometimes edit the tree in place, and print it with `to_tokens`.
 * Expected text goes through `text_of`, so it is lexed and printed like the real output, and its
 * spacing counts only where it changes how punctuation joins. `numbered_tokens` numbers the source
 * tokens from 1, so a printed token can be traced to its origin, while a call-site span marks one
 * that has no place in the source.
 */
#include "syntax/printer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "syntax/ast.hpp"
#include "syntax/generics.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax_fixture.hpp"

using namespace tamro::syntax;
using tamro::Result;
using tamro::testing::number_spans;
using tamro::testing::numbered_tokens;

namespace {

std::string text_of(const std::string& source) { return to_text(numbered_tokens(source)); }

// A parse failure is recorded with its first message but does not stop the test: the caller goes
// on with an empty item and may report further mismatches.
ParsedItem item_of(const std::string& source) {
  Result<ParsedItem> item = parse_item(numbered_tokens(source));
  EXPECT_TRUE(item.ok()) << source << ": " << (item ? "" : item.error().messages()[0].text);
  return item ? std::move(*item) : ParsedItem{};
}

template <class N>
std::string printed(const N& node) {
  return to_text(to_tokens(node));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// split_generics

struct SplitCase {
  // Source of a whole item. The three texts after it are what its views should print, with an
  // empty string for a view that prints no tokens.
  const char* item;
  const char* impl_params;
  const char* type_args;
  const char* where_clause;
};

class SplitGenericsViews : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitGenericsViews, print_the_three_views) {
  const SplitCase& c = GetParam();
  ParsedItem item = item_of(c.item);
  SplitGenerics split = split_generics(item.generics);
  EXPECT_EQ(printed(split.impl_params), text_of(c.impl_params)) << c.item;
  EXPECT_EQ(printed(split.type_args), text_of(c.type_args)) << c.item;
  EXPECT_EQ(printed(split.where_clause), text_of(c.where_clause)) << c.item;
}

// The first view drops defaults, and the argument list also loses bounds and const types: `const
// N: usize = 3` becomes `const N: usize` and then `N`. Lifetimes move to the front while the other
// parameters keep their order, so `T, 'a, const N: usize, U` gives the arguments `'a, T, N, U`.
// Empty brackets and a `where` without predicates print nothing, but a trailing comma after real
// predicates stays.
INSTANTIATE_TEST_SUITE_P(
    Printer, SplitGenericsViews,
    testing::Values(
        SplitCase{"struct S;", "", "", ""}, SplitCase{"struct S<>;", "", "", ""},
        SplitCase{"struct S<T> where;", "<T>", "<T>", ""},
        SplitCase{"struct S<'a: 'b, 'b, T: Clone + 'a = u8, const N: usize = 3> where T: Copy "
                  "{ x: T }",
                  "<'a: 'b, 'b, T: Clone + 'a, const N: usize>", "<'a, 'b, T, N>", "where T: Copy"},
        SplitCase{"struct S<T, 'a, const N: usize, U>(T);", "<'a, T, const N: usize, U>",
                  "<'a, T, N, U>", ""},
        SplitCase{
            "struct S<T: ?Sized + for<'x> Fn(&'x u8),>(T) where T: Send, for<'y> &'y T: Debug,;",
            "<T: ?Sized + for<'x> Fn(&'x u8)>", "<T>", "where T: Send, for<'y> &'y T: Debug,"},
        SplitCase{"enum E<T: Default = ()> where T: Clone { A(T) }", "<T: Default>", "<T>",
                  "where T: Clone"}));

TEST(PrinterSplitGenerics, views_keep_the_spans_of_the_parameters) {
  const TokenSequence tokens = numbered_tokens("struct S<'a, T: Clone> { x: &'a T }");
  ParsedItem item = *parse_item(tokens);
  SplitGenerics split = split_generics(item.generics);
  TokenSequence impl = to_tokens(split.impl_params);
  // < 'a , T : Clone >   ->   < (4) ' (5) a (6) , T (8) : (9) Clone (10) > (11)
  ASSERT_EQ(impl.size(), 8u);
  // Counted from 1, `struct` is 1, `S` 2, `<` 3, the quote 4, `a` 5, the source comma 6, `T` 7,
  // `:` 8, `Clone` 9 and `>` 10. The view carries these over except for the 6, because it writes
  // its own comma.
  EXPECT_EQ(impl[0].span, Span(3));
  EXPECT_EQ(impl[1].span, Span(4));
  EXPECT_EQ(impl[2].span, Span(5));
  EXPECT_EQ(impl[4].span, Span(7));
  EXPECT_EQ(impl[7].span, Span(10));
  EXPECT_EQ(impl[3].span, Span::call_site());  // the view's own separators
}

// ---------------------------------------------------------------------------------------------
// Program-made and edited nodes

TEST(PrinterEdits, appended_predicates_get_a_where_clause_and_call_site_commas) {
  ParsedItem item = item_of("struct S<T> where T: Copy { x: T }");
  GenericParams generics = item.generics;
  Result<SyntaxPath> bound = parse_path(numbered_tokens("_tamro::Serialize"));
  ASSERT_TRUE(bound.ok());
  Bounds bounds;
  bounds.push(TypeParamBound{TraitBound{std::nullopt, std::nullopt, {}, *bound, std::nullopt}});
  generics.make_where_clause().predicates.push(BoundPredicate{PredicateType{
      std::nullopt, SyntaxType::from_ident(Identifier("T", Span(77))), Punct::make(":"), bounds}});
  EXPECT_EQ(printed(*generics.where_clause), text_of("where T: Copy, T: _tamro::Serialize"));
  TokenSequence tokens = to_tokens(*generics.where_clause);
  // `where T : Copy` fills indexes 0 to 3, so the separator between the two predicates is at 4 and
  // the appended `T` at 5.
  EXPECT_EQ(tokens[4].span, Span::call_site());  // the new `,`
  EXPECT_EQ(tokens[5].span, Span(77));

  // A clause that was created but not filled must not leave a bare `where` in the output; the
  // keyword appears once a predicate is pushed.
  GenericParams none = item_of("struct U;").generics;
  none.make_where_clause();
  EXPECT_EQ(printed(split_generics(none).where_clause), "");
  none.where_clause->predicates.push(generics.where_clause->predicates[1]);
  EXPECT_EQ(printed(split_generics(none).where_clause), text_of("where T: _tamro::Serialize"));
}

TEST(PrinterEdits, a_first_parameter_gets_call_site_brackets_and_colons_appear_with_bounds) {
  GenericParams generics = item_of("struct S;").generics;
  LifetimeParam de;
  de.lifetime = LifetimeName::from_text("'de");
  de.bounds.push(LifetimeName::from_text("'a", Span(5)));
  de.bounds.push(LifetimeName::from_text("'b", Span(6)));
  generics.params.push(GenericParam{de});
  TypeParam t;
  t.ident = Identifier("T", Span(9));
  t.bounds.push(TypeParamBound{LifetimeName::from_text("'__a")});
  generics.params.push(GenericParam{t});
  // Neither brackets nor colons were set by hand: the printer adds `<` and `>` because there are
  // parameters, and a `:` where the bounds are not empty.
  EXPECT_EQ(printed(generics), text_of("<'de: 'a + 'b, T: '__a>"));
  EXPECT_EQ(printed(split_generics(generics).type_args), text_of("<'de, T>"));
}

TEST(PrinterEdits, self_prefix_becomes_a_qualified_path_with_the_original_colons) {
  const TokenSequence tokens = numbered_tokens("Self::Value");
  Result<SyntaxType> ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok());
  TypePath& path = *ty->as<TypePath>();
  // Read before `erase_front`, since segment 0 is `Value` afterwards.
  const Span self_span = path.path.segments[0].ident.span();
  QSelf qself;
  qself.lt = Punct::make("<", self_span);
  qself.type = Boxed<SyntaxType>(SyntaxType::from_ident(Identifier("S", self_span)));
  qself.gt = Punct::make(">", self_span);
  // Zero means that no path segment is printed inside the brackets, which gives `<S>` and not an
  // `as` form.
  qself.position = 0;
  // Removing `Self` hands back the `::` that followed it. Using that as the leading colon keeps
  // the user's spans at output indexes 3 and 4.
  path.path.leading_colon = path.path.segments.erase_front();
  path.qself = std::move(qself);
  TokenSequence out = to_tokens(*ty);
  // The space matters: the made `>` stands alone, whereas in `<S>::Value` it would be lexed as
  // joined to the colons.
  EXPECT_EQ(to_text(out), text_of("<S> ::Value"));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[3].span, tokens[1].span);  // the `::` that followed `Self`
  EXPECT_EQ(out[4].span, tokens[2].span);
  EXPECT_EQ(out[5].span, tokens[3].span);
}

TEST(PrinterEdits, qualified_paths_print_trait_segments_inside_the_brackets) {
  for (const char* source :
       {"<T as a::Tr<u8>>::X::Y", "<T>::X", "<T as ::Tr>::X", "<<T as A>::B as C>::D"}) {
    const TokenSequence tokens = numbered_tokens(source);
    Result<SyntaxType> ty = parse_type(tokens);
    ASSERT_TRUE(ty.ok()) << source;
    EXPECT_EQ(to_text(to_tokens(*ty)), to_text(tokens)) << source;
    Result<ExpressionPath> expr = parse_expression_path(tokens);
    // A text that does not parse as an expression path is skipped without a failure.
    if (expr) {
      EXPECT_EQ(to_text(to_tokens(*expr)), to_text(tokens)) << source;
    }
  }
}

TEST(PrinterEdits, replaced_nodes_print_in_place) {
  ParsedItem item = item_of("struct S { a: Option<Self>, b: u8 }");
  SyntaxField& a = item.struct_body()->fields.fields[0];
  SyntaxType& arg = *a.type.as<TypePath>()
                         ->path.segments[0]
                         .arguments.angle_bracketed()
                         ->args[0]
                         .as<SyntaxType>();
  arg = *parse_type(numbered_tokens("S<'a, T>"));
  // The inserted `>` was the last token of its own text and so stands alone, hence `> >`; written
  // as `>>` the two would be lexed as joined.
  EXPECT_EQ(printed(item), text_of("struct S { a: Option<S<'a, T> >, b: u8 }"));
}

TEST(PrinterTokens, lifetimes_literals_and_operators) {
  TokenSequence lifetime = to_tokens(LifetimeName::from_text("'de", Span(4)));
  ASSERT_EQ(lifetime.size(), 2u);
  EXPECT_TRUE(lifetime[0].is_punct('\''));
  EXPECT_EQ(lifetime[0].spacing, Spacing::Joint);
  EXPECT_EQ(lifetime[1].text, "de");
  EXPECT_EQ(lifetime[1].span, Span(4));
  EXPECT_EQ(LifetimeName::from_text("de").text(), "'de");

  StringLiteral lit = StringLiteral::make("a\"b\\c\n", Span(2));
  EXPECT_EQ(to_tokens(lit)[0].text, "\"a\\\"b\\\\c\\n\"");
  EXPECT_EQ(string_literal_from_token(to_tokens(lit)[0])->value, "a\"b\\c\n");

  TokenSequence colons = to_tokens(Punct::make("::", Span(3)));
  ASSERT_EQ(colons.size(), 2u);
  // Only the last character of an operator stands alone; with both alone, `::` would print as two
  // separate colons.
  EXPECT_EQ(colons[0].spacing, Spacing::Joint);
  EXPECT_EQ(colons[1].spacing, Spacing::Alone);
}

TEST(PrinterTokens, nodes_print_what_errors_are_reported_on) {
  const TokenSequence tokens = numbered_tokens("#[a] pub(crate) struct S<T> { #[b] x: T, y: u8 }");
  ParsedItem item = *parse_item(tokens);
  TokenSequence whole = to_tokens(item);
  // An error placed on the item has to reach from the `#` of its attribute to the end of its body,
  // so the outer spans are compared with those of the source.
  EXPECT_EQ(whole.first_span(), tokens.first_span());
  EXPECT_EQ(whole.last_span(), tokens.last_span());
  TokenSequence keyword = to_tokens(item.keyword);
  ASSERT_EQ(keyword.size(), 1u);
  EXPECT_EQ(keyword[0].text, "struct");
  EXPECT_EQ(to_text(to_tokens(item.struct_body()->fields.fields[0])), text_of("#[b] x: T"));
  EXPECT_EQ(to_text(to_tokens(item.vis)), text_of("pub(crate)"));
}
