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

// The same shape with container and field attributes, as the expansion benchmark's
// Deserialize crate writes it.
constexpr const char* kAttributedStruct =
    "#[tamro(rename_all = \"camelCase\")] pub struct Record0 { #[tamro(rename = \"id_0\")] pub "
    "id: u64, pub name: String, #[tamro(default)] pub count: u32, pub tags: Vec<String>, "
    "#[tamro(skip_serializing_if = \"Option::is_none\")] pub note: Option<String>, pub ratio: "
    "f64, pub active: bool, pub offset: i64 }";

// Six variants of every shape, externally tagged.
constexpr const char* kEnum =
    "pub enum E { A, B(u32), C(String, u8), D { x: u64, y: Option<String> }, E(Vec<u8>), F { z: "
    "bool } }";

// One whole derive inside the engine: parse, model, checks, generation, frame. The input is
// lexed once; each iteration gets a copy, as the bridge hands one over per call.
void derive(benchmark::State& state, const char* item, TokenSequence (*generate)(TokenSequence)) {
  LexResult lexed = lex(item, Span::call_site());
  if (!lexed) {
    state.SkipWithError("the item does not lex");
    return;
  }
  const TokenSequence input = std::move(lexed).value();
  for (auto _ : state) {
    TokenSequence output = generate(input);
    benchmark::DoNotOptimize(output);
  }
}

void BM_DeriveSerializeStruct(benchmark::State& state) {
  derive(state, kStruct, tamro::derive_serialize);
}
void BM_DeriveDeserializeStruct(benchmark::State& state) {
  derive(state, kAttributedStruct, tamro::derive_deserialize);
}
void BM_DeriveSerializeEnum(benchmark::State& state) {
  derive(state, kEnum, tamro::derive_serialize);
}
void BM_DeriveDeserializeEnum(benchmark::State& state) {
  derive(state, kEnum, tamro::derive_deserialize);
}

}  // namespace

BENCHMARK(BM_DeriveSerializeStruct);
BENCHMARK(BM_DeriveDeserializeStruct);
BENCHMARK(BM_DeriveSerializeEnum);
BENCHMARK(BM_DeriveDeserializeEnum);
