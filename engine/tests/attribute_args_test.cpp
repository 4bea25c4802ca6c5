/*
 * Checks the walk over an attribute's parenthesised arguments, which hands each item to a callback
 * and returns the first error, if there is one. Fixture turns attribute text into a parsed item
 * with numbered spans, and Recorder is a callback that reads each item's value and notes what it
 * saw. The tables compare visited items, message text and error position. A callback has to read
 * its item's value itself, because the walk expects a comma or the end of the list right after it
 * returns.
 */
#include "syntax/attribute_args.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"
#include "syntax_fixture.hpp"

using namespace tamro::syntax;
using tamro::Result;
using tamro::testing::number_spans;
using tamro::testing::numbered_tokens;

namespace {

// The attributes of `ATTRS struct S;`, every token with its own span (numbered from 1 in
// source order, groups included).
struct Fixture {
  TokenSequence tokens;
  ParsedItem item;

  // Uses EXPECT checks because the ASSERT macros return from the enclosing function, which a
  // constructor does not allow.
  explicit Fixture(const std::string& attrs) {
    LexResult lexed = lex(attrs + " struct S;");
    EXPECT_TRUE(lexed.ok()) << attrs;
    tokens = std::move(lexed).value();
    std::uint32_t next = 1;
    // Numbers the tokens before parsing, so that the attributes in the parsed item carry these
    // spans into the error messages.
    number_spans(tokens, next);
    Result<ParsedItem> parsed = parse_item(tokens);
    EXPECT_TRUE(parsed.ok()) << attrs;
    if (parsed) item = std::move(*parsed);
  }
  const Attribute& attr() const { return item.attrs.at(0); }
};

// The printed tokens are separated by spaces, so the path `a::b` is recorded as "a :: b".
std::string path_text(const SyntaxPath& path) { return to_text(to_tokens(path)); }

// Reads `= expr` or a nested list after each item; records what it saw.
struct Recorder {
  // One entry per item that was read completely, in source order. An item whose value fails to
  // parse leaves no entry.
  std::vector<std::string> seen;

  // The walk's callback: the walk refers to the recorder itself.
  tamro::Optional<CompileError> operator()(NestedAttribute& item) {
    std::string entry = path_text(item.path);
    if (item.input.peek_punct("=")) {
      // Steps over the `=` that was only peeked at, so that the expression starts at the next
      // token.
      item.input.advance();
      Result<SyntaxExpr> value = item.input.parse_expr();
      // Returns before the entry is stored: `rename = , skip` ends the walk with nothing seen.
      if (!value) return value.error();
      entry += " = " + to_text(to_tokens(*value));
    } else if (item.input.peek_group(Delimiter::Parenthesis)) {
      // A separate recorder gathers the inner items, which are then joined into one outer entry:
      // `rename(serialize = "a", deserialize = "b")` becomes `rename(serialize = "a"; deserialize
      // = "b")`.
      Recorder nested;
      if (auto error = walk_nested_args(item.input, nested)) return error;
      entry += "(";
      for (std::size_t i = 0; i < nested.seen.size(); ++i) {
        entry += (i > 0 ? "; " : "") + nested.seen[i];
      }
      entry += ")";
    }
    // An item with neither `=` nor a parenthesised list is stored as its path alone. Any tokens
    // after it stay unread, so for `skip other` the entry is "skip" and the walk then fails on
    // `other`.
    seen.push_back(entry);
    return std::nullopt;
  }
};

}  // namespace

struct FormCase {
  const char* attrs;
  const char* message;
  // The error range runs from first to last token. For a bare path that is the whole path: in
  // `#[a::b]`, `a` is 3, the two colons are 4 and 5, and `b` is 6, giving 3 to 6. When something
  // else follows the path, the range is that one token or group, which is 4 after `tamro`.
  Span start;
  Span end;
};

class AttributeForms : public testing::TestWithParam<FormCase> {};

