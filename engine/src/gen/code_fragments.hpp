#pragma once

// Pieces of generated code and the identifiers every generator names things with.

#include <cstddef>
#include <utility>

#include "syntax/tokens.hpp"

namespace tamro::gen {

// One expression, or a run of statements (the inside of a block, possibly ending in a tail
// expression). The place that emits a fragment decides how it is wrapped.
class CodeFragment {
 public:
  enum class Kind { Expression, StatementBlock };

  static CodeFragment expression(syntax::TokenSequence tokens) {
    return CodeFragment(Kind::Expression, std::move(tokens));
  }
  static CodeFragment statement_block(syntax::TokenSequence tokens) {
    return CodeFragment(Kind::StatementBlock, std::move(tokens));
  }

  Kind kind() const { return kind_; }
  const syntax::TokenSequence& tokens() const { return tokens_; }

  // Where an expression is expected: a block gets braces.
  void emit_as_expression(syntax::TokenSequence& out) &&;
  // After a `=>` the caller wrote: an expression gets a trailing comma, a block gets braces.
  void emit_as_match_arm(syntax::TokenSequence& out) &&;
  // Spliced into a block the caller writes: the tokens as they are, bindings included.
  void emit_as_statements(syntax::TokenSequence& out) &&;

  // The same three placements as values, for template arguments.
  syntax::TokenSequence as_expression() &&;
  syntax::TokenSequence as_match_arm() &&;
  syntax::TokenSequence as_statements() &&;

 private:
  CodeFragment(Kind kind, syntax::TokenSequence tokens) : kind_(kind), tokens_(std::move(tokens)) {}

  Kind kind_;
  syntax::TokenSequence tokens_;
};

// `__field` followed by the decimal index, at the call site.
syntax::Identifier numbered_field_ident(std::size_t index);

// Appends a fresh private runtime identifier (`__private229`).
void append_private_runtime_ident(syntax::TokenSequence& out);

}  // namespace tamro::gen
