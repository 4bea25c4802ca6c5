#include "internals/attr_readers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "internals/ctxt.hpp"
#include "syntax/printer.hpp"

namespace {

using namespace tamro::internals;
namespace syntax = tamro::syntax;
using tamro::testing::compact;
using tamro::testing::joined;
using tamro::testing::run_items;

// Each reader is run on every item of one #[tamro(...)] list; what it gave is written to `seen`
// ("none" for an absent value), one entry per item.
using Reader = std::function<tamro::Optional<syntax::CompileError>(
    const ErrorCollector&, syntax::NestedAttribute&, std::vector<std::string>& seen)>;

// Puts quotes around the value again, so a literal holding the text none differs from an absent
// one. The value is not escaped.
std::string literal_text(const tamro::Optional<syntax::StringLiteral>& literal) {
  return literal ? "\"" + literal->value + "\"" : "none";
}

// Keeps two states apart that the bound tests depend on: "none" for a side that was not given and
// "[]" for one that was given but holds no predicates.
std::string bounds_text(const tamro::Optional<BoundList>& bounds) {
  if (!bounds) return "none";
  std::string out = "[";
  for (const auto& predicate : *bounds) {
    // The text already holds the opening bracket, so a size above 1 means that a predicate came
    // before. Two predicates give `[T:A; U:B+'a]`.
    out += (out.size() > 1 ? "; " : "") + compact(syntax::to_tokens(predicate));
  }
  return out + "]";
}

// Follows the order of the set, not of the source, so `'b + 'a` is written `{'a 'b}`. Size 1 is
// the lone opening brace, which needs no blank after it.
std::string lifetimes_text(const LifetimeSet& set) {
  std::string out = "{";
  for (const auto& lifetime : set) out += (out.size() > 1 ? " " : "") + lifetime.text();
  return out + "}";
}

Reader string_reader(AttributeWord key) {
  // The key is captured by value because the returned function outlives this call: it is stored in
  // the test table.
  return [key](const ErrorCollector& c, syntax::NestedAttribute& item,
               std::vector<std::string>& seen) -> tamro::Optional<syntax::CompileError> {
    auto value = read_string_value(c, key, item);
    // The result has two layers. An error in the outer one aborts the walk before anything is
    // written to `seen`; an empty inner optional means the problem was reported and the item
    // counts as read.
    if (!value) return value.error();
    seen.push_back(literal_text(*value));
    return std::nullopt;
  };
}

Reader lits_single_reader(AttributeWord key) {
  return [key](const ErrorCollector& c, syntax::NestedAttribute& item,
               std::vector<std::string>& seen) -> tamro::Optional<syntax::CompileError> {
    auto value = read_ser_de_lits_single(c, key, item);
    if (!value) return value.error();
    // Both sides are written even when absent, so a row shows whether a mistake on one side also
    // cost the other.
    seen.push_back("ser " + literal_text(value->ser) + ", de " + literal_text(value->de));
    return std::nullopt;
  };
}

tamro::Optional<syntax::CompileError> rename_values(const ErrorCollector& c,
                                                    syntax::NestedAttribute& item,
                                                    std::vector<std::string>& seen) {
  auto value = read_rename_values(c, item);
  if (!value) return value.error();
  std::string de;
  // The deserialize side is a list, since several names may be given. Each literal brings its own
  // leading blank, so two names give `[ "d1" "d2" ]` and an empty list gives `[ ]`.
  for (const auto& literal : value->second) de += " \"" + literal.value + "\"";
  seen.push_back("ser " + literal_text(value->first) + ", de [" + de + " ]");
  return std::nullopt;
}

tamro::Optional<syntax::CompileError> bound_values(const ErrorCollector& c,
                                                   syntax::NestedAttribute& item,
                                                   std::vector<std::string>& seen) {
  auto value = read_bound_values(c, item);
  if (!value) return value.error();
  // The sides are written separately because `bound(serialize = "T: A")` leaves the other one
  // absent, whereas `bound = "..."` fills both.
  seen.push_back("ser " + bounds_text(value->ser) + ", de " + bounds_text(value->de));
  return std::nullopt;
}

template <class Node>
Reader parsed_reader(std::function<tamro::Result<tamro::Optional<Node>>(
                         const ErrorCollector&, AttributeWord, syntax::NestedAttribute&)>
                         read,
                     AttributeWord key) {
  return [read, key](const ErrorCollector& c, syntax::NestedAttribute& item,
                     std::vector<std::string>& seen) -> tamro::Optional<syntax::CompileError> {
    auto value = read(c, key, item);
    if (!value) return value.error();
    seen.push_back(*value ? compact(syntax::to_tokens(**value)) : "none");
    return std::nullopt;
  };
}

tamro::Optional<syntax::CompileError> lifetimes_reader(const ErrorCollector& c,
                                                       syntax::NestedAttribute& item,
                                                       std::vector<std::string>& seen) {
  // Takes no key and returns a plain set, not an optional, so a value that could not be read shows
  // up as `{}` and only the messages tell why.
  auto value = string_value_to_lifetimes(c, item);
  if (!value) return value.error();
  seen.push_back(lifetimes_text(*value));
  return std::nullopt;
}

// A row whose walk aborts has fewer `values` than items in `args`, because neither the aborting
// item nor those after it add an entry.
struct ReaderCase {
  const char* name;
  const char* args;
  Reader reader;
  std::vector<std::string> values;    // what the reader gave, per item read
  std::vector<std::string> messages;  // reported, then the abort
};

// GoogleTest picks this up to print the parameter when a row fails; without it the row would be
// shown as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name << ": " << c.args; }

class Readers : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, report_or_abort_exactly_as_the_value_form_requires) {
  const ReaderCase& c = GetParam();
  std::vector<std::string> seen;
  // `seen` is filled by reference while `run_items` walks the list, so it may be compared only
  // after this call returns.
  std::vector<std::string> messages =
      run_items(c.args, [&](const ErrorCollector& collector, syntax::NestedAttribute& item) {
        return c.reader(collector, item, seen);
      });
  EXPECT_EQ(joined(seen), joined(c.values)) << c.args;
  EXPECT_EQ(joined(messages), joined(c.messages)) << c.args;
}

