#pragma once

// Test support: items from Rust source text, with one distinct span per token, and the container
// model built from them the way the generator entries build it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/optional.hpp"
#include "internals/ast.hpp"
#include "internals/ctxt.hpp"
#include "internals/private_path.hpp"
#include "internals/receiver.hpp"
#include "syntax/ast.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"
#include "syntax_fixture.hpp"

namespace tamro::testing {

inline syntax::ParsedItem parse_source(const std::string& source) {
  Result<syntax::ParsedItem> item = syntax::parse_item(numbered_tokens(source));
  if (!item) {
    ADD_FAILURE() << "does not parse: " << source << ": " << item.error().messages()[0].text;
    return {};
  }
  return std::move(*item);
}

// Token text without blanks, so that spacing differences do not matter.
inline std::string compact(const syntax::TokenSequence& tokens) {
  std::string out;
  for (char c : syntax::to_text(tokens)) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// The item with its self type rewritten and its model built; the errors the build reported.
// The item lives on the heap, so the model's references into it stay valid.
class BuiltModel {
 public:
  BuiltModel(const std::string& source, internals::DeriveKind kind)
      : item_(std::make_unique<syntax::ParsedItem>(parse_source(source))) {
    internals::substitute_self_type(*item_);
    internals::ErrorCollector collector = internals::ErrorCollector::start();
    const syntax::Identifier private_ident = internals::private_runtime_ident();
    model_ = internals::build_container_model(collector, *item_, kind, private_ident);
    if (tamro::Optional<syntax::CompileError> error = std::move(collector).finish()) {
      for (const syntax::ErrorMessage& message : error->messages()) {
        messages_.push_back(message.text);
        spans_.push_back({message.start, message.end});
      }
    }
  }

  const syntax::ParsedItem& item() const { return *item_; }
  const tamro::Optional<internals::Container>& model() const { return model_; }
  const std::vector<std::string>& messages() const { return messages_; }
  // Start and end span of each message.
  const std::vector<std::pair<syntax::Span, syntax::Span>>& spans() const { return spans_; }

 private:
  std::unique_ptr<syntax::ParsedItem> item_;
  tamro::Optional<internals::Container> model_;
  std::vector<std::string> messages_;
  std::vector<std::pair<syntax::Span, syntax::Span>> spans_;
};

// Every `present` text occurs in `text` and no `absent` one does.
inline void expect_fragments(const std::string& text, const std::vector<const char*>& present,
                             const std::vector<const char*>& absent, const char* behaviour) {
  for (const char* part : present) {
    EXPECT_NE(text.find(part), std::string::npos) << behaviour << ": no " << part << " in\n"
                                                  << text;
  }
  for (const char* part : absent) {
    EXPECT_EQ(text.find(part), std::string::npos) << behaviour << ": " << part << " in\n" << text;
  }
}

}  // namespace tamro::testing
