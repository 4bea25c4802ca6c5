/*
 * Checks the Rust item, type and expression parser mainly by round trip: source text is lexed with
 * numbered spans, parsed, printed back and compared with the input token by token. For rejected
 * input, the tests compare the message and often the span, which is looked up from the text of the
 * token where the error belongs. Further sections cover the bound on nesting, the contents of
 * string literals, where every token shares the literal's span, and the stream and lookahead that
 * the parser is built on. Input comes from inline snippets and from a directory of Rust files
 * beside the test.
 */
#include "syntax/parser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/lexer.hpp"
#include "syntax/printer.hpp"
#include "syntax_fixture.hpp"

using namespace tamro::syntax;
using tamro::Result;
using tamro::testing::number_spans;
using tamro::testing::numbered_tokens;

namespace {

// The first difference between two sequences (kind, text, spacing, delimiter, span), or "".
std::string first_difference(const TokenSequence& want, const TokenSequence& got,
                             const std::string& where = "") {
  // Runs to the longer of the two lengths, so a missing or surplus token at the end is reported as
  // well. The two checks at the top return before either sequence is indexed past its end.
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (i >= want.size()) return at + ": extra token in output: " + to_text(got);
    if (i >= got.size()) return at + ": output ends early";
    const TokenTree& a = want[i];
    const TokenTree& b = got[i];
    // Spacing is compared for punctuation alone, where it tells `&&` from `& &`. On other tokens a
    // difference in spacing is ignored.
    if (a.kind != b.kind || a.text != b.text || a.punct != b.punct || a.delimiter != b.delimiter ||
        (a.is_punct() && a.spacing != b.spacing)) {
      TokenSequence wa, gb;
      wa.push(a);
      gb.push(b);
      return at + ": expected `" + to_text(wa) + "`, got `" + to_text(gb) + "`";
    }
    // Reached only when the tokens read the same, so a message about spans means that the text
    // survived and just the position was lost.
    if (a.span != b.span) {
      return at + ": span " + std::to_string(a.span.index()) + " printed as " +
             std::to_string(b.span.index());
    }
    if (a.is_group()) {
      // The position so far is passed down, so a difference inside a group reads like `[3][0]`:
      // the first token within the fourth token of the outer sequence.
      std::string inner = first_difference(a.stream, b.stream, at);
      if (!inner.empty()) return inner;
    }
  }
  return "";
}

// Span index of the first token (pre-order, groups included) whose text is `text`.
tamro::Optional<Span> span_of(const TokenSequence& tokens, const std::string& text) {
  for (const TokenTree& t : tokens) {
    // The printer takes a sequence, so each token is wrapped in one of its own to get the text
    // that is compared with the wanted one.
    TokenSequence one;
    one.push(t);
    if (!t.is_group() && to_text(one) == text) return t.span;
    if (t.is_group()) {
      // Indexed by the numeric value of the delimiter, so the order has to match the enum:
      // parenthesis, brace, bracket, none. A group is found by its opening character; a closing
      // one is not a token and cannot be looked up.
      static constexpr const char* open[] = {"(", "{", "[", ""};
      if (text == open[static_cast<int>(t.delimiter)]) return t.span;
      // The group itself is tried before its contents, and its contents before the tokens after
      // it. For `struct S { b:: u8 }` the text `:` therefore yields the first of the two colons.
      if (auto inner = span_of(t.stream, text)) return inner;
    }
  }
  return std::nullopt;
}

// A file that cannot be opened gives an empty string, because the stream's state is not looked at.
// In the corpus test that shows up as a parse failure, since empty input is no item.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Built from the path this source had when it was compiled, so the working directory does not
// matter as long as that path is absolute. The source tree has to be present when the test runs.
std::filesystem::path corpus_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "corpus";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Round trip over real-world item definitions

TEST(ParserCorpus, every_item_prints_back_to_its_own_tokens_and_spans) {
  // Counts the Rust files visited. Without the check on it after the loop, an empty directory
  // would let the test pass with nothing parsed.
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_dir())) {
    if (entry.path().extension() != ".rs") continue;
    ++count;
    SCOPED_TRACE(entry.path().filename().string());
    const TokenSequence tokens = numbered_tokens(read_file(entry.path()));
    Result<ParsedItem> item = parse_item(tokens);
    if (!item) {
      const ErrorMessage& m = item.error().messages()[0];
      ADD_FAILURE() << "parse failed: " << m.text << " at span " << m.start.index();
      // Goes on with the next file, so one run lists every file that does not parse. SCOPED_TRACE
      // adds the file name to each failure.
      continue;
    }
    EXPECT_EQ(first_difference(tokens, to_tokens(*item)), "");
    // A copy prints the same.
    ParsedItem copy = *item;
    EXPECT_EQ(first_difference(tokens, to_tokens(copy)), "");
    // So does the item of tokens handed over, which takes their groups instead of copying them.
    TokenSequence handed_over = tokens;
    // The parser may empty the sequence it is given here, which is why a copy is handed over and
    // `tokens` stays whole as the reference for the comparison.
    Result<ParsedItem> taken = parse_item(std::move(handed_over));
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(first_difference(tokens, to_tokens(*taken)), "");
  }
  EXPECT_GE(count, 40u);
}

// Tokens kept as written (a closure in a discriminant or an array length) include everything
// parsed inside them, attribute arguments too: handing the tokens over must not empty those.
TEST(ParserItem, handed_over_tokens_keep_attribute_groups_inside_verbatim_expressions) {
  const char* sources[] = {
      "enum E { A = (|| -> fn(#[a(b)] u8) { loop {} })() as isize }",
      "struct S { f: [u8; (|x: u8| -> fn(#[a[b]] u8) { loop {} })(1) as usize] }",
  };
  for (const char* source : sources) {
    const TokenSequence tokens = numbered_tokens(source);
    // Parses from a temporary copy, so that the moving form of the parser is used while the
    // original remains for comparing. A group emptied too early would show up as output that ends
    // early inside the closure.
    Result<ParsedItem> taken = parse_item(TokenSequence(tokens));
    ASSERT_TRUE(taken.ok()) << source << ": " << taken.error().messages()[0].text;
    EXPECT_EQ(first_difference(tokens, to_tokens(*taken)), "") << source;
  }
}

// ---------------------------------------------------------------------------------------------
// Errors of the item parser

struct ItemErrorCase {
  const char* source;
  const char* message;
  const char* at;  // text of the token the error is spanned at; "" for the call site
};

// Has no members of its own; it just gives the parameterized test below a suite name and the type
// of its rows.
class ItemErrors : public testing::TestWithParam<ItemErrorCase> {};

TEST_P(ItemErrors, report_the_expected_message_at_the_token) {
  const ItemErrorCase& c = GetParam();
  const TokenSequence tokens = numbered_tokens(c.source);
  Result<ParsedItem> item = parse_item(tokens);
  ASSERT_FALSE(item.ok()) << c.source;
  // Looks at the first message only. Any further messages the error might hold are not compared.
  const ErrorMessage& m = item.error().messages()[0];
  EXPECT_EQ(m.text, c.message) << c.source;
  // An empty `at` stands for the call site, which is where an error goes when there is no token to
  // point at, as with the empty source.
  tamro::Optional<Span> at = std::string(c.at).empty() ? Span::call_site() : span_of(tokens, c.at);
  ASSERT_TRUE(at.has_value()) << "no token `" << c.at << "` in " << c.source;
  const Span want = *at;
  EXPECT_EQ(m.start.index(), want.index()) << c.source << ": expected the span of `" << c.at << "`";
}