// The key is bound here because it goes into the message: the same kind of mistake is worded with
// `from` for one reader and with its own key for another.
const auto type_reader = parsed_reader<syntax::SyntaxType>(string_value_to_type, words::FROM);
const auto path_reader = parsed_reader<syntax::SyntaxPath>(string_value_to_path, words::REMOTE);
const auto expr_path_reader =
    parsed_reader<syntax::ExpressionPath>(string_value_to_expr_path, words::SERIALIZE_WITH);

// A value of the wrong kind is reported and the walk goes on, so `tag = 5, tag = "x"` gives "none"
// and then "x". A missing `=` or a missing value leaves nothing to resume from, so the walk aborts
// and `tag = "u"` is not read. A suffix is reported but the literal is still used. `(...)#2` is
// the parenthesised value, since the parentheses of the attribute itself are the first such group.
INSTANTIATE_TEST_SUITE_P(
    StringValues, Readers,
    ::testing::Values(
        ReaderCase{
            "plain", R"(tag = "t", tag = r"u")", string_reader(words::TAG), {"\"t\"", "\"u\""}, {}},
        ReaderCase{"not a string goes on",
                   R"(tag = 5, tag = "x")",
                   string_reader(words::TAG),
                   {"none", "\"x\""},
                   {"expected tamro tag attribute to be a string: `tag = \"...\"` @ 5#1"}},
        ReaderCase{"an expression that is no literal",
                   R"(tag = a + b)",
                   string_reader(words::TAG),
                   {"none"},
                   {"expected tamro tag attribute to be a string: `tag = \"...\"` @ a#1..b#1"}},
        ReaderCase{"parenthesised string is not looked into",
                   R"(tag = ("t"))",
                   string_reader(words::TAG),
                   {"none"},
                   {"expected tamro tag attribute to be a string: `tag = \"...\"` @ (...)#2"}},
        ReaderCase{"suffix is reported and the literal used",
                   R"(tag = "t"x)",
                   string_reader(words::TAG),
                   {"\"t\""},
                   {"unexpected suffix `x` on string literal @ \"t\"x#1"}},
        ReaderCase{"missing equals aborts",
                   R"(tag "t", tag = "u")",
                   string_reader(words::TAG),
                   {},
                   {"abort: expected `=` @ \"t\"#1"}},
        ReaderCase{"missing value aborts",
                   R"(tag = , tag = "u")",
                   string_reader(words::TAG),
                   {},
                   {"abort: expected expression @ ,#1"}}));