TEST_P(AttributeForms, other_than_a_parenthesised_list_fail_with_the_exact_message) {
  const FormCase& c = GetParam();
  Fixture f(c.attrs);
  Recorder recorder;
  tamro::Optional<CompileError> error = walk_attribute_args(f.attr(), recorder);
  ASSERT_TRUE(error.has_value()) << c.attrs;
  const ErrorMessage& m = error->messages()[0];
  EXPECT_EQ(m.text, c.message);
  EXPECT_EQ(m.start, c.start) << c.attrs;
  EXPECT_EQ(m.end, c.end) << c.attrs;
  // The form is rejected before any item is handed out, so the callback must not have run.
  EXPECT_TRUE(recorder.seen.empty());
}

// Spans: `#` is 1, the bracket group 2, the path starts at 3.
INSTANTIATE_TEST_SUITE_P(
    WalkAttributeArgs, AttributeForms,
    testing::Values(
        FormCase{"#[tamro]", "expected attribute arguments in parentheses: #[tamro(...)]", Span(3),
                 Span(3)},
        FormCase{"#[a::b]", "expected attribute arguments in parentheses: #[a::b(...)]", Span(3),
                 Span(6)},
        FormCase{"#[::a]", "expected attribute arguments in parentheses: #[::a(...)]", Span(3),
                 Span(5)},
        FormCase{"#[tamro = \"x\"]", "expected parentheses: #[tamro(...)]", Span(4), Span(4)},
        FormCase{"#[tamro[rename = \"x\"]]", "expected parentheses: #[tamro(...)]", Span(4),
                 Span(4)},
        FormCase{"#[tamro{rename}]", "expected parentheses: #[tamro(...)]", Span(4), Span(4)}));

TEST(WalkAttributeArgs, inner_style_is_written_with_a_bang) {
  Result<TokenBuffer, LexError> lexed = lex_buffer("#![tamro]");
  ASSERT_TRUE(lexed.ok());
  // Parses the attribute on its own instead of through Fixture. Its spans are not numbered here,
  // so only the style and the message text are checked.
  ParseStream input(*lexed);
  Result<Attribute> attr = input.parse_attribute();
  ASSERT_TRUE(attr.ok());
  EXPECT_EQ(attr->style(), AttrStyle::Inner);
  tamro::Optional<CompileError> error = walk_attribute_args(*attr, Recorder());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->messages()[0].text,
            "expected attribute arguments in parentheses: #![tamro(...)]");
}

struct WalkCase {
  const char* attrs;
  // Items expected even when the walk fails: those completed before the error.
  std::vector<std::string> seen;
  const char* error;  // "" when the walk succeeds
};

class AttributeWalks : public testing::TestWithParam<WalkCase> {};

TEST_P(AttributeWalks, visit_items_in_order_and_stop_at_the_first_error) {
  const WalkCase& c = GetParam();
  Fixture f(c.attrs);
  Recorder recorder;
  tamro::Optional<CompileError> error = walk_attribute_args(f.attr(), recorder);
  // Success is folded into the empty string, so one comparison covers both outcomes.
  EXPECT_EQ(error ? error->messages()[0].text : "", c.error) << c.attrs;
  EXPECT_EQ(recorder.seen, c.seen) << c.attrs;
}

// Commas inside strings or nested lists do not split items, and keywords such as `crate` and
// `type` are accepted as names. One trailing comma is fine, but in `a,, b` the second comma stands
// where the next path should begin, hence "expected identifier".
INSTANTIATE_TEST_SUITE_P(
    WalkAttributeArgs, AttributeWalks,
    testing::Values(
        WalkCase{"#[tamro()]", {}, ""}, WalkCase{"#[tamro(skip)]", {"skip"}, ""},
        WalkCase{"#[tamro(rename = \"a\", skip)]", {"rename = \"a\"", "skip"}, ""},
        WalkCase{"#[tamro(rename = \"a\", skip,)]", {"rename = \"a\"", "skip"}, ""},
        WalkCase{
            "#[tamro(crate = \"x\", type = 1, a::b)]", {"crate = \"x\"", "type = 1", "a :: b"}, ""},
        WalkCase{"#[tamro(rename(serialize = \"a\", deserialize = \"b\",), flatten)]",
                 {"rename(serialize = \"a\"; deserialize = \"b\")", "flatten"},
                 ""},
        WalkCase{"#[tamro(bound = \"T: A, U: B\", x = 1 + 2)]",
                 {"bound = \"T: A, U: B\"", "x = 1 + 2"},
                 ""},
        WalkCase{"#[tamro(rename = \"a\" skip)]", {"rename = \"a\""}, "expected `,`"},
        WalkCase{"#[tamro(skip other)]", {"skip"}, "expected `,`"},
        WalkCase{"#[tamro(a,, b)]", {"a"}, "expected identifier"},
        WalkCase{"#[tamro(= 1)]", {}, "expected identifier"},
        WalkCase{"#[tamro(\"lit\")]", {}, "expected identifier"},
        WalkCase{"#[tamro(rename = , skip)]", {}, "expected expression"},
        WalkCase{"#[tamro(rename =)]", {}, "unexpected end of input, expected expression"},
        WalkCase{"#[tamro(rename(other = 1 2), skip)]", {}, "expected `,`"}));