// When the input ends early, the error is spanned at the last token, and a group counts as one
// token: `struct S(u8)` lacks its `;` and is reported at `(`. When it ends inside a group, as in
// `struct S { a: }`, it is reported at that group, here `{`.
INSTANTIATE_TEST_SUITE_P(
    Parser, ItemErrors,
    testing::Values(
        ItemErrorCase{"fn main() {}", "expected `struct`, `enum` or `union`", "fn"},
        ItemErrorCase{"pub trait T {}", "expected `struct`, `enum` or `union`", "trait"},
        ItemErrorCase{"#[derive(X)] impl S {}", "expected `struct`, `enum` or `union`", "impl"},
        ItemErrorCase{"", "unexpected end of input, expected `struct`, `enum` or `union`", ""},
        ItemErrorCase{"#[a] pub", "unexpected end of input, expected `struct`, `enum` or `union`",
                      "pub"},
        ItemErrorCase{"union { a: u8 }", "expected `struct`, `enum` or `union`", "union"},
        ItemErrorCase{"struct S; fn f() {}", "unexpected token", "fn"},
        ItemErrorCase{"struct S {} ;", "unexpected token", ";"},
        ItemErrorCase{"enum E {} struct S;", "unexpected token", "struct"},
        ItemErrorCase{"struct S(u8)", "unexpected end of input, expected `;`", "("},
        ItemErrorCase{"struct S",
                      "unexpected end of input, expected one of: `where`, curly braces, "
                      "parentheses, `;`",
                      "S"},
        ItemErrorCase{"struct S = 1;", "expected one of: `where`, curly braces, parentheses, `;`",
                      "="},
        ItemErrorCase{"struct S<T> where T: Copy [u8];", "expected curly braces or `;`", "["},
        ItemErrorCase{"struct 1;", "expected identifier", "1"},
        ItemErrorCase{"struct match;", "expected identifier", "match"},
        // `_` is an identifier token, but never the name of an item, field or parameter.
        ItemErrorCase{"struct _ {}", "expected identifier", "_"},
        ItemErrorCase{"union _ { a: u8 }", "expected identifier", "_"},
        ItemErrorCase{"struct S { _: u8 }", "expected identifier", "_"},
        ItemErrorCase{"struct S<_>;", "expected one of: lifetime, identifier, `const`", "_"},
        ItemErrorCase{"struct S { a u8 }", "expected `:`", "u8"},
        ItemErrorCase{"struct S { a: u8 b: u8 }", "expected `,`", "b"},
        ItemErrorCase{"struct S { a: }", "unexpected end of input, expected type", "{"},
        ItemErrorCase{"struct S { b:: u8 }", "expected `:`", ":"},
        ItemErrorCase{"struct S<T { }", "expected `,` or `>`", "{"},
        ItemErrorCase{"struct S<1> {}", "expected one of: lifetime, identifier, `const`", "1"},
        ItemErrorCase{"enum E { A B }", "expected `,`", "B"},
        ItemErrorCase{"enum E { A = }", "unexpected end of input, expected expression", "{"},
        ItemErrorCase{"enum E;", "expected curly braces", ";"},
        ItemErrorCase{"union U(u8);", "expected curly braces", "("},
        ItemErrorCase{"struct S { a: *u8 }", "expected `const` or `mut`", "u8"},
        ItemErrorCase{"struct S { a: [u8; ] }", "unexpected end of input, expected expression",
                      "["},
        ItemErrorCase{"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` or `>`",
                      "{"},
        ItemErrorCase{"struct S { a: <T as Tr>, }", "expected `::`", ","},
        ItemErrorCase{"#[a b] struct S;",
                      "expected one of: `::`, `=`, parentheses, square "
                      "brackets, curly braces",
                      "b"},
        ItemErrorCase{"#[a = 1 2] struct S;", "unexpected token", "2"}));

// ---------------------------------------------------------------------------------------------
// Pieces of the tree that later stages read

TEST(ParserItem, keeps_kind_name_generics_and_fields) {
  // One item with a parameter of each kind, a default, a where clause and two fields, so that the
  // accessors used by later stages are read from a single tree. The generic parameters keep their
  // written order: `'a` is 0, `T` is 1 and `N` is 2.
  Result<ParsedItem> item = parse_item(
      numbered_tokens("pub struct Pair<'a, T: Clone = u8, const N: usize> where T: Copy { "
                      "pub a: &'a T, b: [T; N] }"));
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item->kind(), ItemKind::Struct);
  EXPECT_EQ(item->keyword.text(), "struct");
  EXPECT_EQ(item->ident.text(), "Pair");
  ASSERT_EQ(item->generics.params.size(), 3u);
  EXPECT_EQ(item->generics.params[0].as<LifetimeParam>()->lifetime.text(), "'a");
  const TypeParam* t = item->generics.params[1].as<TypeParam>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(to_text(to_tokens(t->bounds)), "Clone");
  EXPECT_EQ(to_text(to_tokens(*t->default_type)), "u8");
  EXPECT_EQ(item->generics.params[2].as<ConstParam>()->ident.text(), "N");
  ASSERT_TRUE(item->generics.where_clause.has_value());
  EXPECT_EQ(item->generics.where_clause->predicates.size(), 1u);
  const FieldList& fields = item->struct_body()->fields;
  EXPECT_EQ(fields.kind, FieldListKind::Named);
  ASSERT_EQ(fields.fields.size(), 2u);
  EXPECT_EQ(fields.fields[0].ident->text(), "a");
  // `pub a` has a visibility of its own, while `b` has none written and counts as inherited. The
  // pair makes sure that the visibility of one field does not leak into the next.
  EXPECT_FALSE(fields.fields[0].vis.is_inherited());
  EXPECT_TRUE(fields.fields[1].vis.is_inherited());
  EXPECT_TRUE(fields.fields[1].type.is<TypeArray>());
}

// Unit depends on the absence of a list and not on a count of zero: `struct S;` is Unit, while
// `struct S();` is Unnamed and `struct S {}` is Named, each with no fields. A trailing comma adds
// no field.
TEST(ParserItem, field_list_kinds_follow_the_delimiters) {
  struct Case {
    const char* source;
    FieldListKind kind;
    std::size_t count;
  };
  for (const Case& c :
       {Case{"struct S;", FieldListKind::Unit, 0}, Case{"struct S();", FieldListKind::Unnamed, 0},
        Case{"struct S(u8);", FieldListKind::Unnamed, 1},
        Case{"struct S(u8, u8,);", FieldListKind::Unnamed, 2},
        Case{"struct S {}", FieldListKind::Named, 0}}) {
    Result<ParsedItem> item = parse_item(numbered_tokens(c.source));
    ASSERT_TRUE(item.ok()) << c.source;
    EXPECT_EQ(item->struct_body()->fields.kind, c.kind) << c.source;
    EXPECT_EQ(item->struct_body()->fields.fields.size(), c.count) << c.source;
  }
  // A unit list prints to nothing, so errors on it land at the call site.
  Result<ParsedItem> unit = parse_item(numbered_tokens("struct S;"));
  EXPECT_TRUE(to_tokens(unit->struct_body()->fields).empty());
}

TEST(ParserItem, enum_variants_keep_fields_and_discriminants) {
  Result<ParsedItem> item =
      parse_item(numbered_tokens("enum E { A, B(u8), C { x: u8 }, D = 1 + 2, }"));
  ASSERT_TRUE(item.ok());
  const auto& variants = item->enum_body()->variants;
  ASSERT_EQ(variants.size(), 4u);
  EXPECT_EQ(variants[0].fields.kind, FieldListKind::Unit);
  EXPECT_EQ(variants[1].fields.kind, FieldListKind::Unnamed);
  EXPECT_EQ(variants[2].fields.kind, FieldListKind::Named);
  // The discriminant is optional, so it is checked before it is read. `1 + 2` is kept as a binary
  // expression and is not evaluated.
  ASSERT_TRUE(variants[3].discriminant);
  EXPECT_TRUE(variants[3].discriminant->expr.is<ExprBinary>());
  // The list remembers the comma after the last variant; without it, the item could not be printed
  // back to the tokens it came from.
  EXPECT_TRUE(variants.has_trailing_separator());
}

// `union` introduces an item when a name follows it, and is an ordinary identifier elsewhere. That
// is why `struct union;` parses, while `union { a: u8 }` is among the errors above.
TEST(ParserItem, union_is_a_contextual_keyword) {
  Result<ParsedItem> item = parse_item(numbered_tokens("union U { a: u8, b: f32 }"));
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item->kind(), ItemKind::Union);
  EXPECT_EQ(item->union_body()->fields.fields.size(), 2u);
  // A struct may be called `union`.
  EXPECT_TRUE(parse_item(numbered_tokens("struct union;")).ok());
}