// A repeated side drops the whole pair: three `serialize` items give one message, at the second,
// and even the first value is lost. `rename_values` differs in that it collects repeated
// `deserialize` names. A wrong value inside the list is worded with the nested key, `serialize =
// "..."`, but still names `rename` as the attribute. For `bound = 5` both sides are present and
// empty, where `rename = 5` leaves them absent. With nothing after the key, the error falls on the
// enclosing group, `(...)#1`.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Readers,
    ::testing::Values(
        ReaderCase{"equals form fills both sides",
                   R"(rename = "a")",
                   lits_single_reader(words::RENAME),
                   {"ser \"a\", de \"a\""},
                   {}},
        ReaderCase{"either side may be missing",
                   R"(rename(deserialize = "d"), rename())",
                   lits_single_reader(words::RENAME),
                   {"ser none, de \"d\"", "ser none, de none"},
                   {}},
        ReaderCase{"both sides in the list form",
                   R"(rename(serialize = "s", deserialize = "d",))",
                   lits_single_reader(words::RENAME),
                   {"ser \"s\", de \"d\""},
                   {}},
        ReaderCase{"repeated side is one duplicate at the second item",
                   R"(rename(serialize = "a", serialize = "b", serialize = "c"))",
                   lits_single_reader(words::RENAME),
                   {"ser none, de none"},
                   {"duplicate tamro attribute `rename` @ serialize#2"}},
        ReaderCase{"not a string names the nested item",
                   R"(rename(serialize = 5))",
                   lits_single_reader(words::RENAME),
                   {"ser none, de none"},
                   {"expected tamro rename attribute to be a string: `serialize = \"...\"` @ 5#1"}},
        ReaderCase{"not a string in the equals form",
                   R"(rename = 5, rename = "b")",
                   lits_single_reader(words::RENAME),
                   {"ser none, de none", "ser \"b\", de \"b\""},
                   {"expected tamro rename attribute to be a string: `rename = \"...\"` @ 5#1"}},
        ReaderCase{"wrong nested key aborts at its path",
                   R"(rename_all(other = "x"), rename_all = "y")",
                   lits_single_reader(words::RENAME_ALL),
                   {},
                   {"abort: malformed rename_all attribute, expected `rename_all(serialize = "
                    "..., deserialize = ...)` @ other#1"}},
        ReaderCase{"nothing after the key aborts",
                   R"(rename)",
                   lits_single_reader(words::RENAME),
                   {},
                   {"abort: unexpected end of input, expected `=` or parentheses @ (...)#1"}},
        ReaderCase{"another token after the key aborts",
                   R"(rename: "x")",
                   lits_single_reader(words::RENAME),
                   {},
                   {"abort: expected `=` or parentheses @ :#1"}},
        ReaderCase{"brackets are not the list form",
                   R"(rename["x"])",
                   lits_single_reader(words::RENAME),
                   {},
                   {"abort: expected `=` or parentheses @ [...]#2"}},
        ReaderCase{"rename values keep every deserialize name in order",
                   R"(rename(deserialize = "d1", serialize = "s", deserialize = "d2"))",
                   rename_values,
                   {"ser \"s\", de [ \"d1\" \"d2\" ]"},
                   {}},
        ReaderCase{"rename values in the equals form",
                   R"(rename = "a")",
                   rename_values,
                   {"ser \"a\", de [ \"a\" ]"},
                   {}},
        ReaderCase{"empty bound is present and empty on both sides",
                   R"(bound = "")",
                   bound_values,
                   {"ser [], de []"},
                   {}},
        ReaderCase{"bound that is no string is still present and empty",
                   R"(bound = 5)",
                   bound_values,
                   {"ser [], de []"},
                   {"expected tamro bound attribute to be a string: `bound = \"...\"` @ 5#1"}},
        ReaderCase{"bound predicates with a trailing comma",
                   R"(bound = "T: A, U: B + 'a,")",
                   bound_values,
                   {"ser [T:A; U:B+'a], de [T:A; U:B+'a]"},
                   {}},
        ReaderCase{"bound sides",
                   R"(bound(serialize = "T: A"))",
                   bound_values,
                   {"ser [T:A], de none"},
                   {}},
        ReaderCase{"repeated bound side",
                   R"(bound(deserialize = "T: A", deserialize = "T: B"))",
                   bound_values,
                   {"ser none, de none"},
                   {"duplicate tamro attribute `bound` @ deserialize#2"}},
        ReaderCase{"bad predicates report the parser's message on the literal",
                   R"(bound = "T")",
                   bound_values,
                   {"ser [], de []"},
                   {"unexpected end of input, expected `:` @ \"T\"#1"}}));

