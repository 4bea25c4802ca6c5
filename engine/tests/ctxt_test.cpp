/*
 * Checks the life cycle of ErrorCollector: start it, report errors, then finish it once to get
 * them combined, or nothing if there were none. Many tests compare the result as Seen values,
 * which pair a text with the numbers of its first and last span. Misuse ends in a Panic, which
 * panic_message turns into a string to compare. The last tests concern the destructor, which
 * panics for an unfinished collector unless another exception is already unwinding.
 */
#include "internals/ctxt.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/panic.hpp"
#include "internals/case.hpp"
#include "syntax/ast.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/tokens.hpp"

using tamro::Panic;
using tamro::internals::ErrorCollector;
using namespace tamro::syntax;

namespace {

TokenSequence tokens_at(std::uint32_t first, std::uint32_t last) {
  TokenSequence seq;
  seq.push_ident("first", Span(first));
  // The comma gets the rounded-down middle, 5 for a range of 4 to 6, so a result that took its
  // span from an inner token would show 5.
  seq.push_punct(',', Spacing::Alone, Span((first + last) / 2));
  seq.push_ident("last", Span(last));
  return seq;
}

struct Seen {
  std::string text;
  std::uint32_t start, end;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// gtest finds this through argument-dependent lookup, so a failed comparison prints `{A @1..2}`
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << '{' << s.text << " @" << s.start << ".." << s.end << '}';
}

std::vector<Seen> seen(const CompileError& e) {
  std::vector<Seen> out;
  for (const ErrorMessage& m : e.messages())
    out.push_back({m.text, m.start.index(), m.end.index()});
  return out;
}

// Catches Panic alone: another exception leaves the function and fails the test. A call that
// returns normally gives a text that equals none of the expected messages.
std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Panic& p) {
    return p.message();
  }
  return "<no panic>";
}

// A message whose text is computed when the collector asks for it.
struct LazyMessage {
  std::string text;
  std::string message() const { return text; }
};

}  // namespace

TEST(ErrorCollector, finish_without_reports_is_success) {
  auto ctxt = ErrorCollector::start();
  EXPECT_FALSE(std::move(ctxt).finish().has_value());
}

TEST(ErrorCollector, reports_come_back_in_order_with_their_spans) {
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(tokens_at(1, 2), "A");
  CompileError parsed("parse one", Span(10), Span(11));
  // The one-span constructor uses its span for both ends, hence 12 and 12 below. The combined
  // error contributes its two messages in place, between A and B.
  parsed.combine(CompileError("parse two", Span(12)));
  ctxt.push_parse_error(parsed);
  ctxt.report_spanned(Identifier("v", Span(3)), std::string("B"));
  ctxt.report_spanned(tokens_at(4, 6), std::string_view("C"));
  const auto result = std::move(ctxt).finish();
  ASSERT_TRUE(result.has_value());
  const std::vector<Seen> expected = {
      {"A", 1, 2}, {"parse one", 10, 11}, {"parse two", 12, 12}, {"B", 3, 3}, {"C", 4, 6}};
  EXPECT_EQ(seen(*result), expected);
}

TEST(ErrorCollector, reports_on_syntax_nodes_span_their_printed_tokens) {
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(LifetimeName(Span(4), Identifier("a", Span(5))), "lifetime");
  const std::vector<Seen> expected = {{"lifetime", 4, 5}};
  EXPECT_EQ(seen(*std::move(ctxt).finish()), expected);
}

namespace {

// Gives every token its own span: its position in a depth-first walk, counted from 1.
void number_spans(TokenSequence& tokens, std::uint32_t& next) {
  for (TokenTree& t : tokens.trees()) {
    // next is a reference, so the count runs on across nested groups. A group is numbered before
    // its content: in `#[derive(X)]` the bracket group is 2 and `derive` is 3.
    t.span = Span(next++);
    if (t.is_group()) number_spans(t.stream, next);
  }
}

}  // namespace