TEST(ParserItem, attributes_keep_their_meta_form) {
  Result<ParsedItem> item = parse_item(numbered_tokens(
      "/// doc\n#[tamro(rename = \"x\")] #[non_exhaustive] #[a::b = 3] #[c[1]] struct S;"));
  ASSERT_TRUE(item.ok());
  ASSERT_EQ(item->attrs.size(), 5u);
  // A doc comment reaches the parser as a `doc = "..."` attribute. The blank after the three
  // slashes belongs to the text, so the value is ` doc` with a leading space.
  const Attribute& doc = item->attrs[0];
  ASSERT_NE(doc.name_value(), nullptr);
  EXPECT_EQ(doc.name_value()->value->as<ExprStr>()->lit.value, " doc");
  EXPECT_EQ(item->attrs[1].list()->delimiter.delimiter, Delimiter::Parenthesis);
  EXPECT_EQ(to_text(item->attrs[1].list()->tokens), "rename = \"x\"");
  // An attribute that is a bare path has neither a value nor a list, and its meta is the Absent
  // alternative. Here that is `#[non_exhaustive]`.
  EXPECT_TRUE(tamro::holds_alternative<tamro::Absent>(item->attrs[2].meta));
  EXPECT_EQ(item->attrs[3].path.segments.size(), 2u);
  EXPECT_EQ(item->attrs[4].list()->delimiter.delimiter, Delimiter::Bracket);
  EXPECT_EQ(item->attrs[0].style(), AttrStyle::Outer);
}

// The expected number is the index of the alternative: 0 is inherited, 1 is `pub` and 2 is the
// restricted form. `pub(crate)` and `pub(in crate::m)` share index 2 and differ in the path, which
// is compared as printed, with blanks around `::`.
TEST(ParserItem, visibility_forms) {
  struct Case {
    const char* field;
    std::size_t kind;  // index in Visibility::kind
    const char* path;
  };
  for (const Case& c :
       {Case{"a: u8", 0, ""}, Case{"pub a: u8", 1, ""}, Case{"pub(crate) a: u8", 2, "crate"},
        Case{"pub(self) a: u8", 2, "self"}, Case{"pub(super) a: u8", 2, "super"},
        Case{"pub(in crate::m) a: u8", 2, "crate :: m"}}) {
    Result<ParsedItem> item =
        parse_item(numbered_tokens(std::string("struct S { ") + c.field + " }"));
    ASSERT_TRUE(item.ok()) << c.field;
    const Visibility& vis = item->struct_body()->fields.fields[0].vis;
    EXPECT_EQ(vis.kind.index(), c.kind) << c.field;
    if (const auto* r = tamro::get_if<VisRestricted>(&vis.kind)) {
      EXPECT_EQ(to_text(to_tokens(*r->path)), c.path);
    }
  }
  // `pub (u8, u8)` in a tuple struct is `pub` and a tuple type.
  Result<ParsedItem> tuple = parse_item(numbered_tokens("struct P(pub (u8, u8));"));
  ASSERT_TRUE(tuple.ok());
  const SyntaxField& f = tuple->struct_body()->fields.fields[0];
  EXPECT_TRUE(tamro::holds_alternative<VisPublic>(f.vis.kind));
  EXPECT_TRUE(f.type.is<TypeTuple>());
}

// ---------------------------------------------------------------------------------------------
// Types

struct TypeCase {
  // The number is compared with kind.index(), and the constants further down give the indices
  // their names.
  const char* source;
  std::size_t kind;  // index of the alternative in SyntaxType::kind
};

class TypeForms : public testing::TestWithParam<TypeCase> {};

// Checks two separate things: the alternative chosen and the exact round trip. A type read as the
// wrong kind could still print back correctly, so neither check replaces the other.
TEST_P(TypeForms, parse_as_their_kind_and_print_back) {
  const TypeCase& c = GetParam();
  const TokenSequence tokens = numbered_tokens(c.source);
  Result<SyntaxType> ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok()) << c.source << ": " << ty.error().messages()[0].text;
  EXPECT_EQ(ty->kind.index(), c.kind) << c.source;
  EXPECT_EQ(first_difference(tokens, to_tokens(*ty)), "") << c.source;
}

// The order has to be that of the alternatives in SyntaxType::kind, since the values are compared
// with its index. An alternative added or moved there has to be added or moved here too, or the
// constants after it would be off by one.
enum : std::size_t {
  kArray,
  kBareFn,
  kGroup,
  kImplTrait,
  kInfer,
  kMacro,
  kNever,
  kParen,
  kPath,
  kPtr,
  kReference,
  kSlice,
  kTraitObject,
  kTuple,
  kVerbatim
};

// Several rows differ by very little: `(u8)` is a parenthesised type, while `(u8,)` and `()` are
// tuples. `Fn(u8) -> u8` alone is a path, and `Trait + Send` becomes a trait object even without
// `dyn`, because of the `+`.
INSTANTIATE_TEST_SUITE_P(
    Parser, TypeForms,
    testing::Values(TypeCase{"[u8; 4]", kArray}, TypeCase{"[T; N * 2]", kArray},
                    TypeCase{"fn()", kBareFn}, TypeCase{"fn(u8) -> u16", kBareFn},
                    TypeCase{"for<'a> unsafe extern \"C\" fn(a: &'a u8, ...) -> T", kBareFn},
                    TypeCase{"extern fn(_: u8)", kBareFn},
                    TypeCase{"impl Iterator<Item = u8> + Send", kImplTrait}, TypeCase{"_", kInfer},
                    TypeCase{"m!(x)", kMacro}, TypeCase{"a::m![x]", kMacro}, TypeCase{"!", kNever},
                    TypeCase{"(u8)", kParen}, TypeCase{"(dyn A + B)", kParen},
                    TypeCase{"Vec<u8>", kPath}, TypeCase{"<T as Tr>::X", kPath},
                    TypeCase{"<T>::X", kPath}, TypeCase{"::std::vec::Vec<u8>", kPath},
                    TypeCase{"Self", kPath}, TypeCase{"Fn(u8) -> u8", kPath},
                    TypeCase{"*const u8", kPtr}, TypeCase{"*mut *const u8", kPtr},
                    TypeCase{"&u8", kReference}, TypeCase{"&'a mut u8", kReference},
                    TypeCase{"&&u8", kReference}, TypeCase{"[u8]", kSlice},
                    TypeCase{"dyn A + B + 'a", kTraitObject},
                    TypeCase{"dyn for<'a> Fn(&'a u8)", kTraitObject},
                    TypeCase{"Trait + Send", kTraitObject}, TypeCase{"()", kTuple},
                    TypeCase{"(u8,)", kTuple}, TypeCase{"(u8, u16)", kTuple}));

TEST(ParserTypes, invisible_group_holds_the_inner_type) {
  TokenSequence inner = numbered_tokens("Vec<u8>");
  TokenSequence tokens;
  // A group with no delimiter leaves no trace in the text, so it cannot come from a source string
  // of plain Rust and is built by hand. Its span, 99, has to come back when the type is printed.
  tokens.push_group(Delimiter::None, inner, Span(99));
  Result<SyntaxType> ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok());
  const TypeGroup* group = ty->as<TypeGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->elem->is<TypePath>());
  EXPECT_EQ(first_difference(tokens, to_tokens(*ty)), "");
}

