/*
 * Checks the helpers that look at parsed types to decide what can be borrowed: shape tests for
 * references and Cow, single-identifier tests, and the gathering of lifetimes from types and macro
 * tokens into a LifetimeSet. Most inputs are source text turned into types by type_of, while
 * groups without delimiters and odd token runs are assembled by hand. Gathered sets are mostly
 * compared as text through names, which depends on the set's sorted order. The field check adds an
 * ErrorCollector, because finding no lifetime there is an error.
 */
#include "internals/attr_types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "internals/ctxt.hpp"
#include "internals/name.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace tamro::internals;
namespace syntax = tamro::syntax;

// Parses `text` as a type. On failure it records a non-fatal failure and returns the type `_`,
// because the fatal ASSERT macros cannot be used in a function that returns a value; the calling
// test goes on but is still marked as failed.
syntax::SyntaxType type_of(const std::string& text) {
  auto lexed = syntax::lex(text);
  if (!lexed) {
    ADD_FAILURE() << "does not lex: " << text;
    return syntax::SyntaxType::from_ident(syntax::Identifier("_", syntax::Span()));
  }
  auto type = syntax::parse_type(*lexed);
  if (!type) {
    ADD_FAILURE() << "does not parse: " << text << ": " << type.error().messages()[0].text;
    return syntax::SyntaxType::from_ident(syntax::Identifier("_", syntax::Span()));
  }
  return std::move(*type);
}

// Joins the lifetimes in set order, which is by name and not by position in the source. Expected
// strings must therefore be sorted, with the apostrophe included.
std::string names(const LifetimeSet& set) {
  std::string out;
  for (const auto& lifetime : set) out += (out.empty() ? "" : " ") + lifetime.text();
  return out;
}

// Wraps a type in a group whose delimiter is None, so nothing visible surrounds it.
syntax::SyntaxType grouped(syntax::SyntaxType inner) {
  syntax::SyntaxType type;
  type.kind = syntax::TypeGroup{syntax::Delim{syntax::Delimiter::None, syntax::Span()},
                                syntax::Boxed<syntax::SyntaxType>(std::move(inner))};
  return type;
}

TEST(AttrTypes, strip_type_groups_reaches_the_innermost_type) {
  // Kept in a named variable because strip_type_groups returns a reference into its argument; with
  // a temporary, `inner` would dangle.
  syntax::SyntaxType twice = grouped(grouped(type_of("&'a str")));
  const syntax::SyntaxType& inner = strip_type_groups(twice);
  EXPECT_TRUE(inner.is<syntax::TypeReference>());
  const syntax::SyntaxType plain = type_of("u8");
  // Comparing addresses shows that an ungrouped type is returned as the very same object, not as a
  // copy.
  EXPECT_EQ(&strip_type_groups(plain), &plain);
}

TEST(AttrTypes, shape_tests_look_through_invisible_groups) {
  EXPECT_TRUE(type_borrows_implicitly(grouped(type_of("&str"))));
  EXPECT_TRUE(is_plain_str_type(grouped(type_of("str"))));
  EXPECT_TRUE(matches_cow_type(grouped(type_of("Cow<'a, str>")), is_plain_str_type));
}

struct LifetimeCase {
  const char* type;
  const char* lifetimes;
};

class GatherTypeLifetimes : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(GatherTypeLifetimes, collects_the_lifetimes_a_value_can_borrow) {
  LifetimeSet set;
  gather_type_lifetimes(type_of(GetParam().type), set);
  EXPECT_EQ(names(set), GetParam().lifetimes) << GetParam().type;
}

// References, pointers, slices, arrays, tuples, generic arguments, associated type bindings and
// the trait in a qualified path are searched, and macro tokens are scanned at any bracket depth
// used here. Function pointers, `dyn`, `impl` and the parenthesised form of `Fn` contribute
// nothing. For example, "(&'b u8, *const &'a u8, [&'c u8])" meets 'b first but gives "'a 'b 'c"
// after sorting. An elided lifetime adds no entry, whereas 'static is gathered like any other.
INSTANTIATE_TEST_SUITE_P(
    Table, GatherTypeLifetimes,
    ::testing::Values(LifetimeCase{"&'a Cow<'b, [&'c str; 3]>", "'a 'b 'c"},
                      LifetimeCase{"fn(&'a str)", ""}, LifetimeCase{"dyn Into<&'a str>", ""},
                      LifetimeCase{"impl Into<&'a str>", ""},
                      LifetimeCase{"<T as Deserialize<'a>>::Value", "'a"},
                      LifetimeCase{"m!(&'x u8)", "'x"}, LifetimeCase{"m!{ [('y, 'x)] }", "'x 'y"},
                      LifetimeCase{"(&'b u8, *const &'a u8, [&'c u8])", "'a 'b 'c"},
                      LifetimeCase{"Iterator<Item = &'i u8>", "'i"},
                      LifetimeCase{"Fn(&'p u8) -> &'q u8", ""},
                      LifetimeCase{"&'static str", "'static"}, LifetimeCase{"&str", ""},
                      LifetimeCase{"[&'e u8; N]", "'e"},
                      LifetimeCase{"a::B<'x>::C<'y, 'x>", "'x 'y"}, LifetimeCase{"u32", ""}));

