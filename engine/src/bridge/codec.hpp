#pragma once

// The token buffer exchanged with the Rust half of the bridge (bridge/src/lib.rs keeps the same
// description). A buffer is a flat run of records, groups bracketed by an open and a close record:
//
//   record     = tag payload
//   tag 1      identifier        span text        (text without "r#")
//   tag 2      raw identifier    span text        (text without "r#")
//   tag 3      punct, alone      span byte        (one ASCII punctuation character)
//   tag 4      punct, joint      span byte
//   tag 5      literal           span text        (the literal's exact source text)
//   tag 6..9   group open        span             (parenthesis, brace, bracket, none)
//   tag 10     group close
//   tag 11     text              text             (output only: call-site tokens as source text)
//   span       = varint          index into the caller's span table, 0 = call site
//   text       = varint length, then that many UTF-8 bytes
//   varint     = unsigned LEB128, at most 32 bits
//
// Every open has its close; nothing follows the last record. The decoders of both halves reject
// anything else with a message naming the fault and its byte offset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/optional.hpp"
#include "syntax/token_buffer.hpp"
#include "syntax/tokens.hpp"

namespace tamro::bridge {

// Groups nested deeper than this are refused before any engine code sees them, so that every
// recursive walk over a token tree has a bounded depth. The walks of a derive over a block in a
// field's type, whose tokens it copies and prints again, take at most 172 bytes a level at the
// derive's -Og and 390 sanitized or unoptimised (engine/tools/stack_per_level.cpp): 0.2 to
// 0.4 MB at this depth.
inline constexpr std::size_t max_group_depth = 1024;

template <class Tokens>
struct Decoded {
  Tokens tokens;
  // Set when the input nests deeper than `max_group_depth`: the span of the first group beyond it.
  Optional<syntax::Span> too_deep;
};
using DecodedInput = Decoded<syntax::TokenSequence>;
using DecodedBuffer = Decoded<syntax::TokenBuffer>;

// Decodes a buffer written by the Rust half. A malformed buffer is a broken invariant of the
// bridge and panics.
DecodedInput decode_tokens(std::string_view buffer);
// The same in the parser's flat form, whose texts point into `buffer`: the derive's input, which
// is read only by the parser.
DecodedBuffer decode_token_buffer(std::string_view buffer);

// Encodes `tokens` for the Rust half; never recurses, whatever the depth. With `text_runs`, every
// run of call-site tokens that the compiler's lexer reads back as the same tokens (whole groups
// included) is one text record instead of a record a token: the compiler takes text far more
// cheaply than tokens one by one.
std::string encode_tokens(const syntax::TokenSequence& tokens, bool text_runs = false);

}  // namespace tamro::bridge