// What a `macro_rules!` macro hands over: `$vis`, `$meta` (in `#[$meta]`), `$bound` and `$ty`
// arrive wrapped in invisible groups.
TEST(ParserItem, invisible_groups_from_macro_fragments_parse_and_print_back) {
  // Lexes a fragment at the given span and wraps it in one group with the same span. An empty
  // source gives an empty group, which is used below for a visibility that matched nothing.
  auto group = [](Delimiter d, const char* source, std::uint32_t span) {
    LexResult lexed = lex(source, Span(span));
    TokenSequence inner = std::move(lexed).value();
    TokenSequence out;
    out.push_group(d, std::move(inner), Span(span));
    return out;
  };
  // Put together by hand, the tokens spell `#[doc = "x"] #[tamro(rename = "y")] pub(crate) struct
  // S<T: std::fmt::Debug>(Vec<T>);`. Spans rise from 1 to 18, so a piece printed with another's
  // span is noticed.
  TokenSequence tokens;
  tokens.push_punct('#', Spacing::Alone, Span(1));
  tokens.push_group(Delimiter::Bracket, group(Delimiter::None, "doc = \"x\"", 2), Span(3));
  tokens.push_punct('#', Spacing::Alone, Span(4));
  tokens.push_group(Delimiter::Bracket, group(Delimiter::None, "tamro(rename = \"y\")", 5),
                    Span(6));
  tokens.append(group(Delimiter::None, "pub(crate)", 7));
  tokens.push_ident("struct", Span(8));
  tokens.push_ident("S", Span(9));
  tokens.push_punct('<', Spacing::Alone, Span(10));
  tokens.push_ident("T", Span(11));
  tokens.push_punct(':', Spacing::Alone, Span(12));
  tokens.append(group(Delimiter::None, "std::fmt::Debug", 13));
  tokens.push_punct('>', Spacing::Alone, Span(14));
  TokenSequence fields = group(Delimiter::None, "", 15);  // an empty `$vis`
  fields.append(group(Delimiter::None, "Vec<T>", 16));
  tokens.push_group(Delimiter::Parenthesis, fields, Span(17));
  tokens.push_punct(';', Spacing::Alone, Span(18));

  Result<ParsedItem> item = parse_item(tokens);
  ASSERT_TRUE(item.ok()) << item.error().messages()[0].text;
  ASSERT_EQ(item->attrs.size(), 2u);
  EXPECT_TRUE(item->attrs[0].name_value() != nullptr);
  EXPECT_EQ(to_text(item->attrs[1].list()->tokens), "rename = \"y\"");
  EXPECT_TRUE(tamro::holds_alternative<VisRestricted>(item->vis.kind));
  const TypeParam* t = item->generics.params[0].as<TypeParam>();
  EXPECT_EQ(t->bounds[0].trait()->path.segments.size(), 3u);
  const SyntaxField& field = item->struct_body()->fields.fields[0];
  // The empty group in front of the type counts as no visibility, yet it has to be kept, because
  // the round trip below expects it in the output.
  EXPECT_TRUE(field.vis.is_inherited());
  // The group around `Vec<T>` stays in the tree as a node of its own. Code that looks for the path
  // has to step through it.
  EXPECT_TRUE(field.type.is<TypeGroup>());
  EXPECT_EQ(first_difference(tokens, to_tokens(*item)), "");
  Result<ParsedItem> taken = parse_item(TokenSequence(tokens));
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(first_difference(tokens, to_tokens(*taken)), "");
}

// Every fragment kind a `macro_rules!` macro hands over in an invisible group (`«...»`), in the
// places of an item where the language takes it: each item parses and prints back token for
// token, its groups and spans included.
TEST(ParserItem, macro_fragments_in_every_place_parse_and_print_back) {
  // The rows also cover nested groups, as in `Arr<««4»»>`, and a sign that stays outside the
  // group, as in `-«3»`, where the fragment is just part of the argument.
  const char* const items[] = {
      "struct S<«'a»>(&«'a» str);",
      "struct S<'b: «'a» + 'c, T: «'a» + X> where «'a»: 'b, T: «'a», for<«'h»> &«'h» T: X;",
      "struct S(Cow<«'a», str>, Box<dyn X + «'a»>, fn(&«'a» u8), &«'a» mut «u8»);",
      "struct S<const A: usize = «1», const B: usize = «{ 2 }», const C: i8 = -«3»>;",
      "struct S(Arr<«1»>, Arr<«{ 2 }»>, Arr<-«3»>, Arr<«N»>, Arr<««4»»>, [u8; «5»], [u8; «{ 6 "
      "}»]);",
      "struct S(It<Item = «u8»>, It<N = «7»>);",
      "struct S<T: ?«Sized» + for<'x> «a::Tr» + «Send»> where T: «a::Tr», «Vec<T>»: X;",
      "struct S(<u8 as «a::Tr»>::A, <«u8» as ::a::Tr>::A, «a::B», fn(«_»: u8, «x»: «u8») -> «u8»);",
      "struct S(pub(in «crate::m») u8, «pub» u8, «» u8);",
      "enum E { A = «1», B = «{ 2 }», C = «1 + 1» }",
      "#[«tamro(rename = «\"x\"»)»] #[doc = «\"d\"»] struct S { #[tamro(default = «\"f\"»)] a: u8 "
      "}",
  };
  for (const char* source : items) {
    const TokenSequence tokens = tamro::testing::macro_tokens(source);
    Result<ParsedItem> item = parse_item(tokens);
    ASSERT_TRUE(item.ok()) << source << ": " << item.error().messages()[0].text;
    EXPECT_EQ(first_difference(tokens, to_tokens(*item)), "") << source;
  }
}

// What the front end and the generators look at: a grouped lifetime is a lifetime (`Cow<$lt,
// ..>` borrows it), a grouped literal or block a const argument, a grouped path a type.
TEST(ParserItem, macro_fragments_take_the_kind_of_their_contents) {
  const TokenSequence tokens = tamro::testing::macro_tokens(
      "struct S<«'a»>(Cow<«'a», str>, &«'a» str, Arr<«1»>, Arr<«{ 2 }»>, Arr<«N»>);");
  Result<ParsedItem> item = parse_item(tokens);
  ASSERT_TRUE(item.ok()) << item.error().messages()[0].text;
  const LifetimeParam* param = item->generics.params[0].as<LifetimeParam>();
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->lifetime.text(), "'a");
  // The lifetime remembers the group it was wrapped in. Its text is the plain `'a`, so callers can
  // compare names without knowing about the group, while the printer can still write it.
  EXPECT_TRUE(param->lifetime.group.has_value());
  const auto& fields = item->struct_body()->fields.fields;
  // Yields the first generic argument of a field whose type is a path with angle brackets. Nothing
  // is checked on the way, so it must not be used for field 1, which is a reference.
  const auto first_arg = [&](std::size_t field) -> const GenericArgument& {
    return fields[field].type.as<TypePath>()->path.segments[0].arguments.angle_bracketed()->args[0];
  };
  EXPECT_NE(first_arg(0).as<LifetimeName>(), nullptr);
  const TypeReference* reference = fields[1].type.as<TypeReference>();
  ASSERT_NE(reference, nullptr);
  ASSERT_TRUE(reference->lifetime.has_value());
  EXPECT_TRUE(reference->elem->is<TypePath>());
  EXPECT_NE(first_arg(2).as<ConstArg>(), nullptr);
  EXPECT_NE(first_arg(3).as<ConstArg>(), nullptr);
  // A lone name such as `N` could be a type or a constant, and the syntax cannot tell which. It is
  // taken as a type, unlike the literal `1` and the block, which can only be constants.
  const SyntaxType* path_arg = first_arg(4).as<SyntaxType>();
  ASSERT_NE(path_arg, nullptr);
  EXPECT_TRUE(path_arg->is<TypeGroup>());
}

// An invisible group is read through only where it holds the whole fragment.
TEST(ParserItem, invisible_groups_with_more_than_a_fragment_are_rejected) {
  // Each group holds one valid fragment followed by something more: a second lifetime, a second
  // bound, a type after a path. Taking just the first part would silently drop the rest.
  const char* const items[] = {
      "struct S<«'a 'b»>;",
      "struct S<T: ?«Sized Send»>(T);",
      "struct S(pub(in «crate::m u8»));",
  };
  for (const char* source : items) {
    EXPECT_FALSE(parse_item(tamro::testing::macro_tokens(source)).ok()) << source;
  }
}

TEST(ParserTypes, joint_double_ampersand_is_two_references) {
  const TokenSequence tokens = numbered_tokens("&&'a mut T");
  // The lexer delivers `&&` as two tokens, the first one joint with the second. The assertion
  // makes sure that the joined form is really what gets parsed.
  ASSERT_EQ(tokens[0].spacing, Spacing::Joint);
  Result<SyntaxType> ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok());
  const TypeReference* outer = ty->as<TypeReference>();
  ASSERT_NE(outer, nullptr);
  // Everything after the second `&` belongs to the inner reference, so the outer one has neither
  // the lifetime nor `mut`.
  EXPECT_FALSE(outer->lifetime.has_value());
  const TypeReference* inner = outer->elem->as<TypeReference>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->lifetime->text(), "'a");
  EXPECT_TRUE(inner->mut_token.has_value());
  EXPECT_EQ(first_difference(tokens, to_tokens(*ty)), "");  // the joint spacing survives
}

