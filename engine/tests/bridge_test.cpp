/*
 * Checks the byte format that carries token trees across the bridge, then the entry point that
 * runs an expansion over it. The codec tests build a token sequence or a raw buffer, pass it
 * through the encoder or the two decoders (one yielding a tree, one a flat buffer), and compare
 * text dumps or exact bytes. The entry tests send input through the C interface and collect the
 * answer in a callback, so results and failure messages arrive by the same road. Engine output may
 * hold text records, which the decoders reject as an unknown tag, so it is read through the
 * fixture's `decode_output`.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/panic.hpp"
#include "bridge/codec.hpp"
#include "bridge/entry.hpp"
#include "bridge_fixture.hpp"
#include "internals/ctxt.hpp"
#include "syntax/lexer.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;
using tamro::bridge::decode_token_buffer;
using tamro::bridge::decode_tokens;
using tamro::bridge::encode_tokens;
using tamro::bridge::max_group_depth;

namespace {

// Text plus every span, so that a lost span or spacing shows up in the failure output.
std::string describe(const TokenSequence& tokens) {
  std::string out;
  for (const TokenTree& t : tokens) {
    out += '[';
    switch (t.kind) {
      case TokenKind::Ident: out += "ident " + t.text.str(); break;
      case TokenKind::Literal: out += "lit " + t.text.str(); break;
      case TokenKind::Punct:
        out +=
            std::string("punct ") + t.punct + (t.spacing == Spacing::Joint ? " joint" : " alone");
        break;
      case TokenKind::Group:
        // The recursion puts the inner stream inside this entry's brackets, so a token that
        // slipped into a neighbouring group changes the dump even when the order of tokens stays
        // the same.
        out += "group " + std::to_string(static_cast<int>(t.delimiter)) + " " + describe(t.stream);
        break;
    }
    // For a group the span comes after the contents: a group at span 8 holding `T` at span 7 reads
    // `[group N [ident T @7] @8]`, with N the delimiter's number.
    out += " @" + std::to_string(t.span.index()) + ']';
  }
  return out;
}

// Takes ints so that values such as 0xAC can be listed without casts. Pushing one char at a time
// keeps zero bytes, which would end a string built from a C literal.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing.
TokenSequence single(void (*build)(TokenSequence&)) {
  TokenSequence s;
  build(s);
  return s;
}

struct RoundTripCase {
  const char* name;
  TokenSequence tokens;
};

// Each case is built by a lambda that fills an empty sequence. Most cases use span numbers of
// their own, so a failure dump also tells which tokens went wrong.
std::vector<RoundTripCase> round_trip_cases() {
  std::vector<RoundTripCase> cases;
  auto add = [&](const char* name, void (*build)(TokenSequence&)) {
    cases.push_back({name, single(build)});
  };
  add("identifier", [](TokenSequence& s) { s.push_ident("field", Span(1)); });
  add("raw identifier", [](TokenSequence& s) { s.push_ident("r#type", Span(2)); });
  add("non-ASCII identifier", [](TokenSequence& s) { s.push_ident("größe", Span(3)); });
  add("every punctuation character, both spacings", [](TokenSequence& s) {
    // Spans 4 and 5 go with the two spacings, so each character appears as two different entries
    // and a swap of spacing cannot be hidden by a neighbour.
    for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?'")) {
      s.push_punct(c, Spacing::Joint, Span(4));
      s.push_punct(c, Spacing::Alone, Span(5));
    }
  });
  add("literals by source text", [](TokenSequence& s) {
    for (const char* text :
         {"\"a \\\"q\\\" \\n\"", "r#\"raw \"#", "b\"\\xff\"", "c\"c\"", "'\\u{1F600}'", "b'x'",
          "0x_FFu8", "1.5e-3f64", "1_000usize", "\"ünïcode\""}) {
      s.push_literal(text, Span(6));
    }
  });
  add("every delimiter, nested and empty", [](TokenSequence& s) {
    TokenSequence inner;
    inner.push_ident("T", Span(7));
    // `none` wraps a bracket group in an invisible one, so the dump shows whether a group without
    // visible delimiters survives with its own span around another group.
    TokenSequence none;
    none.push_group(Delimiter::Bracket, inner, Span(8));
    s.push_group(Delimiter::Parenthesis, inner, Span(9));
    s.push_group(Delimiter::Brace, TokenSequence(), Span(10));
    s.push_group(Delimiter::None, none, Span(11));
  });
  add("span indices at every varint width", [](TokenSequence& s) {
    // Seven bits go in each byte, so the values sit at the edges: 127 is the last to fit one byte
    // and 128 the first to need two, 16383 and 16384 part two from three, 2097152 (2^21) starts
    // four, 268435456 (2^28) starts five, and 4294967295 is the largest 32-bit index.
    for (std::uint32_t index :
         {0u, 127u, 128u, 16383u, 16384u, 2097152u, 268435456u, 4294967295u}) {
      s.push_ident("x", Span(index));
    }
  });
  add("empty sequence", [](TokenSequence&) {});
  // The encoder makes room ahead from the token count; these outgrow its first guess.
  add("a text far longer than the room made for the sequence",
      [](TokenSequence& s) { s.push_literal("\"" + std::string(100000, 'x') + "\"", Span(300)); });
  add("groups closing together, deeper than the room made for them", [](TokenSequence& s) {
    TokenSequence inner;
    inner.push_ident("x", Span(4294967295u));
    // Each pass wraps the sequence so far in one more group, and the moves avoid copying the
    // growing tree. With a five-byte span, an opening takes 6 bytes and a close 1, so 100 levels
    // around the 8-byte identifier encode to 708 bytes although the outermost sequence holds a
    // single token.
    for (int depth = 0; depth < 100; ++depth) {
      TokenSequence outer;
      outer.push_group(Delimiter::Bracket, std::move(inner), Span(4294967295u));
      inner = std::move(outer);
    }
    s = std::move(inner);
  });
  return cases;
}

}  // namespace

TEST(BridgeCodec, round_trip_keeps_every_token_kind_spacing_and_span) {
  for (const RoundTripCase& c : round_trip_cases()) {
    // Without the second argument even call-site tokens get records of their own, so the result
    // holds no text records and both decoders can take it as it is.
    const std::string encoded = encode_tokens(c.tokens);
    const tamro::bridge::DecodedInput decoded = decode_tokens(encoded);
    EXPECT_FALSE(decoded.too_deep) << c.name;
    EXPECT_EQ(describe(decoded.tokens), describe(c.tokens)) << c.name;
    // The parser's form, whose texts point into the buffer (raw identifiers get their prefix).
    const tamro::bridge::DecodedBuffer flat = decode_token_buffer(encoded);
    EXPECT_FALSE(flat.too_deep) << c.name;
    // The flat form is turned back into a tree over its full range, so one dump function serves
    // both decoders and the two are held to the same expectation.
    EXPECT_EQ(describe(flat.tokens.sequence(0, flat.tokens.size())), describe(c.tokens)) << c.name;
  }
}

// Pins the bytes themselves, which a round trip cannot do: an encoder and decoder that changed
// together would still agree. Span 300 is 2 * 128 + 44, so it is written as 44 with the high bit
// set (0xAC) and then 2. The raw identifier drops `r#` from its text and is marked by tag 2
// instead, and the close carries no span.
TEST(BridgeCodec, encode_writes_the_documented_format) {
  TokenSequence inner;
  inner.push_punct(':', Spacing::Joint, Span(300));
  inner.push_literal("1", Span(0));
  TokenSequence s;
  s.push_ident("r#fn", Span(1));
  s.push_group(Delimiter::Bracket, inner, Span(2));
  s.push_ident("a", Span(3));
  EXPECT_EQ(encode_tokens(s), bytes({2,  1,    2,    'f', 'n',  // raw identifier
                                     8,  2,                     // bracket group open
                                     4,  0xAC, 0x02, ':',       // joint punct, span 300
                                     5,  0,    1,    '1',       // literal
                                     10,                        // group close
                                     1,  3,    1,    'a'}));    // identifier
}

// A text record of `text`: its length in five bytes, as the encoder writes it.
std::string text_record(std::string_view text) {
  std::string out(1, '\x0B');
  auto n = static_cast<std::uint32_t>(text.size());
  // The first four bytes keep the continuation bit even when nothing but zeros follows, and the
  // last byte goes without it. A length of 6 becomes 0x86 0x80 0x80 0x80 0x00, which `read_varint`
  // still reads as 6.
  for (int k = 0; k < 4; ++k, n >>= 7) out += static_cast<char>((n & 0x7F) | 0x80);
  out += static_cast<char>(n);
  out += text;
  return out;
}

// The text of the text record at the start of `encoded`, or "" when it starts otherwise.
std::string leading_text(const std::string& encoded) {
  if (encoded.empty() || encoded[0] != 11) return "";
  std::size_t at = 1;
  // `at` starts after the tag and is left on the first byte of the text, so the length must be
  // read before the substring is taken.
  const std::size_t length = tamro::test::read_varint(encoded, at);
  return encoded.substr(at, length);
}

// Call-site tokens go as one text record, which lexes back to the same tokens.
TEST(BridgeCodec, call_site_runs_go_as_text_that_lexes_back_to_the_same_tokens) {
  const char* sources[] = {
      "impl<'de> A<'de> for B where T: 'static { fn f(&self) -> u8 { x.0 ..= y; #[a] 1u8 } }",
      "a::<b>::c => (d, [e; 2], {f}) && !g || h <<= 'x' ; \"s\" r#type $ @ ~ ? b\"\\x01\" 1.5e3",
  };
  for (const char* source : sources) {
    LexResult lexed = lex(source, Span::call_site());
    ASSERT_TRUE(lexed) << source;
    const std::string encoded = encode_tokens(*lexed, true);
    const std::string text = leading_text(encoded);
    ASSERT_FALSE(text.empty()) << source;
    // Six is the tag byte plus the five length bytes. `leading_text` looks at the first record
    // alone, so this equality is what shows that nothing follows it.
    EXPECT_EQ(encoded.size(), text.size() + 6) << "one record: " << source;
    LexResult again = lex(text, Span::call_site());
    ASSERT_TRUE(again) << text;
    // Comparing dumps rather than texts also checks the spacing, such as whether `..=` comes back
    // as joined characters.
    EXPECT_EQ(describe(*again), describe(*lexed)) << text;
  }
}

// A token with a span of its own, and whatever text could not give back as it is (a literal
// with a sign, a `/`, an invisible group, an apostrophe before no name), stays a record of its
// own and splits the runs around it.
TEST(BridgeCodec, tokens_text_cannot_carry_stay_records) {
  // One token with its own span is enough to stop the whole parenthesis from being text: the group
  // opens and closes as records, while `c` beside `d` can still travel as a text run.
  TokenSequence inner;
  inner.push_ident("c");
  inner.push_ident("d", Span(5));
  TokenSequence hidden;
  hidden.push_ident("x");
  TokenSequence s;
  s.push_ident("a");
  s.push_punct(':', Spacing::Joint);
  s.push_punct(':');
  s.push_ident("b");
  s.push_group(Delimiter::Parenthesis, inner);
  s.push_literal("-1");
  s.push_punct('/');
  s.push_group(Delimiter::None, hidden);
  s.push_punct('\'', Spacing::Joint);
  s.push_punct(',');
  // The run `a`, `::`, `b` ends at the group, whose opening needs a record. The joint colon is
  // written against its neighbour, while other tokens are parted by a space. The records that stay
  // carry span 0, the index of a call-site token, except for `d` at 5.
  EXPECT_EQ(encode_tokens(s, true), text_record("a :: b") +           //
                                        bytes({6, 0}) +               // the group holding `d`
                                        text_record("c") +            //
                                        bytes({1, 5, 1, 'd', 10}) +   // `d` at its own span; close
                                        bytes({5, 0, 2, '-', '1'}) +  // -1
                                        bytes({3, 0, '/'}) +          // /
                                        bytes({9, 0}) +               // the invisible group
                                        text_record("x") + bytes({10}) +
                                        bytes({4, 0, '\''}) +  // an apostrophe before no name
                                        text_record(","));
}

TEST(BridgeCodec, malformed_buffers_panic_with_the_fault) {
  struct Case {
    std::string buffer;
    const char* fault;
  };
  // The message names the first fault met. In the overlong span the four 0xFF bytes fill bits 0 to
  // 27, and 0x10 in the fifth sets bit 32, one past the end. A lone 0x80 promises another byte
  // that never comes. The last buffer opens two groups and closes one.
  const Case cases[] = {
      {bytes({0}), "unknown tag 0"},
      {bytes({11}), "unknown tag 11"},
      {bytes({1}), "truncated before an identifier span"},
      {bytes({1, 0x80}), "truncated before an identifier span"},
      {bytes({1, 0, 5, 'a'}), "truncated inside an identifier"},
      {bytes({1, 0, 0}), "empty identifier"},
      {bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0x10}), "an identifier span does not fit in 32 bits"},
      {bytes({3, 0}), "truncated before a punctuation character"},
      {bytes({3, 0, 'a'}), "invalid punctuation character"},
      {bytes({5, 0, 0}), "empty literal"},
      {bytes({10}), "group close without an open group"},
      {bytes({6, 0, 7, 0, 10}), "unterminated group"},
  };
  for (const Case& c : cases) {
    for (const bool flat : {false, true}) {
      try {
        if (flat) {
          decode_token_buffer(c.buffer);
        } else {
          decode_tokens(c.buffer);
        }
        // Reached only when the decoder returned normally; a matching panic jumps straight to the
        // handler below.
        ADD_FAILURE() << "accepted a buffer with fault: " << c.fault << (flat ? " (flat)" : "");
      } catch (const tamro::Panic& p) {
        // A substring search, because the message goes on after the fault, for instance with the
        // byte position.
        EXPECT_NE(p.message().find("malformed token buffer: " + std::string(c.fault)),
                  std::string::npos)
            << "expected fault: " << c.fault << (flat ? " (flat)" : "") << "\ngot: " << p.message();
      }
    }
  }
}

namespace {

// Group i gets span i % 100, which names its depth and still fits one varint byte. Depth 2 gives 6
// 0 6 1, then the identifier `x` as 1 0 1 'x', then 10 10.
std::string nested_parentheses(std::size_t depth) {
  std::string buffer;
  for (std::size_t i = 0; i < depth; ++i) buffer += bytes({6, static_cast<int>(i % 100)});
  buffer += bytes({1, 0, 1, 'x'});
  buffer.append(depth, static_cast<char>(10));
  return buffer;
}

}  // namespace

TEST(BridgeCodec, nesting_up_to_the_limit_decodes_and_encodes_back_iteratively) {
  const std::string buffer = nested_parentheses(max_group_depth);
  const tamro::bridge::DecodedInput decoded = decode_tokens(buffer);
  ASSERT_FALSE(decoded.too_deep);
  // Bytes can be compared directly because the buffer is already in the encoder's own form:
  // shortest varints, and `x` as an identifier record.
  EXPECT_EQ(encode_tokens(decoded.tokens), buffer);
  const tamro::bridge::DecodedBuffer flat = decode_token_buffer(buffer);
  ASSERT_FALSE(flat.too_deep);
  EXPECT_EQ(encode_tokens(flat.tokens.sequence(0, flat.tokens.size())), buffer);
}

TEST(BridgeCodec, nesting_beyond_the_limit_is_reported_at_the_first_group_too_deep) {
  // At 200000 levels, a decoder that used a call frame for each group would risk running out of
  // stack before it could report anything.
  const std::string buffer = nested_parentheses(200000);
  const tamro::bridge::DecodedInput decoded = decode_tokens(buffer);
  ASSERT_TRUE(decoded.too_deep);
  // Counting from 0, the first group past the limit is number `max_group_depth`, so its span is
  // that value modulo 100. Reporting the innermost group would give 99 instead.
  EXPECT_EQ(decoded.too_deep->index(), max_group_depth % 100);
  const tamro::bridge::DecodedBuffer flat = decode_token_buffer(buffer);
  ASSERT_TRUE(flat.too_deep);
  EXPECT_EQ(flat.too_deep->index(), max_group_depth % 100);
}

namespace {

// What the callback was given. The call count is kept because a second call would overwrite `data`
// and otherwise go unnoticed.
struct Received {
  int calls = 0;
  std::string data;
};

// Has C linkage to match the C interface it is handed to. The bytes are copied, so the checks do
// not depend on the engine's buffer once the call has returned.
extern "C" void receive(void* context, const unsigned char* data, std::size_t length) {
  Received& r = *static_cast<Received*>(context);
  ++r.calls;
  r.data.assign(reinterpret_cast<const char*>(data), length);
}

struct Expansion {
  int status;
  Received received;
};

Expansion expand(std::uint32_t kind, const std::string& input) {
  Expansion e;
  // The callback writes into `e.received` through the context pointer, so `e` must stay where it
  // is until the call returns.
  e.status = tamro_engine_expand(kind, reinterpret_cast<const unsigned char*>(input.data()),
                                 input.size(), receive, &e.received);
  return e;
}

}  // namespace

TEST(BridgeEntry, an_expansion_hands_back_a_decodable_buffer) {
  TokenSequence item;
  item.push_ident("struct", Span(1));
  item.push_ident("S", Span(2));
  item.push_punct(';', Spacing::Alone, Span(3));
  for (std::uint32_t kind : {tamro_derive_serialize, tamro_derive_deserialize}) {
    const Expansion e = expand(kind, encode_tokens(item));
    // The received data is printed on failure because it then holds the engine's error message
    // instead of tokens.
    EXPECT_EQ(e.status, tamro_status_ok) << e.received.data;
    EXPECT_EQ(e.received.calls, 1);
    EXPECT_NO_THROW(tamro::test::decode_output(e.received.data));
  }
}

TEST(BridgeEntry, too_deep_input_becomes_a_compile_error_at_that_group) {
  const Expansion e = expand(tamro_derive_serialize, nested_parentheses(max_group_depth + 5));
  // Nesting too deep is reported in the expansion itself, so the status is ok and the error
  // reaches the user as generated code.
  ASSERT_EQ(e.status, tamro_status_ok) << e.received.data;
  const std::string text = to_text(tamro::test::decode_output(e.received.data).tokens);
  EXPECT_EQ(text,
            "const _ : () = {# [allow (unused_extern_crates , clippy :: useless_attribute)] extern "
            "crate core as __core ; __core :: compile_error ! {\"token groups nested more than "
            "1024 levels deep are not supported\"}} ;");
  // With a limit of 1024, the first group too deep has span 1024 % 100 = 24. The closing bracket
  // in the pattern keeps a span such as 240 from matching.
  EXPECT_NE(describe(tamro::test::decode_output(e.received.data).tokens).find("@24]"),
            std::string::npos);
}

TEST(BridgeEntry, engine_failures_come_back_as_messages_never_as_exceptions) {
  struct Case {
    const char* name;
    Expansion got;
    const char* message;
  };
  // The expansions run while the table is being filled. In the second case the position is 1
  // because the single tag byte has already been read when the close is found to match nothing.
  const Case cases[] = {
      {"unknown kind", expand(7, ""), "tamro_derive bridge: unknown derive kind 7"},
      {"malformed input", expand(tamro_derive_serialize, bytes({10})),
       "tamro_derive bridge: malformed token buffer: group close without an open group at byte 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.status, tamro_status_panicked) << c.name;
    EXPECT_EQ(c.got.received.calls, 1) << c.name;
    EXPECT_EQ(c.got.received.data, c.message) << c.name;
  }
}

TEST(BridgeEntry, the_barrier_catches_every_exception_and_keeps_its_message) {
  struct Case {
    std::string (*body)(void*);
    int status;
    const char* message;
  };
  // The return types are spelled out because a body that only throws would be deduced as void and
  // would not convert to the function pointer. The thrown 42 has no message to keep, so a fixed
  // text stands in for it.
  const Case cases[] = {
      {[](void*) -> std::string { return "tokens"; }, tamro_status_ok, "tokens"},
      {[](void*) -> std::string { tamro::panic("forgot to check for errors"); },
       tamro_status_panicked, "forgot to check for errors"},
      {[](void*) -> std::string { tamro::unreachable("checked in tamro_derive_internals"); },
       tamro_status_panicked,
       "internal error: entered unreachable code: checked in tamro_derive_internals"},
      {[](void*) -> std::string { throw std::length_error("vector too long"); },
       tamro_status_panicked, "vector too long"},
      {[](void*) -> std::string { throw 42; }, tamro_status_panicked,
       "tamro_derive engine: unknown C++ exception"},
  };
  for (const Case& c : cases) {
    Received r;
    EXPECT_EQ(tamro::bridge::run_guarded(c.body, nullptr, receive, &r), c.status) << c.message;
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.data, c.message);
  }
}

TEST(BridgeEntry, an_unfinished_error_collector_panics_unless_another_panic_unwinds) {
  struct Case {
    std::string (*body)(void*);
    const char* message;
  };
  const Case cases[] = {
      {[](void*) -> std::string {
         // The collector needs a name to live until the end of the body. Its destructor runs after
         // the return value is built, and the panic raised there replaces that value.
         const auto collector = tamro::internals::ErrorCollector::start();
         return "unreachable";
       },
       "forgot to check for errors"},
      {[](void*) -> std::string {
         const auto collector = tamro::internals::ErrorCollector::start();
         // Here the destructor runs while this panic is unwinding. A second exception leaving it
         // would terminate the program, so it must stay silent and let the first message through.
         tamro::panic("the first panic");
       },
       "the first panic"},
  };
  for (const Case& c : cases) {
    Received r;
    EXPECT_EQ(tamro::bridge::run_guarded(c.body, nullptr, receive, &r), tamro_status_panicked);
    EXPECT_EQ(r.data, c.message);
  }
}
