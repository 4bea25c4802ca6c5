// The engine half of the bridge on a large item: decoding the input buffer and encoding the
// output, as every derive call does once each.

#include <benchmark/benchmark.h>

#include <string>

#include "bridge/codec.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;

namespace {

// A struct of `fields` fields, each `#[tamro(rename = "field_N")] pub field_N:
// Vec<Option<(u32, &'a str)>>,`, every token with its own span like rustc's input.
TokenSequence large_item(int fields) {
  // Spans are handed out in building order, so a group is numbered after its contents. Each field
  // uses 24 numbers: field 0 takes 1 to 24, from `rename` to the closing comma, and field 1 starts
  // at 25. The codec writes spans as varints, so from 128 on, reached in the sixth field, they
  // leave the one-byte path, and from 16384 on they take three bytes.
  std::uint32_t span = 1;
  TokenSequence body;
  for (int i = 0; i < fields; ++i) {
    const std::string name = "field_" + std::to_string(i);
    TokenSequence args;
    args.push_ident("rename", Span(span++));
    args.push_punct('=', Spacing::Alone, Span(span++));
    args.push_literal("\"" + name + "\"", Span(span++));
    TokenSequence attr;
    attr.push_ident("tamro", Span(span++));
    attr.push_group(Delimiter::Parenthesis, std::move(args), Span(span++));
    body.push_punct('#', Spacing::Alone, Span(span++));
    body.push_group(Delimiter::Bracket, std::move(attr), Span(span++));
    body.push_ident("pub", Span(span++));
    body.push_ident(name, Span(span++));
    body.push_punct(':', Spacing::Alone, Span(span++));
    TokenSequence tuple;
    tuple.push_ident("u32", Span(span++));
    tuple.push_punct(',', Spacing::Alone, Span(span++));
    tuple.push_punct('&', Spacing::Alone, Span(span++));
    // A lifetime is two tokens here: a joint apostrophe, then the name without it.
    tuple.push_punct('\'', Spacing::Joint, Span(span++));
    tuple.push_ident("a", Span(span++));
    tuple.push_ident("str", Span(span++));
    // Only the first character is tested, so the four strings become ident, `<`, ident, `<`.
    for (const char* t : {"Vec", "<", "Option", "<"}) {
      if (t[0] == '<')
        body.push_punct('<', Spacing::Alone, Span(span++));
      else
        body.push_ident(t, Span(span++));
    }
    body.push_group(Delimiter::Parenthesis, std::move(tuple), Span(span++));
    // Joint because the second `>` follows at once.
    body.push_punct('>', Spacing::Joint, Span(span++));
    body.push_punct('>', Spacing::Alone, Span(span++));
    body.push_punct(',', Spacing::Alone, Span(span++));
  }
  // The wrapper adds seven tokens, the brace group included, so an item has 24 * fields + 7
  // tokens: 48007 for 2000 fields.
  TokenSequence item;
  item.push_ident("struct", Span(span++));
  item.push_ident("Large", Span(span++));
  item.push_punct('<', Spacing::Alone, Span(span++));
  item.push_punct('\'', Spacing::Joint, Span(span++));
  item.push_ident("a", Span(span++));
  item.push_punct('>', Spacing::Alone, Span(span++));
  item.push_group(Delimiter::Brace, std::move(body), Span(span++));
  return item;
}

// A group counts as one token plus its contents. The close record that the encoder writes for it
// is not counted.
std::size_t count_tokens(const TokenSequence& tokens) {
  std::size_t n = 0;
  for (const TokenTree& t : tokens) n += 1 + (t.is_group() ? count_tokens(t.stream) : 0);
  return n;
}

// Call this after the timing loop, when `iterations()` holds the final count. `tokens` is the
// count for one iteration, because the iteration-invariant flag does the multiplying: 48007 tokens
// in 1.68 ms give 35 ns per token.
void set_rates(benchmark::State& state, std::size_t bytes, std::size_t tokens) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Shown in seconds with an SI prefix: "35n" is 35 ns per token.
  state.counters["time_per_token"] = benchmark::Counter(
      static_cast<double>(tokens),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_bridge_decode(benchmark::State& state) {
  const TokenSequence item = large_item(static_cast<int>(state.range(0)));
  // Encoded once, outside the timing. The buffer must hold plain token records, since the decoder
  // has no case for a text record and would panic on its tag.
  const std::string buffer = tamro::bridge::encode_tokens(item);
  // The decoded result is a temporary, so freeing its sequences and strings is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(tamro::bridge::decode_tokens(buffer));
  set_rates(state, buffer.size(), count_tokens(item));
}

// The derive's own decode: the parser's flat form, texts pointing into the buffer.
void BM_bridge_decode_flat(benchmark::State& state) {
  const TokenSequence item = large_item(static_cast<int>(state.range(0)));
  const std::string buffer = tamro::bridge::encode_tokens(item);
  // The result holds views into `buffer`, which therefore has to outlive every iteration.
  for (auto _ : state) benchmark::DoNotOptimize(tamro::bridge::decode_token_buffer(buffer));
  set_rates(state, buffer.size(), count_tokens(item));
}

void BM_bridge_encode(benchmark::State& state) {
  const TokenSequence item = large_item(static_cast<int>(state.range(0)));
  // Kept outside the loop because each buffer dies with its iteration. The item never changes, so
  // the last size stands for all of them.
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string buffer = tamro::bridge::encode_tokens(item);
    size = buffer.size();
    benchmark::DoNotOptimize(buffer.data());
  }
  set_rates(state, size, count_tokens(item));
}

void BM_bridge_round_trip(benchmark::State& state) {
  const TokenSequence item = large_item(static_cast<int>(state.range(0)));
  const std::string buffer = tamro::bridge::encode_tokens(item);
  for (auto _ : state) {
    // The decoded temporary lives until the outer encode returns, so its tokens can be passed on
    // without a copy.
    const std::string out =
        tamro::bridge::encode_tokens(tamro::bridge::decode_tokens(buffer).tokens);
    benchmark::DoNotOptimize(out.data());
  }
  // Bytes are counted once per trip, as the input's size, although a trip both reads and writes a
  // buffer.
  set_rates(state, buffer.size(), count_tokens(item));
}

}  // namespace

BENCHMARK(BM_bridge_decode)->Arg(2000);
BENCHMARK(BM_bridge_decode_flat)->Arg(2000);
BENCHMARK(BM_bridge_encode)->Arg(2000);
BENCHMARK(BM_bridge_round_trip)->Arg(2000);