TEST(ParserTypes, qualified_path_splits_trait_and_rest) {
  Result<SyntaxType> ty = parse_type(numbered_tokens("<Vec<T> as a::Tr<'x>>::Assoc::Deeper"));
  ASSERT_TRUE(ty.ok());
  const TypePath* path = ty->as<TypePath>();
  ASSERT_TRUE(path->qself);
  // The position counts the leading path segments that belong to the trait. In `<Vec<T> as
  // a::Tr<'x>>::Assoc::Deeper` these are `a` and `Tr`, so it is 2 of 4 segments, and index 2 is
  // the first one after the `>`, `Assoc`.
  EXPECT_EQ(path->qself->position, 2u);
  EXPECT_EQ(to_text(to_tokens(*path->qself->type)), "Vec < T >");
  EXPECT_EQ(path->path.segments.size(), 4u);
  EXPECT_EQ(path->path.segments[2].ident.text(), "Assoc");

  Result<SyntaxType> plain = parse_type(numbered_tokens("<T>::Value"));
  const TypePath* p = plain->as<TypePath>();
  // Without `as` no segment belongs to a trait, so the position is 0. The `::` after `<T>` is then
  // stored as the leading colon of the path, which holds just `Value`.
  EXPECT_EQ(p->qself->position, 0u);
  EXPECT_TRUE(p->path.leading_colon.has_value());
  EXPECT_EQ(p->path.segments.size(), 1u);
}

