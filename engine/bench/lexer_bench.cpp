/*
 * Times the lexer on two kinds of Rust source: a generated struct whose size is the benchmark
 * argument, and one short fixed template. For the struct, an untimed first pass checks that the
 * text lexes and counts its tokens, nested ones included. The timed loop then lexes the same text
 * again, and that count turns its time into per-token figures. The template run reports bytes
 * only.
 */
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "syntax/lexer.hpp"

namespace {

// A struct definition of the kind users derive on: doc comments, attributes with string values,
// generics with bounds, and a mix of field types, repeated for `fields` fields.
std::string large_item(std::size_t fields) {
  std::string s;
  // A guess at the text per field that saves regrowth; the string still grows if it falls short.
  s.reserve(fields * 220);
  s += "/// A record with many fields.\n"
       "#[derive(Debug, Clone, Serialize, Deserialize)]\n"
       "#[tamro(rename_all = \"camelCase\", deny_unknown_fields, bound(serialize = \"T: "
       "Serialize\"))]\n"
       "pub struct Record<'a, T: Clone + 'a, const N: usize = 4>\nwhere\n    T: Default,\n{\n";
  for (std::size_t i = 0; i < fields; ++i) {
    const std::string n = std::to_string(i);
    // The four shapes take turns, so an argument divisible by four gives equal shares: 100 fields
    // make 25 of each.
    switch (i % 4) {
      case 0:
        s += "    /// The name of entry " + n + ".\n";
        s += "    #[tamro(rename = \"entry_name_" + n + "\", default)]\n";
        s += "    pub name_" + n + ": &'a str,\n";
        break;
      case 1:
        s += "    #[tamro(skip_serializing_if = \"Option::is_none\", with = "
             "\"crate::codec::opt\")]\n";
        s += "    pub(crate) value_" + n + ": Option<std::collections::HashMap<String, Vec<T>>>,\n";
        break;
      case 2:
        s += "    #[tamro(alias = \"f" + n + "\", alias = \"field_" + n + "\")]\n";
        s += "    matrix_" + n + ": [[f64; N]; 3],\n";
        break;
      default:
        // An ordinary block comment, which Rust treats as white space, unlike the doc comment in
        // the first shape.
        s += "    /* a block comment */ counter_" + n +
             ": (u8, i64, ::core::marker::PhantomData<&'a ()>),\n";
        break;
    }
  }
  s += "}\n";
  return s;
}

// Adds to `n` without resetting it, so the caller must start it at zero.
void count_tokens(const tamro::syntax::TokenSequence& tokens, std::size_t& n) {
  for (const auto& t : tokens) {
    ++n;
    if (t.is_group()) count_tokens(t.stream, n);
  }
}

void BM_lex_large_item(benchmark::State& state) {
  const std::string source = large_item(static_cast<std::size_t>(state.range(0)));
  std::size_t tokens = 0;
  {
    // The braces end this result's life before timing starts. On failure the function returns
    // before the loop, so nothing is measured.
    const auto r = tamro::syntax::lex(source);
    if (!r) {
      state.SkipWithError(r.error().message.c_str());
      return;
    }
    count_tokens(*r, tokens);
  }
  for (auto _ : state) {
    // `r` is destroyed at the end of each pass, so the time covers freeing the tokens as well as
    // making them.
    auto r = tamro::syntax::lex(source, tamro::syntax::Span(1));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens));
  state.counters["bytes"] = static_cast<double>(source.size());
  state.counters["tokens"] = static_cast<double>(tokens);
  // Total tokens over elapsed time, inverted, is seconds per token: a million tokens in 0.02 s
  // give 2e-8, printed as 20n.
  state.counters["ns_per_token"] =
      benchmark::Counter(static_cast<double>(state.iterations() * tokens),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A generator template of typical size: the token builder lexes one on every call.
void BM_lex_template(benchmark::State& state) {
  // The `#name` placeholders are lexed as they stand; nothing is substituted here.
  const std::string source =
      "impl #ig _tamro::Serialize for #ident #tg #where_clause { fn serialize<__S>(&self, "
      "__serializer: __S) -> PRIVATE::Result<__S::Ok, __S::Error> where __S: _tamro::Serializer, "
      "{ #body } }";
  for (auto _ : state) {
    auto r = tamro::syntax::lex(source);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

}  // namespace

// Two sizes show whether the cost per token stays level as the input grows.
BENCHMARK(BM_lex_large_item)->Arg(100)->Arg(2000);
BENCHMARK(BM_lex_template);
