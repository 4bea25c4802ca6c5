#pragma once

// Test support for the helper-attribute builders: items parsed from source text with one span
// per token, and the errors a build reported, each written as "MESSAGE @ WHERE" with WHERE the
// tokens its span runs between ("rename#2" is the second token `rename` of the source,
// "rename#2..\"x\"#1" a range, "<call-site>" the call site).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/optional.hpp"
#include "internals/ctxt.hpp"
#include "model_fixture.hpp"
#include "syntax/ast.hpp"
#include "syntax/attribute_args.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/parser.hpp"
#include "syntax/tokens.hpp"

namespace tamro::testing {

// One row of a message table: the source of a node (an item, or the variants of an enum) and
// every message reported for it, in order, each written "MESSAGE @ TOKEN#N".
struct MessageCase {
  const char* source;
  std::vector<std::string> messages;
};

inline void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.source; }

// The tail of the unknown-rename-rule message: every rule name, in table order.
inline const char* const kRuleList =
    "expected one of \"lowercase\", \"UPPERCASE\", \"PascalCase\", \"camelCase\", "
    "\"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", \"SCREAMING-KEBAB-CASE\"";


// Names every span of a numbered token sequence by its token's text and occurrence.
class SpanNames {
 public:
  explicit SpanNames(const syntax::TokenSequence& tokens) {
    std::map<std::string, int> seen;
    add(tokens, seen);
  }

  std::string describe(syntax::Span span) const {
    if (span.is_call_site()) return "<call-site>";
    auto found = names_.find(span.index());
    return found == names_.end() ? "<span " + std::to_string(span.index()) + ">" : found->second;
  }

  std::string describe(syntax::Span start, syntax::Span end) const {
    if (start == end) return describe(start);
    return describe(start) + ".." + describe(end);
  }

 private:
  void add(const syntax::TokenSequence& tokens, std::map<std::string, int>& seen) {
    for (const syntax::TokenTree& token : tokens) {
      std::string text;
      if (token.is_group()) {
        text = token.delimiter == syntax::Delimiter::Parenthesis ? "(...)"
               : token.delimiter == syntax::Delimiter::Bracket   ? "[...]"
               : token.delimiter == syntax::Delimiter::Brace     ? "{...}"
                                                                 : "<group>";
      } else if (token.is_punct()) {
        text = std::string(1, token.punct);
      } else {
        text = token.text;
      }
      names_[token.span.index()] = text + "#" + std::to_string(++seen[text]);
      if (token.is_group()) add(token.stream, seen);
    }
  }

  std::map<std::uint32_t, std::string> names_;
};

inline std::vector<std::string> describe_messages(const syntax::CompileError& error,
                                                  const SpanNames& names,
                                                  const std::string& prefix = "") {
  std::vector<std::string> out;
  for (const syntax::ErrorMessage& message : error.messages()) {
    out.push_back(prefix + message.text + " @ " + names.describe(message.start, message.end));
  }
  return out;
}

// Everything a collector holds, finished.
inline std::vector<std::string> finish_and_describe(internals::ErrorCollector& collector,
                                                    const SpanNames& names) {
  tamro::Optional<syntax::CompileError> error = std::move(collector).finish();
  return error ? describe_messages(*error, names) : std::vector<std::string>{};
}

// A parsed item together with the numbered tokens it came from.
struct SourceItem {
  explicit SourceItem(const std::string& source) : tokens(numbered_tokens(source)), names(tokens) {
    Result<syntax::ParsedItem> parsed = syntax::parse_item(tokens);
    if (parsed) {
      item = std::move(*parsed);
    } else {
      ADD_FAILURE() << "does not parse: " << source << ": "
                    << parsed.error().messages().front().text;
    }
  }

  syntax::TokenSequence tokens;
  SpanNames names;
  syntax::ParsedItem item;
};

using ItemReader = std::function<tamro::Optional<syntax::CompileError>(
    const internals::ErrorCollector&, syntax::NestedAttribute&)>;

// Runs `reader` on every item of `#[tamro(ARGS)] struct S;`. Reported problems come first,
// then an abort (the error that ended the walk), prefixed "abort: ".
inline std::vector<std::string> run_items(const std::string& args, const ItemReader& reader) {
  SourceItem source("#[tamro(" + args + ")] struct S;");
  if (source.item.attrs.empty()) return {"<no attribute>"};
  internals::ErrorCollector collector = internals::ErrorCollector::start();
  tamro::Optional<syntax::CompileError> abort = syntax::walk_attribute_args(
      source.item.attrs.front(),
      [&](syntax::NestedAttribute& nested) { return reader(collector, nested); });
  std::vector<std::string> out = finish_and_describe(collector, source.names);
  if (abort) {
    for (std::string& line : describe_messages(*abort, source.names, "abort: ")) {
      out.push_back(std::move(line));
    }
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace tamro::testing