// Content that does not parse is reported on the whole literal and the walk continues with an
// absent value. The type message repeats the key, as in `from = "Vec<"`, while the path messages
// quote the string alone, escaped again so that a line feed appears as `\n`. The whole string must
// be used up, so `u8 u8` fails although its first token is a type. Blanks vanish in the expected
// text, which is why `<T as X>` reads `<TasX>`.
INSTANTIATE_TEST_SUITE_P(
    StringContents, Readers,
    ::testing::Values(
        ReaderCase{"type", R"(from = "Vec<u8>")", type_reader, {"Vec<u8>"}, {}},
        ReaderCase{"unparsable type",
                   R"(from = "Vec<")",
                   type_reader,
                   {"none"},
                   {"failed to parse type: from = \"Vec<\" @ \"Vec<\"#1"}},
        ReaderCase{"trailing tokens in a type",
                   R"(from = "u8 u8")",
                   type_reader,
                   {"none"},
                   {"failed to parse type: from = \"u8 u8\" @ \"u8 u8\"#1"}},
        ReaderCase{"type not in a string",
                   R"(from = u8)",
                   type_reader,
                   {"none"},
                   {"expected tamro from attribute to be a string: `from = \"...\"` @ u8#1"}},
        ReaderCase{"path", R"(remote = "::a::B")", path_reader, {"::a::B"}, {}},
        ReaderCase{"unparsable path",
                   R"(remote = "a::")",
                   path_reader,
                   {"none"},
                   {"failed to parse path: \"a::\" @ \"a::\"#1"}},
        ReaderCase{"escaped value in the message",
                   R"(remote = "a\"b\\c\n")",
                   path_reader,
                   {"none"},
                   {"failed to parse path: \"a\\\"b\\\\c\\n\" @ \"a\\\"b\\\\c\\n\"#1"}},
        ReaderCase{"expression path",
                   R"(serialize_with = "<T as X>::f::<u8>")",
                   expr_path_reader,
                   {"<TasX>::f::<u8>"},
                   {}},
        ReaderCase{"unparsable expression path",
                   R"(serialize_with = "f(")",
                   expr_path_reader,
                   {"none"},
                   {"failed to parse path: \"f(\" @ \"f(\"#1"}}));

// The set is sorted, so `'_` comes before `'static`. A duplicate is reported at once and parsing
// goes on, which is why `'a + 'a 'b` has two messages: the duplicate found first, then the failure
// at the missing plus, after which the set is empty. A trailing plus is accepted but a leading one
// is not. A blank string counts as empty and is told that it must borrow something, whereas a
// value that is no string gets just the message about its form.
INSTANTIATE_TEST_SUITE_P(
    Lifetimes, Readers,
    ::testing::Values(
        ReaderCase{"sum of lifetimes", R"(borrow = "'b + 'a")", lifetimes_reader, {"{'a 'b}"}, {}},
        ReaderCase{"keyword lifetimes",
                   R"(borrow = "'static + '_")",
                   lifetimes_reader,
                   {"{'_ 'static}"},
                   {}},
        ReaderCase{"duplicate lifetime is reported and parsing goes on",
                   R"(borrow = "'a + 'a + 'b")",
                   lifetimes_reader,
                   {"{'a 'b}"},
                   {"duplicate borrowed lifetime `'a` @ \"'a + 'a + 'b\"#1"}},
        ReaderCase{
            "trailing plus is accepted", R"(borrow = "'a +")", lifetimes_reader, {"{'a}"}, {}},
        ReaderCase{"leading plus fails the parse",
                   R"(borrow = "+ 'a")",
                   lifetimes_reader,
                   {"{}"},
                   {"failed to parse borrowed lifetimes: \"+ 'a\" @ \"+ 'a\"#1"}},
        ReaderCase{"duplicates before a failure stay",
                   R"(borrow = "'a + 'a 'b")",
                   lifetimes_reader,
                   {"{}"},
                   {"duplicate borrowed lifetime `'a` @ \"'a + 'a 'b\"#1",
                    "failed to parse borrowed lifetimes: \"'a + 'a 'b\" @ \"'a + 'a 'b\"#1"}},
        ReaderCase{"empty string borrows nothing",
                   R"(borrow = "", borrow = "  ")",
                   lifetimes_reader,
                   {"{}", "{}"},
                   {"at least one lifetime must be borrowed @ \"\"#1",
                    "at least one lifetime must be borrowed @ \"  \"#1"}},
        ReaderCase{
            "not a string",
            R"(borrow = 'a)",
            lifetimes_reader,
            {"{}"},
            {"expected tamro borrow attribute to be a string: `borrow = \"...\"` @ '#1..a#1"}}));