TEST(AttrTypes, gathering_keeps_the_first_occurrence_of_a_lifetime) {
  LifetimeSet set;
  // The tokens start with `&`, `'`, `a`, so index 1 is the apostrophe of the outer reference. The
  // 'a inside the tuple is a repeat and must not replace that span.
  syntax::TokenSequence tokens = tamro::testing::numbered_tokens("&'a (&'a u8, Cow<'b, str>)");
  auto type = syntax::parse_type(tokens);
  ASSERT_TRUE(type);
  gather_type_lifetimes(*type, set);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->span(), tokens[1].span);  // the first `'`
}

struct ShapeCase {
  const char* type;
  bool expected;
};

class TypeBorrowsImplicitly : public ::testing::TestWithParam<ShapeCase> {};
TEST_P(TypeBorrowsImplicitly, only_shared_str_and_byte_slice_references_and_their_options) {
  EXPECT_EQ(type_borrows_implicitly(type_of(GetParam().type)), GetParam().expected)
      << GetParam().type;
}
// The reference must be shared and point to exactly `str` or `[u8]`; a qualified `std::str` is
// refused. One Option layer is looked through, even when written with its full path, but a nested
// Option or a second argument makes the answer false.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeBorrowsImplicitly,
    ::testing::Values(ShapeCase{"&str", true}, ShapeCase{"&'a [u8]", true},
                      ShapeCase{"Option<&str>", true},
                      ShapeCase{"std::option::Option<&[u8]>", true}, ShapeCase{"&'a str", true},
                      ShapeCase{"&mut str", false}, ShapeCase{"&String", false},
                      ShapeCase{"Option<Option<&str>>", false}, ShapeCase{"Box<str>", false},
                      ShapeCase{"&[u16]", false}, ShapeCase{"&::str", false},
                      ShapeCase{"&std::str", false}, ShapeCase{"Option<&str, X>", false},
                      ShapeCase{"Option", false}, ShapeCase{"&&str", false},
                      ShapeCase{"Option<&mut [u8]>", false}));

class MatchesCowStr : public ::testing::TestWithParam<ShapeCase> {};
TEST_P(MatchesCowStr, looks_only_at_the_last_segment_and_its_two_arguments) {
  EXPECT_EQ(matches_cow_type(type_of(GetParam().type), is_plain_str_type), GetParam().expected)
      << GetParam().type;
}
// Whatever precedes the last segment is ignored, so `::anything::Cow` matches. The arguments must
// be one lifetime followed by one type that the predicate accepts: `Cow<str>` has too few,
// `Cow<'a, str, X>` too many, and `Cow<'a, 'b>` has a lifetime where the type belongs. A reference
// to a Cow is not itself a match.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchesCowStr,
    ::testing::Values(ShapeCase{"Cow<'a, str>", true}, ShapeCase{"std::borrow::Cow<'a, str>", true},
                      ShapeCase{"::anything::Cow<'static, str>", true},
                      ShapeCase{"<X as Y>::Cow<'a, str>", true}, ShapeCase{"Cow<str>", false},
                      ShapeCase{"Cow<'a, [u8]>", false}, ShapeCase{"Cow<'a, String>", false},
                      ShapeCase{"Cow<'a, str, X>", false}, ShapeCase{"Cow<'a, 'b>", false},
                      ShapeCase{"Cow", false}, ShapeCase{"&'a Cow<'a, str>", false}));

TEST(AttrTypes, matches_cow_type_with_byte_slices) {
  EXPECT_TRUE(matches_cow_type(type_of("Cow<'a, [u8]>"), is_byte_slice_type));
  EXPECT_FALSE(matches_cow_type(type_of("Cow<'a, [i8]>"), is_byte_slice_type));
  EXPECT_FALSE(matches_cow_type(type_of("Cow<'a, str>"), is_byte_slice_type));
}

TEST(AttrTypes, path_is_single_ident_wants_exactly_one_plain_segment) {
  // Dereferences both results unchecked, so pass only text known to lex and parse as a path.
  const auto path = [](const char* text) {
    auto lexed = syntax::lex(text);
    return *syntax::parse_path(*lexed);
  };
  EXPECT_TRUE(path_is_single_ident(path("Self"), "Self"));
  EXPECT_FALSE(path_is_single_ident(path("Self::Value"), "Self"));
  EXPECT_FALSE(path_is_single_ident(path("::Self"), "Self"));
  EXPECT_FALSE(path_is_single_ident(path("Self<T>"), "Self"));
  // The `<T>::` prefix rules the type out, even though `u8` is the only name after it.
  EXPECT_FALSE(type_is_single_ident(type_of("<T>::u8"), "u8"));
}

