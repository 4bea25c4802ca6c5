#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "lib.hpp"
#include "syntax/lexer.hpp"

using namespace tamro::syntax;

namespace {

// The struct of the expansion benchmark in scripts/bench: eight fields of mixed types.
constexpr const char* kStruct =
    "pub struct S { a: u8, b: u32, c: i64, d: String, e: Option<u16>, f: Vec<u8>, g: bool, h: "
    "f64 }";

// One whole `Serialize` derive inside the engine: parse, model, checks, generation, frame. The
// input is lexed once; each iteration gets a copy, as the bridge hands one over per call.
void BM_DeriveSerializeStruct(benchmark::State& state) {
  LexResult lexed = lex(kStruct, Span::call_site());
  if (!lexed) {
    state.SkipWithError("the struct does not lex");
    return;
  }
  const TokenSequence input = std::move(lexed).value();
  for (auto _ : state) {
    TokenSequence output = tamro::derive_serialize(input);
    benchmark::DoNotOptimize(output);
  }
}

}  // namespace

BENCHMARK(BM_DeriveSerializeStruct);