TEST(AttrReaders, values_parsed_from_a_string_carry_the_literal_span) {
  tamro::testing::SourceItem source(R"(#[tamro(from = "Vec<u8>")] struct S;)");
  ErrorCollector collector = ErrorCollector::start();
  tamro::Optional<syntax::SyntaxType> type;
  syntax::Span literal_span;
  syntax::walk_attribute_args(source.item.attrs.front(), [&](syntax::NestedAttribute& item) {
    // Must run before the read below, which consumes the input. At this point the next token is
    // `=`, so the literal is one further on, at index 1.
    literal_span = item.input.peek(1)->span;
    auto read = string_value_to_type(collector, words::FROM, item);
    // Moves the inner optional across as a whole, so `type` stays empty if the string failed to
    // parse, and the assertion after the walk catches that.
    if (read) type = std::move(*read);
    return tamro::Optional<syntax::CompileError>();
  });
  ASSERT_TRUE(type.has_value());
  syntax::TokenSequence tokens = syntax::to_tokens(*type);
  ASSERT_FALSE(tokens.empty());
  // Tokens parsed out of a string have no place of their own in the source. All of them, down to
  // the closing `>`, take the literal's span, so later errors about the type point at the string.
  for (const auto& token : tokens) EXPECT_EQ(token.span, literal_span);
  EXPECT_TRUE(tamro::testing::finish_and_describe(collector, source.names).empty());
}

TEST(AttrReaders, with_paths_get_a_segment_at_the_span_of_the_first_token) {
  tamro::testing::SourceItem source(R"(#[tamro(with = "::m::n")] struct S;)");
  ErrorCollector collector = ErrorCollector::start();
  tamro::Optional<syntax::ExpressionPath> path;
  syntax::walk_attribute_args(source.item.attrs.front(), [&](syntax::NestedAttribute& item) {
    auto read = string_value_to_expr_path(collector, words::WITH, item);
    // Both layers are checked before the double dereference, since a reported problem gives a good
    // result around an empty optional.
    if (read && *read) path = std::move(**read);
    return tamro::Optional<syntax::CompileError>();
  });
  ASSERT_TRUE(path.has_value());
  // The original path is still needed below for its first span, so it is passed without being
  // moved.
  syntax::ExpressionPath with = path_with_segment(*path, "serialize");
  EXPECT_EQ(compact(syntax::to_tokens(with)), "::m::n::serialize");
  // The added segment has no source token. Giving it the span of the path's first token makes
  // errors about `serialize` point at what the user wrote in `with`.
  EXPECT_EQ(with.path.segments.back().ident.span(), syntax::to_tokens(*path).first_span());
  EXPECT_TRUE(tamro::testing::finish_and_describe(collector, source.names).empty());
}

TEST(AttrReaders, path_text_without_blanks_glues_every_token) {
  // The source has blanks around `::` so that the test can tell text glued from tokens from text
  // copied out of the source.
  tamro::testing::SourceItem source("#[a :: b] struct S;");
  EXPECT_EQ(path_text_without_blanks(source.item.attrs.front().path), "a::b");
}

}  // namespace