TEST(ErrorCollector, reports_on_parsed_items_and_fields_span_the_whole_node) {
  // #=1 [..]=2 derive=3 (..)=4 X=5 pub=6 struct=7 S=8 {..}=9 #=10 [..]=11 doc=12 a=13 :=14 u8=15
  TokenSequence tokens = std::move(lex("#[derive(X)] pub struct S { #[doc] a: u8 }")).value();
  std::uint32_t next = 1;
  number_spans(tokens, next);
  const auto item = parse_item(tokens);
  ASSERT_TRUE(item.ok()) << item.error().messages().front().text;
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(*item, "item");
  ctxt.report_spanned(item->struct_body()->fields.fields.items.at(0), "field");
  ctxt.report_spanned(item->keyword, "keyword");
  // The item ends at 9, the number of its brace group, and not at 15, since a group counts as one
  // token. Its attributes belong to it, so it starts at the first `#`.
  const std::vector<Seen> expected = {{"item", 1, 9}, {"field", 10, 15}, {"keyword", 7, 7}};
  EXPECT_EQ(seen(*std::move(ctxt).finish()), expected);
}

TEST(ErrorCollector, same_report_twice_gives_two_errors) {
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(tokens_at(1, 2), "dup");
  ctxt.report_spanned(tokens_at(1, 2), "dup");
  const std::vector<Seen> expected = {{"dup", 1, 2}, {"dup", 1, 2}};
  EXPECT_EQ(seen(*std::move(ctxt).finish()), expected);
}

TEST(ErrorCollector, node_printing_to_nothing_is_at_call_site) {
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(TokenSequence(), "empty");
  // Index 0 is that of the call site, used because there is no token to take a span from.
  const std::vector<Seen> expected = {{"empty", 0, 0}};
  EXPECT_EQ(seen(*std::move(ctxt).finish()), expected);
}

TEST(ErrorCollector, message_kinds_give_their_text) {
  CompileError parser_error("from parser", Span(8));
  // A CompileError passed as the message gives only its first text, so this second one must not
  // show up among the six.
  parser_error.combine(CompileError("not this one", Span(9)));
  const std::string owned = "owned";
  auto ctxt = ErrorCollector::start();
  ctxt.report_spanned(tokens_at(1, 1), "static");
  ctxt.report_spanned(tokens_at(1, 1), owned);
  ctxt.report_spanned(tokens_at(1, 1), "formatted " + std::to_string(3));
  ctxt.report_spanned(tokens_at(1, 1), parser_error);
  ctxt.report_spanned(tokens_at(1, 1), LazyMessage{"lazy"});
  const auto lookup = tamro::internals::parse_rename_rule("Kebab");
  ctxt.report_spanned(tokens_at(1, 1), tamro::get<tamro::internals::UnknownRenamingRule>(lookup));
  const auto result = std::move(ctxt).finish();
  ASSERT_TRUE(result.has_value());
  std::vector<std::string> texts;
  for (const ErrorMessage& m : result->messages()) texts.push_back(m.text);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "static");
  EXPECT_EQ(texts[1], "owned");
  EXPECT_EQ(texts[2], "formatted 3");
  EXPECT_EQ(texts[3], "from parser");
  EXPECT_EQ(texts[4], "lazy");
  EXPECT_EQ(texts[5], tamro::get<tamro::internals::UnknownRenamingRule>(lookup).message());
  // Every message reported on the node keeps the node's span, whatever the message's own.
  EXPECT_EQ(result->messages()[3].start, Span(1));
}

