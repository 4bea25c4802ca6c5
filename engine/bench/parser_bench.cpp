/*
 * Times lexing, decoding, parsing and printing of one generated Rust enum, some stages alone and
 * some combined. Each benchmark builds its text from state.range(0), prepares what it does not
 * measure before the loop, and reports through one shared counter helper afterwards. The results
 * of lex and parse_item are dereferenced directly, so the generated text has to stay acceptable to
 * both.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "bridge/codec.hpp"
#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"

using namespace tamro::syntax;
using tamro::Result;

namespace {

// One large enum in the style of real code: attributes, doc comments, generics, where clauses,
// references, paths with arguments, discriminant-free variants of every shape.
std::string large_item(int variants) {
  std::string text =
      "/// A large enum.\n#[derive(Debug, Clone)]\n#[tamro(tag = \"kind\", rename_all = "
      "\"snake_case\")]\npub enum Large<'a, T: Clone + 'a, const N: usize> where T: "
      "std::fmt::Debug + Send, for<'b> &'b T: IntoIterator {\n";
  for (int i = 0; i < variants; ++i) {
    const std::string n = std::to_string(i);
    // The shape follows i % 4, so 20 variants give five of each shape, and the index in every name
    // keeps the variants distinct.
    switch (i % 4) {
      case 0:
        text += "    /// Unit variant " + n + ".\n    #[tamro(rename = \"u" + n + "\")]\n    Unit" +
                n + ",\n";
        break;
      case 1: text += "    Tuple" + n + "(u8, &'a str, Option<Vec<T>>, [u16; N]),\n"; break;
      case 2:
        text += "    Struct" + n +
                " {\n        #[tamro(default, skip_serializing_if = \"Option::is_none\")]\n"
                "        pub name: Option<std::borrow::Cow<'a, str>>,\n        values: "
                "std::collections::HashMap<String, Box<dyn Fn(&T) -> bool + Send + 'a>>,\n"
                "        raw: *const <T as IntoIterator>::Item,\n    },\n";
        break;
      default:
        text += "    Newtype" + n + "(#[tamro(with = \"module\")] (T, fn(u8) -> u16)),\n";
        break;
    }
  }
  text += "}\n";
  return text;
}

std::size_t count_tokens(const TokenSequence& tokens) {
  std::size_t n = 0;
  for (const TokenTree& t : tokens) {
    ++n;
    // A group adds one for itself plus its contents, and its delimiters are not counted apart:
    // f(a, b) comes to f, the group and three tokens inside, 5 in all.
    if (t.is_group()) n += count_tokens(t.stream);
  }
  return n;
}

// To be called after the timed loop, since state.iterations() has its final value only then.
void set_counters(benchmark::State& state, std::size_t bytes, std::size_t tokens) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // kIsRate divides the token total by the elapsed seconds and kInvert flips the quotient, leaving
  // time per token: 1000 tokens in 50 microseconds give 5e-8 seconds.
  state.counters["ns_per_token"] =
      benchmark::Counter(static_cast<double>(state.iterations() * tokens),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_LexAndParseItem(benchmark::State& state) {
  const std::string text = large_item(static_cast<int>(state.range(0)));
  // Counted from a separate lex before the loop, because count_tokens walks a TokenSequence and
  // the loop produces a TokenBuffer.
  const std::size_t tokens = count_tokens(*lex(text));
  for (auto _ : state) {
    // Lexed into the parser's flat form, as attribute strings are.
    Result<TokenBuffer, LexError> lexed = lex_buffer(text);
    Result<ParsedItem> item = parse_item(*lexed);
    benchmark::DoNotOptimize(item);
  }
  set_counters(state, text.size(), tokens);
}

// What the derive does with its input: the bridge's buffer decoded into the parser's form and
// parsed.
void BM_DecodeAndParseItem(benchmark::State& state) {
  const std::string text = large_item(static_cast<int>(state.range(0)));
  const TokenSequence lexed = *lex(text);
  const std::string buffer = tamro::bridge::encode_tokens(lexed);
  for (auto _ : state) {
    // Encoding happened once above, so an iteration pays for decoding and parsing but not for
    // lexing.
    const tamro::bridge::DecodedBuffer decoded = tamro::bridge::decode_token_buffer(buffer);
    Result<ParsedItem> item = parse_item(decoded.tokens);
    benchmark::DoNotOptimize(item);
  }
  set_counters(state, text.size(), count_tokens(lexed));
}

void BM_ParseItem(benchmark::State& state) {
  const std::string text = large_item(static_cast<int>(state.range(0)));
  const LexResult lexed = lex(text);
  const std::size_t tokens = count_tokens(*lexed);
  for (auto _ : state) {
    // The same lexed tokens serve every iteration, which leaves parsing, and the destruction of
    // its result, as the timed work.
    Result<ParsedItem> item = parse_item(*lexed);
    benchmark::DoNotOptimize(item);
  }
  set_counters(state, text.size(), tokens);
}

void BM_PrintItem(benchmark::State& state) {
  const std::string text = large_item(static_cast<int>(state.range(0)));
  const LexResult lexed = lex(text);
  const Result<ParsedItem> item = parse_item(*lexed);
  const std::size_t tokens = count_tokens(*lexed);
  for (auto _ : state) {
    TokenSequence out = to_tokens(*item);
    benchmark::DoNotOptimize(out);
  }
  set_counters(state, text.size(), tokens);
}

}  // namespace

// The two sizes are a factor of 100 apart, so a cost that grows faster than the input shows up as
// a higher time per token at 2000.
BENCHMARK(BM_LexAndParseItem)->Arg(20)->Arg(2000);
BENCHMARK(BM_DecodeAndParseItem)->Arg(20)->Arg(2000);
BENCHMARK(BM_ParseItem)->Arg(20)->Arg(2000);
BENCHMARK(BM_PrintItem)->Arg(2000);