TEST(ParserTypes, generic_argument_forms) {
  // One argument of each form, in an order the checks below follow by index. What comes after the
  // `=` decides between two of them: `Item = u8` is an associated type, while `C = 5` is an
  // associated constant.
  Result<SyntaxType> ty = parse_type(numbered_tokens(
      "X<'a, T, 3, -1, { N }, true, Item = u8, Gat<'b> = &'b u8, C = 5, B: Clone + Send>"));
  ASSERT_TRUE(ty.ok());
  const auto& args = ty->as<TypePath>()->path.segments[0].arguments.angle_bracketed()->args;
  ASSERT_EQ(args.size(), 10u);
  EXPECT_NE(args[0].as<LifetimeName>(), nullptr);
  EXPECT_NE(args[1].as<SyntaxType>(), nullptr);
  EXPECT_NE(args[2].as<ConstArg>(), nullptr);
  EXPECT_NE(args[3].as<ConstArg>(), nullptr);
  EXPECT_NE(args[4].as<ConstArg>(), nullptr);
  EXPECT_NE(args[5].as<ConstArg>(), nullptr);
  EXPECT_EQ(args[6].as<AssocType>()->ident.text(), "Item");
  // `Gat<'b> = &'b u8` has generics of its own in front of the `=`, and these must not be lost or
  // taken for arguments of `X`.
  EXPECT_TRUE(static_cast<bool>(args[7].as<AssocType>()->generics));
  EXPECT_NE(args[8].as<AssocConst>(), nullptr);
  EXPECT_EQ(args[9].as<Constraint>()->bounds.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Expressions: where they end

struct ExprEndCase {
  // One row: a source text, the part that has to be parsed as the expression, and the part that
  // has to be left in the stream.
  const char* source;
  const char* expr;  // the parsed expression, printed
  const char* rest;  // what the stream holds after it
};

class ExprEnds : public testing::TestWithParam<ExprEndCase> {};

TEST_P(ExprEnds, at_exactly_the_right_token) {
  const ExprEndCase& c = GetParam();
  const TokenSequence tokens = numbered_tokens(c.source);
  const TokenBuffer buffer(tokens);
  ParseStream input(buffer);
  // The member function stops where the expression ends and leaves the rest alone. The free
  // function parse_expr, used further down, takes all the tokens as one expression and reports
  // leftovers as an error.
  Result<SyntaxExpr> e = input.parse_expr();
  ASSERT_TRUE(e.ok()) << c.source << ": " << e.error().messages()[0].text;
  // The expected text is lexed and printed in the same way as the result, so the blanks in the
  // table have no effect on the comparison.
  EXPECT_EQ(to_text(to_tokens(*e)), to_text(numbered_tokens(c.expr))) << c.source;
  // Remembers where the expression ended, then runs to the end of the stream to collect what was
  // left. Taking one token too many or too few would change the remaining text.
  const std::size_t start = input.position();
  while (!input.is_empty()) input.advance();
  EXPECT_EQ(to_text(input.tokens_since(start)), to_text(numbered_tokens(c.rest))) << c.source;
}

// A comma outside any group ends the expression, so `a < b, c > d` stops after `a < b` and is not
// read as generic arguments. A plain `=` and a `=>` end it too, whereas `==` is an operator: `x =
// 1` gives just `x`.
INSTANTIATE_TEST_SUITE_P(
    Parser, ExprEnds,
    testing::Values(
        ExprEndCase{"\"a\", skip", "\"a\"", ", skip"}, ExprEndCase{"\"a\"x, y", "\"a\"x", ", y"},
        ExprEndCase{"1 + 2 * 3, b", "1 + 2 * 3", ", b"},
        ExprEndCase{"a::b::<T>(x, y), z", "a::b::<T> (x, y)", ", z"},
        ExprEndCase{"x.f::<u8>(1).g[0], z", "x.f::<u8> (1).g [0]", ", z"},
        ExprEndCase{"a as u8 + 1, z", "a as u8 + 1", ", z"},
        ExprEndCase{"-x as i64 >> 2, z", "- x as i64 >> 2", ", z"},
        ExprEndCase{"a < b, c > d", "a < b", ", c > d"}, ExprEndCase{"[1, 2], z", "[1, 2]", ", z"},
        ExprEndCase{"[0; 4], z", "[0; 4]", ", z"}, ExprEndCase{"(1, 2), z", "(1, 2)", ", z"},
        ExprEndCase{"{ a, b }, z", "{a, b}", ", z"}, ExprEndCase{"m!(a, b), z", "m! (a, b)", ", z"},
        ExprEndCase{"<T as Tr>::f(), z", "< T as Tr >::f ()", ", z"},
        ExprEndCase{"0..10, z", "0 .. 10", ", z"}, ExprEndCase{"a.., z", "a ..", ", z"},
        ExprEndCase{"..=5, z", "..= 5", ", z"}, ExprEndCase{"&mut x, z", "& mut x", ", z"},
        ExprEndCase{"&&x, z", "&& x", ", z"},
        ExprEndCase{"a && b || !c, z", "a && b || ! c", ", z"},
        ExprEndCase{"a == b, z", "a == b", ", z"}, ExprEndCase{"x = 1", "x", "= 1"},
        ExprEndCase{"a => b", "a", "=> b"},
        ExprEndCase{"S { a: 1, b }.a, z", "S {a : 1, b}.a", ", z"},
        ExprEndCase{"f()?, z", "f () ?", ", z"}, ExprEndCase{"t.0.1, z", "t.0.1", ", z"},
        ExprEndCase{"if a { 1 } else if b { 2 } else { 3 }, z", "if a {1} else if b {2} else {3}",
                    ", z"},
        ExprEndCase{"match x { _ => 1 }, z", "match x {_ => 1}", ", z"},
        ExprEndCase{"|a, b| a + b, z", "| a, b | a + b", ", z"},
        ExprEndCase{"unsafe { f() }, z", "unsafe {f ()}", ", z"},
        ExprEndCase{"true, false", "true", ", false"}));

namespace {

// A binary chain as `(a op b op c)`, its operands likewise; anything else as its tokens' text.
std::string chain_shape(const SyntaxExpr& e) {
  const ExprBinary* chain = e.as<ExprBinary>();
  if (chain == nullptr) return to_text(to_tokens(e));
  std::string out = "(";
  for (std::size_t i = 0; i < chain->operands.size(); ++i) {
    // There is one separator fewer than there are operands, and separator i - 1 stands between
    // operands i - 1 and i.
    if (i > 0) out += " " + chain->operands.separators[i - 1].text() + " ";
    out += chain_shape(chain->operands[i]);
  }
  return out + ")";
}

}  // namespace

// Operators of equal precedence share one node. `1 + 2 * 3 - 4` is a chain of the three operands
// `1`, `(2 * 3)` and `4` joined by `+` and `-`, and not a tree nested to the left.
TEST(ParserExpr, binary_operators_bind_by_precedence_in_flat_chains) {
  struct Case {
    const char* source;
    const char* shape;
  };
  // In the row with `(a + b) * c` the inner parentheses come from the source and are printed as
  // part of the operand. In the other rows the parentheses in the shape mark a chain.
  for (const Case& c : {
           Case{"1 + 2 * 3 - 4", "(1 + (2 * 3) - 4)"},
           Case{"a - b + c - d", "(a - b + c - d)"},
           Case{"a * b * c + d", "((a * b * c) + d)"},
           Case{"a * b + c * d - e", "((a * b) + (c * d) - e)"},
           Case{"a == b < c", "(a == b < c)"},
           Case{"a as u8 + b as u16 * c", "(a as u8 + (b as u16 * c))"},
           Case{"a || b && c == d | e ^ f & g << h + i * j",
                "(a || (b && (c == (d | (e ^ (f & (g << (h + (i * j)))))))))"},
           Case{"a * b || c", "((a * b) || c)"},
           Case{"(a + b) * c", "((a + b) * c)"},
       }) {
    Result<SyntaxExpr> e = parse_expr(numbered_tokens(c.source));
    ASSERT_TRUE(e.ok()) << c.source << ": " << e.error().messages()[0].text;
    EXPECT_EQ(chain_shape(*e), c.shape) << c.source;
    EXPECT_EQ(to_text(to_tokens(*e)), to_text(numbered_tokens(c.source))) << c.source;
  }
}

// An empty source and a missing operand give the same message. `a b` is a complete expression with
// a token left over, and `x.f::<u8>` has generic arguments that only a method call can have, so
// parentheses are required.
TEST(ParserExpr, errors_name_what_was_expected) {
  struct Case {
    const char* source;
    const char* message;
  };
  for (const Case& c : {Case{"", "unexpected end of input, expected expression"},
                        Case{", a", "expected expression"},
                        Case{"1 +", "unexpected end of input, expected expression"},
                        Case{"a b", "unexpected token"},
                        Case{"x.f::<u8>", "unexpected end of input, expected parentheses"}}) {
    Result<SyntaxExpr> e = parse_expr(numbered_tokens(c.source));
    ASSERT_FALSE(e.ok()) << c.source;
    EXPECT_EQ(e.error().messages()[0].text, c.message) << c.source;
  }
}

// ---------------------------------------------------------------------------------------------
// Depth (robustness_test.cpp derives at the bound and one level past it)

namespace {

// Compares the start of the message, so whatever follows the limit may differ. The number comes
// from max_nesting_depth, and a change of the bound needs no change here.
bool too_deep(const CompileError& error) {
  return error.messages()[0].text.starts_with("nesting too deep: the derive's limit is " +
                                              std::to_string(max_nesting_depth) + " levels");
}

}  // namespace

TEST(ParserDepth, deeply_nested_references_are_an_error_at_the_first_level_too_deep) {
  TokenSequence tokens;
  // The ampersand at index i has span 1 + i, so a span tells how deep the parser had got. The
  // type's own span, 200000, lies beyond all of them.
  for (int i = 0; i < 100000; ++i) tokens.push_punct('&', Spacing::Alone, Span(1 + i));
  tokens.push_ident("u8", Span(200000));
  Result<SyntaxType> ty = parse_type(tokens);
  ASSERT_FALSE(ty.ok());
  EXPECT_TRUE(too_deep(ty.error())) << ty.error().messages()[0].text;
  // The first max_nesting_depth ampersands take spans 1 to max_nesting_depth, so the error belongs
  // to the very next one. An error reported earlier or later would mean that the bound is off.
  EXPECT_EQ(ty.error().messages()[0].start, Span(1 + max_nesting_depth));
}

TEST(ParserDepth, deeply_nested_groups_are_an_error_not_a_crash) {
  for (Delimiter d : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::None}) {
    TokenSequence tokens;
    tokens.push_ident("u8");
    // Wraps from the inside out: the first group made is the innermost, with span 5000, and the
    // last is the outermost, with span 1. Moving the tokens at each step avoids copying all the
    // levels built so far.
    for (int i = 0; i < 5000; ++i) {
      TokenSequence outer;
      outer.push_group(d, std::move(tokens), Span(5000 - i));
      tokens = std::move(outer);
    }
    Result<SyntaxType> ty = parse_type(tokens);
    ASSERT_FALSE(ty.ok());
    EXPECT_TRUE(too_deep(ty.error())) << ty.error().messages()[0].text;
    // The same tokens go through the expression parser as well, since a group opens a new level
    // there too and has to be counted by that route.
    Result<SyntaxExpr> e = parse_expr(tokens);
    ASSERT_FALSE(e.ok());
    EXPECT_TRUE(too_deep(e.error())) << e.error().messages()[0].text;
  }
}

TEST(ParserDepth, deep_expressions_and_generic_arguments_are_errors) {
  // A thousand minus signs in front of a 1. Each sign is a unary operator applied to the rest, so
  // this nests without using any group.
  std::string unary(1000, '-');
  unary += "1";
  Result<SyntaxExpr> e = parse_expr(numbered_tokens(unary));
  ASSERT_FALSE(e.ok());
  EXPECT_TRUE(too_deep(e.error())) << e.error().messages()[0].text;
  std::string generics;
  // Builds `A<A<...u8...>>`, with as many closing brackets as opening ones, so that the depth is
  // the only thing wrong with the type.
  for (int i = 0; i < 1000; ++i) generics += "A<";
  generics += "u8";
  for (int i = 0; i < 1000; ++i) generics += ">";
  Result<SyntaxType> ty = parse_type(numbered_tokens(generics));
  ASSERT_FALSE(ty.ok());
  EXPECT_TRUE(too_deep(ty.error())) << ty.error().messages()[0].text;
}

// Lists and chains of binary operators are written flat and parsed flat: however long, they are
// no level of nesting, and they print back as written.
TEST(ParserDepth, long_lists_and_operator_chains_parse_whatever_their_length) {
  struct Flat {
    const char* open;
    const char* item;
    const char* separator;
    const char* close;
  };
  // The row `1 * 2 - 1 * 2 - ...` has many short products inside one long chain. Its depth stays
  // at two chains whatever its length, so the bound must not count operands.
  for (Flat c : {Flat{"", "1", " + ", ""}, Flat{"", "a", " || ", ""}, Flat{"", "x", " << ", ""},
                 Flat{"", "1 * 2", " - ", ""}, Flat{"[", "0", ", ", "]"}, Flat{"(", "0", ", ", ")"},
                 Flat{"f(", "0", ", ", ")"}}) {
    std::string source = c.open;
    // The separator goes in front of each item except the first, so 20000 items have 19999
    // separators and no operator is left without an operand.
    for (int i = 0; i < 20000; ++i) source += std::string(i > 0 ? c.separator : "") + c.item;
    source += c.close;
    Result<SyntaxExpr> e = parse_expr(numbered_tokens(source));
    ASSERT_TRUE(e.ok()) << c.separator << ": " << e.error().messages()[0].text;
    EXPECT_EQ(to_text(to_tokens(*e)), to_text(numbered_tokens(source))) << c.separator;
    // Copying is tried as well, since a copy that recursed once per operand could use up the stack
    // even though the parse did not.
    const SyntaxExpr copy = *e;
    EXPECT_EQ(to_text(to_tokens(copy)), to_text(numbered_tokens(source))) << c.separator;
  }
  // This text ends in a comma, unlike the lists above, and the trailing comma must not count as an
  // element: the expected size is 20000, not 20001.
  std::string tuple = "(";
  for (int i = 0; i < 20000; ++i) tuple += "u8, ";
  tuple += ")";
  Result<SyntaxType> ty = parse_type(numbered_tokens(tuple));
  ASSERT_TRUE(ty.ok()) << ty.error().messages()[0].text;
  EXPECT_EQ(ty->as<TypeTuple>()->elems.size(), 20000u);
}

// Postfix operators and casts do wrap the expression so far once more each, so the tree is as
// deep as the chain is long: copying, printing and destroying it recurse. A long chain is an
// error, while a short one parses.
TEST(ParserDepth, long_postfix_and_cast_chains_are_errors_and_short_ones_parse) {
  // One row: a starting expression and the text repeated after it. `x` with `.0` gives `x.0.0.0`
  // and so on, each link applied to everything before it.
  struct Chain {
    const char* head;
    const char* link;
  };
  for (Chain c : {Chain{"1", " as usize"}, Chain{"x", ".0"}, Chain{"x", "[0]"}, Chain{"f", "(0)"},
                  Chain{"x", "?"}, Chain{"x", ".f()"}}) {
    std::string long_chain = c.head;
    for (int i = 0; i < 20000; ++i) long_chain += c.link;
    Result<SyntaxExpr> deep = parse_expr(numbered_tokens(long_chain));
    ASSERT_FALSE(deep.ok()) << c.link;
    EXPECT_TRUE(too_deep(deep.error())) << c.link << ": " << deep.error().messages()[0].text;
    std::string short_chain = c.head;
    // Forty links have to fit within the bound for each kind of link, so the limit cannot be
    // lowered freely without rejecting chains of this length.
    for (int i = 0; i < 40; ++i) short_chain += c.link;
    Result<SyntaxExpr> fine = parse_expr(numbered_tokens(short_chain));
    ASSERT_TRUE(fine.ok()) << c.link << ": " << fine.error().messages()[0].text;
    EXPECT_EQ(to_text(to_tokens(*fine)), to_text(numbered_tokens(short_chain))) << c.link;
  }
}

// ---------------------------------------------------------------------------------------------
// String contents

TEST(ParserStringContents, every_token_carries_the_literal_span) {
  // Text inside a literal has no positions of its own, so the span of the literal is given to
  // everything parsed from it, and an error about it points at the string in the attribute.
  StringLiteral lit = StringLiteral::make("Vec<&'a str>", Span(42));
  Result<SyntaxType> ty = parse_string_contents<SyntaxType>(lit);
  ASSERT_TRUE(ty.ok());
  std::vector<Span> spans;
  // A lambda cannot name itself, so the recursion goes through a std::function captured by
  // reference. It visits a group and then its contents, so nested tokens are checked too.
  std::function<void(const TokenSequence&)> collect = [&](const TokenSequence& ts) {
    for (const TokenTree& t : ts) {
      spans.push_back(t.span);
      if (t.is_group()) collect(t.stream);
    }
  };
  collect(to_tokens(*ty));
  // Without this, an empty output would pass, as the loop after it would have nothing to compare.
  ASSERT_FALSE(spans.empty());
  for (Span s : spans) EXPECT_EQ(s, Span(42));
}

TEST(ParserStringContents, node_kinds_parse_or_fail_as_a_whole) {
  auto lit = [](const char* text) { return StringLiteral::make(text, Span(7)); };
  EXPECT_TRUE(parse_string_contents<SyntaxPath>(lit("other::Wrapper<u8>")).ok());
  EXPECT_TRUE(parse_string_contents<ExpressionPath>(lit("Vec::<u8>::new")).ok());
  EXPECT_TRUE(parse_string_contents<ExpressionPath>(lit("<T as Default>::default")).ok());
  EXPECT_EQ(parse_string_contents<LifetimeName>(lit("'de"))->text(), "'de");
  EXPECT_FALSE(parse_string_contents<SyntaxType>(lit("Vec<")).ok());
  // The whole string has to be one node: `u8` parses by itself, and the second `u8` left behind it
  // makes the result an error.
  EXPECT_FALSE(parse_string_contents<SyntaxType>(lit("u8 u8")).ok());
  EXPECT_FALSE(parse_string_contents<SyntaxPath>(lit("")).ok());
  // Text that cannot even be split into tokens is returned as an error in the same way, so callers
  // have one failure path to handle.
  EXPECT_FALSE(parse_string_contents<SyntaxType>(lit("\"unterminated")).ok());

  // An empty string is a valid list of no predicates, while it is an error for a path, as shown
  // above. The list may also end in a comma, which adds no predicate.
  Result<BoundPredicateList> empty = parse_string_contents<BoundPredicateList>(lit(""));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  Result<BoundPredicateList> two =
      parse_string_contents<BoundPredicateList>(lit("T: Serialize, for<'a> &'a U: Into<V>,"));
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->size(), 2u);
  Result<BoundPredicateList> bad = parse_string_contents<BoundPredicateList>(lit("T Clone"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().messages()[0].text, "expected `:`");
  EXPECT_EQ(bad.error().messages()[0].start, Span(7));
  // `T:` with nothing after the colon is a complete predicate, so the error is about `U`, which
  // has no colon before the text ends.
  Result<BoundPredicateList> cut = parse_string_contents<BoundPredicateList>(lit("T:, U"));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().messages()[0].text, "unexpected end of input, expected `:`");
}