TEST(ErrorCollector, use_after_finish_is_a_panic) {
  const std::string expected = "error collector used after it was finished";
  {
    // std::move below is only a cast; finish is what closes the collector, and the object can
    // still be called afterwards. Its destructor runs at the end of this block and must not panic,
    // as the collector was finished.
    auto ctxt = ErrorCollector::start();
    (void)std::move(ctxt).finish();
    EXPECT_EQ(panic_message([&] { ctxt.report_spanned(tokens_at(1, 2), "late"); }), expected);
    EXPECT_EQ(panic_message([&] { ctxt.push_parse_error(CompileError("late", Span(1))); }),
              expected);
    EXPECT_EQ(panic_message([&] { (void)std::move(ctxt).finish(); }), expected);
  }
}

TEST(ErrorCollector, report_made_while_recording_another_is_a_panic) {
  auto ctxt = ErrorCollector::start();
  struct Reentrant {
    const ErrorCollector* ctxt;
    std::string message() const {
      // message() runs while the collector is already recording the outer report, so this inner
      // report panics, and the panic leaves through both calls. Neither text is recorded.
      ctxt->report_spanned(TokenSequence(), "inner");
      return "outer";
    }
  };
  EXPECT_EQ(panic_message([&] { ctxt.report_spanned(TokenSequence(), Reentrant{&ctxt}); }),
            "error collector reported to while recording another error");
  // The failed report leaves the collector usable.
  ctxt.report_spanned(tokens_at(1, 2), "after");
  const std::vector<Seen> expected = {{"after", 1, 2}};
  EXPECT_EQ(seen(*std::move(ctxt).finish()), expected);
}

TEST(ErrorCollector, destroying_an_open_collector_panics) {
  EXPECT_EQ(panic_message([] { auto ctxt = ErrorCollector::start(); }),
            "forgot to check for errors");
  EXPECT_EQ(panic_message([] {
              auto ctxt = ErrorCollector::start();
              ctxt.report_spanned(tokens_at(1, 2), "A");
            }),
            "forgot to check for errors");
}

namespace {

struct Holder {
  ErrorCollector ctxt = ErrorCollector::start();
  std::string other;
};

// Runs a derive-like body with a collector that it forgets, from inside a destructor that runs
// while an exception unwinds.
struct ForgetsDuringUnwinding {
  ~ForgetsDuringUnwinding() {
    // This collector is created while an exception is already in flight, so a check for exceptions
    // begun since its creation would find none. The enclosing destructor is noexcept by default,
    // so a panic leaving it would terminate the process.
    auto ctxt = ErrorCollector::start();
    ctxt.report_spanned(TokenSequence(), "never finished");
  }
};

}  // namespace

TEST(ErrorCollector, destroying_a_holder_of_an_open_collector_panics) {
  // Destructors are noexcept unless declared otherwise or unless a member's may throw. Were either
  // of these noexcept, the panic expected below would terminate the process instead of reaching
  // panic_message.
  static_assert(!std::is_nothrow_destructible_v<ErrorCollector>);
  static_assert(!std::is_nothrow_destructible_v<Holder>);
  EXPECT_EQ(panic_message([] { Holder holder; }), "forgot to check for errors");
  // The second collector is destroyed while the first one's panic unwinds: one panic, no
  // termination.
  EXPECT_EQ(panic_message([] {
              auto first = ErrorCollector::start();
              // Destroyed before first, as locals go in reverse order. Its panic then unwinds
              // through first, which is open too but must stay silent.
              Holder second;
            }),
            "forgot to check for errors");
}

TEST(ErrorCollector, open_collector_unwound_by_another_exception_keeps_that_exception) {
  // Were the destructor to throw here, the process would terminate.
  EXPECT_EQ(panic_message([] {
              auto ctxt = ErrorCollector::start();
              Holder holder;
              tamro::panic("the real problem");
            }),
            "the real problem");
  EXPECT_THROW(
      {
        auto ctxt = ErrorCollector::start();
        throw std::runtime_error("not a panic");
      },
      std::runtime_error);
  EXPECT_EQ(panic_message([] {
              ForgetsDuringUnwinding guard;
              tamro::panic("unwinding");
            }),
            "unwinding");
}