TEST(WalkAttributeArgs, errors_inside_the_list_point_at_the_token_or_the_group) {
  Fixture f("#[tamro(rename = \"a\" skip)]");
  // # [ tamro ( rename = "a" skip )  ->  spans 1 2 3 4 5 6 7 8
  tamro::Optional<CompileError> error = walk_attribute_args(f.attr(), Recorder());
  ASSERT_TRUE(error.has_value());
  // The callback has read up to "a" at span 7, so the missing comma is reported at the token found
  // in its place, `skip`.
  EXPECT_EQ(error->messages()[0].start, Span(8));

  Fixture g("#[tamro(rename)]");
  tamro::Optional<CompileError> missing =
      walk_attribute_args(g.attr(), [](NestedAttribute& item) -> tamro::Optional<CompileError> {
        // Nothing follows `rename` inside the list. With no token left to point at, the error
        // falls back to the group around it.
        Result<Punct> eq = item.input.parse_punct("=");
        if (!eq) return eq.error();
        return std::nullopt;
      });
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->messages()[0].text, "unexpected end of input, expected `=`");
  EXPECT_EQ(missing->messages()[0].start, Span(4));  // the parenthesised group
}

TEST(WalkAttributeArgs, the_callbacks_error_ends_the_walk) {
  Fixture f("#[tamro(a, b, c)]");
  std::vector<std::string> seen;
  tamro::Optional<CompileError> error =
      walk_attribute_args(f.attr(), [&](NestedAttribute& item) -> tamro::Optional<CompileError> {
        seen.push_back(path_text(item.path));
        // Fails on the second item. The error must come back unchanged, and `c` must never reach
        // the callback.
        if (seen.size() == 2) return CompileError("stop here", item.path.segments[0].ident.span());
        return std::nullopt;
      });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->messages()[0].text, "stop here");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(WalkAttributeArgs, the_item_path_keeps_its_spans) {
  Fixture f("#[tamro(rename = \"a\")]");
  std::vector<Span> spans;
  walk_attribute_args(f.attr(), [&](NestedAttribute& item) -> tamro::Optional<CompileError> {
    TokenSequence tokens = to_tokens(item.path);
    spans.push_back(tokens.first_span());
    // Skips `=` and the literal. Left unread, they would stand where the walk expects a comma and
    // end it with an error.
    item.input.advance(2);
    return std::nullopt;
  });
  EXPECT_EQ(spans, std::vector<Span>{Span(5)});
}

TEST(WalkNestedArgs, requires_a_parenthesised_group) {
  struct Case {
    const char* attrs;
    const char* message;
  };
  // In the second row the item ends after `rename`, which gives the end-of-input wording. In the
  // third a group does follow, but with the wrong delimiter.
  for (const Case& c : {Case{"#[tamro(rename = \"a\")]", "expected parentheses"},
                        Case{"#[tamro(rename)]", "unexpected end of input, expected parentheses"},
                        Case{"#[tamro(rename[x])]", "expected parentheses"}}) {
    Fixture f(c.attrs);
    tamro::Optional<CompileError> error =
        walk_attribute_args(f.attr(), [](NestedAttribute& item) -> tamro::Optional<CompileError> {
          // The inner callback does nothing: the error comes from the check for the group itself,
          // and returning it passes it out through the outer walk.
          return walk_nested_args(item.input, [](NestedAttribute&) { return std::nullopt; });
        });
    ASSERT_TRUE(error.has_value()) << c.attrs;
    EXPECT_EQ(error->messages()[0].text, c.message) << c.attrs;
  }
}