// rustc never parsed a string's contents, so what the language rejects there is rejected here:
// `_` and the keywords of the current editions as path segments and lifetime names, `_` as a
// type in what goes into a signature, trait objects without `dyn` or without a trait, tokens
// kept unparsed (blocks, precise captures), and what rustc reads otherwise where the derive
// writes it (a trailing `+`, `<T>::Name` starting a predicate). The keywords that are path
// segments, raw identifiers and whatever rustc takes there still parse.
TEST(ParserStringContents, what_the_language_rejects_is_rejected) {
  // Selects the node type that the text is parsed as. The same text can be fine for one and wrong
  // for another: `Vec::<_>::new` parses as an expression path, while `Vec<_>` is rejected as a
  // type.
  enum Kind { kType, kPath, kExprPath, kPredicates };
  struct Case {
    Kind kind;
    const char* text;
    bool parses;
  };
  // Rejected and accepted texts stand close together to show where the line runs. `dyn` fails and
  // `r#dyn` parses; `dyn 'a` fails for want of a trait, and `dyn 'a + ?Sized + Send` has one;
  // `<T>::X: Copy` fails, and `<T as Tr>::X: Copy` parses.
  for (Case c : {Case{kExprPath, "_", false},
                 Case{kExprPath, "dyn", false},
                 Case{kExprPath, "m::dyn", false},
                 Case{kExprPath, "m::_", false},
                 Case{kExprPath, "f::<'async>", false},
                 Case{kExprPath, "f::<{ -> }>", false},
                 Case{kExprPath, "f::<{ if x { 1 } else { 2 } }>", false},
                 Case{kExprPath, "f::<{ S { a: 1 } }>", false},
                 Case{kExprPath, "f::<{ g(); N }, { 1 + 2 }>", true},
                 Case{kExprPath, "<_>::f", true},
                 Case{kExprPath, "Vec::<_>::new", true},
                 Case{kExprPath, "r#dyn::r#try", true},
                 Case{kExprPath, "self::super::f", true},
                 Case{kExprPath, "Self::f", true},
                 Case{kPath, "a::_::b", false},
                 Case{kPath, "dyn", false},
                 Case{kPath, "m::R<_>", false},
                 Case{kPath, "crate::m", true},
                 Case{kPath, "r#dyn", true},
                 Case{kPredicates, "T: _", false},
                 Case{kPredicates, "T: dyn", false},
                 Case{kPredicates, "dyn 'a: Copy", false},
                 Case{kPredicates, "_: Copy", false},
                 Case{kPredicates, "'async: 'a", false},
                 Case{kPredicates, "<T>::X: Copy", false},
                 Case{kPredicates, "T: Copy, <'a>::X: Copy", false},
                 Case{kPredicates, "T: use<(U)>", false},
                 Case{kPredicates, "T: use<'a, Self, U>", true},
                 Case{kPredicates, "<T as Tr>::X: Copy, <Vec<T>>::X: Copy", true},
                 Case{kPredicates, "T: 'a + ?Sized, 'a: 'b", true},
                 Case{kType, "'a", false},
                 Case{kType, "'a ", false},
                 Case{kType, "'static + 'a", false},
                 Case{kType, "'a + Send", false},
                 Case{kType, "Tr + Send", false},
                 Case{kType, "for<'a> Fn(&'a u8)", false},
                 Case{kType, "dyn 'a", false},
                 Case{kType, "dyn ?Sized", false},
                 Case{kType, "dyn Tr +", false},
                 Case{kType, "impl 'a", false},
                 Case{kType, "&'a 'b", false},
                 Case{kType, "&'self u8", false},
                 Case{kType, "Box<dyn>", false},
                 Case{kType, "_::X", false},
                 Case{kType, "Vec<_>", false},
                 Case{kType, "[u8; { 1 }]", true},
                 Case{kType, "&'static Tr<'_>", true},
                 Case{kType, "dyn 'a + ?Sized + Send", true},
                 Case{kType, "dyn for<'a> Fn(&'a u8)", true},
                 Case{kType, "impl ?Sized + Copy", true},
                 Case{kType, "<Self as Tr>::X", true}}) {
    const StringLiteral lit = StringLiteral::make(c.text, Span(5));
    bool parsed = false;
    // The node type is a template argument and has to be known at compile time, so the value from
    // the table is mapped to it here. A new kind needs a case of its own, or its rows would count
    // as not parsed.
    switch (c.kind) {
      case kType: parsed = parse_string_contents<SyntaxType>(lit).ok(); break;
      case kPath: parsed = parse_string_contents<SyntaxPath>(lit).ok(); break;
      case kExprPath: parsed = parse_string_contents<ExpressionPath>(lit).ok(); break;
      case kPredicates: parsed = parse_string_contents<BoundPredicateList>(lit).ok(); break;
    }
    EXPECT_EQ(parsed, c.parses) << c.text;
  }
}

