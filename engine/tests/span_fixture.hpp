#pragma once

// Test support: which user token each generated token points at. A derive runs on numbered
// tokens (syntax_fixture.hpp); a case names a run of output tokens and, for each, the input token
// whose span it must carry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"
#include "syntax_fixture.hpp"

namespace tamro::testing {

// One token of a sequence walked in order, a group as its opening delimiter (at the group's
// span) before its contents.
struct FlatToken {
  std::string text;
  syntax::Span span;
};

inline void flatten(const syntax::TokenSequence& tokens, std::vector<FlatToken>& out) {
  for (const syntax::TokenTree& t : tokens) {
    if (t.is_group()) {
      static const char* const open[] = {"(", "{", "[", ""};
      out.push_back({open[static_cast<int>(t.delimiter)], t.span});
      flatten(t.stream, out);
    } else if (t.is_punct()) {
      out.push_back({std::string(1, t.punct), t.span});
    } else {
      out.push_back({t.text.str(), t.span});
    }
  }
}

inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ') {
      word.push_back(c);
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// The span of the first input token with that text.
inline syntax::Span input_span(const syntax::TokenSequence& input, const std::string& text) {
  std::vector<FlatToken> flat;
  flatten(input, flat);
  for (const FlatToken& t : flat) {
    if (t.text == text) return t.span;
  }
  ADD_FAILURE() << "no input token " << text;
  return syntax::Span::call_site();
}

// The first occurrence of `run` (output tokens separated by blanks, "::" written as ": :", a
// group as its opening delimiter) in `output` carries, token by token, the spans of the input
// tokens named in `spans` ("-" for the call site).
inline void expect_run_spans(const char* behaviour, const syntax::TokenSequence& input,
                             const syntax::TokenSequence& output, const char* run_text,
                             const char* spans_text) {
  std::vector<FlatToken> flat;
  flatten(output, flat);
  const std::vector<std::string> run = words(run_text);
  const std::vector<std::string> spans = words(spans_text);
  ASSERT_EQ(run.size(), spans.size()) << behaviour;
  std::size_t at = flat.size();
  for (std::size_t i = 0; i + run.size() <= flat.size() && at == flat.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < run.size() && same; ++k) same = flat[i + k].text == run[k];
    if (same) at = i;
  }
  ASSERT_LT(at, flat.size()) << behaviour << ": no `" << run_text << "` in "
                             << syntax::to_text(output);
  for (std::size_t k = 0; k < run.size(); ++k) {
    const syntax::Span expected =
        spans[k] == "-" ? syntax::Span::call_site() : input_span(input, spans[k]);
    EXPECT_EQ(flat[at + k].span.index(), expected.index())
        << behaviour << ": token " << k << " `" << run[k] << "`";
  }
}

struct SpanCase {
  const char* behaviour;
  const char* source;
  const char* run;
  const char* spans;
};

// Runs `derive` on the case's source (numbered tokens) and checks its run's spans.
template <class Derive>
void expect_run_spans(const SpanCase& c, Derive derive) {
  const syntax::TokenSequence input = numbered_tokens(c.source);
  expect_run_spans(c.behaviour, input, derive(input), c.run, c.spans);
}

}  // namespace tamro::testing
