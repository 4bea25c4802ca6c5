/*
 * Places a fragment's tokens according to where they are going. The three emitting methods append
 * to the caller's sequence, and the value-returning expression and arm forms run them on an empty
 * one, so the wrapping rules live in one place. Each placement moves the tokens out, so a fragment
 * can be placed once.
 */
#include "gen/code_fragments.hpp"

#include <string>

#include "internals/private_path.hpp"

namespace tamro::gen {

using syntax::Delimiter;
using syntax::TokenSequence;

void CodeFragment::emit_as_expression(TokenSequence& out) && {
  if (kind_ == Kind::Expression) {
    out.append(std::move(tokens_));
  } else {
    out.push_group(Delimiter::Brace, std::move(tokens_));
  }
}

void CodeFragment::emit_as_match_arm(TokenSequence& out) && {
  if (kind_ == Kind::Expression) {
    out.append(std::move(tokens_));
    // Without this comma the next arm would not parse; a braced body ends its own arm.
    out.push_punct(',');
  } else {
    out.push_group(Delimiter::Brace, std::move(tokens_));
  }
}

void CodeFragment::emit_as_statements(TokenSequence& out) && { out.append(std::move(tokens_)); }

TokenSequence CodeFragment::as_expression() && {
  TokenSequence out;
  std::move(*this).emit_as_expression(out);
  return out;
}

TokenSequence CodeFragment::as_match_arm() && {
  TokenSequence out;
  std::move(*this).emit_as_match_arm(out);
  return out;
}

TokenSequence CodeFragment::as_statements() && { return std::move(tokens_); }

// Index 3 gives `__field3`.
syntax::Identifier numbered_field_ident(std::size_t index) {
  return syntax::Identifier("__field" + std::to_string(index), syntax::Span::call_site());
}

void append_private_runtime_ident(TokenSequence& out) {
  out.push_ident(internals::private_runtime_ident());
}

}  // namespace tamro::gen