// An item's tokens passed rustc's parser, in whatever edition the crate has: `dyn` as a 2015
// name, bare trait objects, trait objects of lifetimes alone and `_` (which rustc reports itself)
// are taken as written.
TEST(ParserStringContents, an_items_own_tokens_are_read_as_written) {
  for (const char* text : {"dyn::Item", "Box<dyn 'a>", "&'a ('b + 'c)", "Box<Tr + Send +>",
                           "Vec<_>", "[u8; { if A { 1 } else { 2 } }]"}) {
    Result<SyntaxType> ty = parse_type(numbered_tokens(text));
    ASSERT_TRUE(ty.ok()) << text << ": " << ty.error().messages()[0].text;
  }
  // There is a limit to this: `_` as a segment in the middle of a path is rejected even in an
  // item's own tokens, while `Vec<_>` above is accepted.
  EXPECT_FALSE(parse_type(numbered_tokens("a::_::B")).ok());
}

TEST(ParserStringContents, own_grammar_readers_get_a_stream) {
  StringLiteral lit = StringLiteral::make("'a + 'b", Span(3));
  std::vector<std::string> seen;
  // The caller's function reads the stream itself and its result is handed back. For `'a + 'b` it
  // takes `'a`, then the `+`, then `'b`, finds the stream empty and returns 2.
  Result<int> result = parse_string_contents_with(lit, [&](ParseStream& in) -> Result<int> {
    while (!in.is_empty()) {
      Result<LifetimeName> l = in.parse_lifetime();
      // An error converts to the function's own result type, so it can be returned as it is
      // although the lifetime and the count have different types.
      if (!l) return l.error();
      seen.push_back(l->text());
      if (in.is_empty()) break;
      Result<Punct> plus = in.parse_punct("+");
      if (!plus) return plus.error();
    }
    return static_cast<int>(seen.size());
  });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"'a", "'b"}));
}

TEST(ParserStringLiteral, decodes_tokens_with_suffix) {
  // Holds four tokens: a string with an escaped quote, a raw string, a string with the suffix
  // `suf`, and a number. The number shows that a literal of another kind gives no value and not an
  // empty string.
  TokenSequence tokens = numbered_tokens(R"("a\"b" r#"x"# "t"suf 5)");
  auto plain = string_literal_from_token(tokens[0]);
  ASSERT_TRUE(plain.has_value());
  // The value is the decoded text with a bare quote in it, while token_text keeps the literal as
  // written, with its quotes and the backslash.
  EXPECT_EQ(plain->value, "a\"b");
  EXPECT_EQ(plain->token_text, R"("a\"b")");
  EXPECT_EQ(string_literal_from_token(tokens[1])->value, "x");
  EXPECT_EQ(string_literal_from_token(tokens[2])->suffix, "suf");
  EXPECT_FALSE(string_literal_from_token(tokens[3]).has_value());
}

// ---------------------------------------------------------------------------------------------
// The stream and its lookahead

TEST(ParseStreamPunct, matches_whole_operators_only) {
  const TokenSequence tokens = numbered_tokens("== => :: = ->");
  const TokenBuffer buffer(tokens);
  ParseStream in(buffer);
  // Operators arrive one character at a time, so `==` begins with a `=` token. Were that accepted
  // as `=`, a comparison could be taken for an assignment or a default.
  EXPECT_FALSE(in.peek_punct("="));
  EXPECT_TRUE(in.peek_punct("=="));
  // Skips two tokens, one for each character of the operator just tested. Advancing by one would
  // leave the stream in the middle of it.
  in.advance(2);
  EXPECT_FALSE(in.peek_punct("="));
  EXPECT_TRUE(in.peek_punct("=>"));
  in.advance(2);
  EXPECT_FALSE(in.peek_punct(":"));
  EXPECT_TRUE(in.peek_punct("::"));
  in.advance(2);
  // This `=` is followed by a blank, so it is not joined to the `->` after it and counts as an
  // operator of its own.
  EXPECT_TRUE(in.peek_punct("="));
  in.advance();
  EXPECT_TRUE(in.peek_punct("->"));
}

TEST(ParseStreamLookahead, lists_every_alternative) {
  const TokenSequence tokens = numbered_tokens("x");
  struct Case {
    std::vector<const char*> ops;
    const char* message;
  };
  // The wording depends on how many alternatives were tried: one stands alone, two are joined by
  // `or`, and three follow `one of:`. They are listed in the order they were asked for.
  for (const Case& c : {Case{{"="}, "expected `=`"}, Case{{"=", ","}, "expected `=` or `,`"},
                        Case{{"=", ",", ";"}, "expected one of: `=`, `,`, `;`"}}) {
    const TokenBuffer buffer(tokens);
    ParseStream in(buffer);
    Lookahead lookahead(in);
    // A failed peek is what adds an alternative to the message, so each one has to be asked for
    // before error() is read.
    for (const char* op : c.ops) EXPECT_FALSE(lookahead.peek_punct(op));
    EXPECT_EQ(lookahead.error().messages()[0].text, c.message);
    EXPECT_EQ(lookahead.error().messages()[0].start, tokens[0].span);
  }
}

TEST(ParseStreamLookahead, pair_form_message_and_its_end_of_input_form) {
  const TokenSequence tokens = numbered_tokens("rename x");
  const TokenBuffer buffer(tokens);
  ParseStream in(buffer);
  // Steps over `rename`, so the lookahead stands at `x`, where an attribute would need a value or
  // a list.
  in.advance();
  Lookahead at_token(in);
  EXPECT_FALSE(at_token.peek_punct("="));
  EXPECT_FALSE(at_token.peek_group(Delimiter::Parenthesis));
  EXPECT_EQ(at_token.error().messages()[0].text, "expected `=` or parentheses");
  EXPECT_EQ(at_token.error().messages()[0].start, tokens[1].span);

  in.advance();
  // A new lookahead is made after advancing, since the first one belongs to the earlier position
  // and already holds its own alternatives.
  Lookahead at_end(in);
  EXPECT_FALSE(at_end.peek_punct("="));
  EXPECT_FALSE(at_end.peek_group(Delimiter::Parenthesis));
  EXPECT_EQ(at_end.error().messages()[0].text,
            "unexpected end of input, expected `=` or parentheses");
  EXPECT_EQ(at_end.error().messages()[0].start, tokens[1].span);  // the last token
}

TEST(ParseStreamGroups, end_of_a_group_is_reported_at_the_group) {
  const TokenSequence tokens = numbered_tokens("(a) b");
  const TokenBuffer buffer(tokens);
  ParseStream in(buffer);
  auto group = in.parse_group(Delimiter::Parenthesis);
  ASSERT_TRUE(group.ok());
  // The group comes back as a pair whose second part is a stream over its contents. That stream is
  // separate from the outer one, which already stands behind the group.
  ParseStream& inner = group->second;
  inner.advance();
  CompileError e = inner.expected("`=`");
  EXPECT_EQ(e.messages()[0].text, "unexpected end of input, expected `=`");
  // The contents have run out after `a`, and the error is placed at the group and not at `a`, the
  // last token read. At the end of the whole input, by contrast, the last token is used.
  EXPECT_EQ(e.messages()[0].start, tokens[0].span);
  // Reading the inner stream to its end has not moved the outer one, so parsing can go on with
  // `b`.
  EXPECT_TRUE(in.peek_ident("b"));
}