TEST(AttrTypes, token_lifetimes_need_a_joint_apostrophe_followed_by_an_identifier) {
  syntax::TokenSequence tokens;
  tokens.push_punct('\'', syntax::Spacing::Joint, syntax::Span(1));
  tokens.push_ident("a", syntax::Span(2));
  // Alone spacing means the apostrophe is not attached to the next token, so `not_alone` must not
  // be gathered.
  tokens.push_punct('\'', syntax::Spacing::Alone, syntax::Span(3));
  tokens.push_ident("not_alone", syntax::Span(4));
  tokens.push_punct('\'', syntax::Spacing::Joint, syntax::Span(5));
  tokens.push_literal("1", syntax::Span(6));  // consumed and ignored
  syntax::TokenSequence inner;
  inner.push_punct('\'', syntax::Spacing::Joint, syntax::Span(7));
  inner.push_ident("b", syntax::Span(8));
  // Groups are searched as well, which is where 'b comes from.
  tokens.push_group(syntax::Delimiter::Bracket, inner, syntax::Span(9));
  tokens.push_punct('\'', syntax::Spacing::Joint, syntax::Span(10));  // nothing after it
  LifetimeSet set;
  gather_token_lifetimes(tokens, set);
  EXPECT_EQ(names(set), "'a 'b");
  // A lifetime's span is that of its apostrophe (1), not of its identifier (2).
  EXPECT_EQ(set.begin()->span(), syntax::Span(1));
}

TEST(AttrTypes, deeply_nested_macro_tokens_do_not_exhaust_the_stack) {
  syntax::TokenSequence tokens;
  tokens.push_punct('\'', syntax::Spacing::Joint);
  tokens.push_ident("deep");
  // Every pass wraps the previous sequence in one more group, leaving 'deep under 100000 levels.
  // Gathering has to avoid one call frame per level to get through this.
  for (int i = 0; i < 100000; ++i) {
    syntax::TokenSequence outer;
    outer.push_group(syntax::Delimiter::Parenthesis, std::move(tokens));
    tokens = std::move(outer);
  }
  LifetimeSet set;
  gather_token_lifetimes(tokens, set);
  EXPECT_EQ(names(set), "'deep");
  // Releasing such a tree recursively is the token layer's business; flatten it here so that
  // the test itself stays within the stack.
  while (!tokens.empty() && tokens[0].is_group()) {
    // The inner stream lives inside `tokens`, so it is moved to a local before the assignment
    // replaces its owner. One level is released per pass.
    syntax::TokenSequence next = std::move(tokens[0].stream);
    tokens = std::move(next);
  }
}

TEST(AttrTypes, field_without_lifetimes_has_nothing_to_borrow) {
  tamro::testing::SourceItem source("struct S { #[tamro(borrow)] count: u32, text: &'a str }");
  const auto& fields = source.item.struct_body()->fields.fields;
  ErrorCollector collector = ErrorCollector::start();
  // The name is passed with an empty span, yet the message runs from the field's `#` to `u32`: the
  // location comes from the field itself, attributes included, and the name only supplies the
  // text.
  const SpannedName count{"count", syntax::Span()};
  EXPECT_FALSE(lifetimes_borrowable_in_field(collector, count, fields[0]).has_value());
  auto text =
      lifetimes_borrowable_in_field(collector, SpannedName{"text", syntax::Span()}, fields[1]);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(names(*text), "'a");
  EXPECT_EQ(tamro::testing::finish_and_describe(collector, source.names),
            std::vector<std::string>{"field `count` has no lifetimes to borrow @ ##1..u32#1"});
}

TEST(AttrTypes, lifetime_set_orders_by_name_and_keeps_the_first) {
  LifetimeSet set;
  EXPECT_TRUE(
      set.insert(syntax::LifetimeName(syntax::Span(1), syntax::Identifier("b", syntax::Span(2)))));
  EXPECT_TRUE(
      set.insert(syntax::LifetimeName(syntax::Span(3), syntax::Identifier("a", syntax::Span(4)))));
  // A repeated name is refused and the entry from span 1 stays. That entry sits second in the set,
  // because 'a sorts before 'b although it was inserted later.
  EXPECT_FALSE(
      set.insert(syntax::LifetimeName(syntax::Span(5), syntax::Identifier("b", syntax::Span(6)))));
  EXPECT_EQ(names(set), "'a 'b");
  EXPECT_EQ((set.begin() + 1)->span(), syntax::Span(1));
  EXPECT_TRUE(set.contains("'a"));
  // Lookup wants the apostrophe as part of the name.
  EXPECT_FALSE(set.contains("a"));
}

}  // namespace
