// Token building for a realistic large impl: the Serialize implementation of a 50-field struct,
// built the way the generators build it (one template per field statement, then the body, the
// impl and the const-block frame).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/list.hpp"
#include "gen/quote.hpp"
#include "syntax/lexer.hpp"
#include "syntax/quote.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;
using tamro::List;

namespace {

constexpr int kFields = 50;

// Counts nested tokens too: a group is 1 plus whatever its stream holds, so an empty group still
// adds 1.
std::size_t count_tokens(const TokenSequence& tokens) {
  std::size_t n = 0;
  for (const TokenTree& t : tokens) n += 1 + (t.is_group() ? count_tokens(t.stream) : 0);
  return n;
}

// Builds the tokens from the inside out: a statement per field, the function body around them,
// then the impl, then the const block. Each finished sequence becomes an argument of the next
// template, so inner tokens pass through several substitutions, as nested templates require.
TokenSequence serialize_impl(const List<Identifier>& fields) {
  const Identifier self_binding("self", Span::call_site());
  List<TokenSequence> stmts;
  List<TokenSequence> lens;
  stmts.reserve(fields.size());
  lens.reserve(fields.size());
  for (const Identifier& field : fields) {
    // The field is passed in twice, unraw() for the name argument and the identifier itself for
    // the member access after self.
    stmts.push_back(
        quote("_tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, #name, "
              "&#self_.#member)?;",
              {{"name", field.unraw()}, {"self_", self_binding}, {"member", field}}));
    // One literal per field, so that the length expression below has as many terms as there are
    // statements.
    lens.push_back(quote("1"));
  }
  // The repetition puts a plus before each item: two fields would give "false as usize + 1 + 1",
  // and an empty list leaves just "false as usize", which is still a valid expression.
  TokenSequence body = quote(
      "let mut __tamro_state = _tamro::Serializer::serialize_struct(__serializer, #name, false as "
      "usize #(+ #lens)*)?; #(#stmts)* _tamro::ser::SerializeStruct::end(__tamro_state)",
      {{"name", "Big"}, {"lens", std::move(lens)}, {"stmts", std::move(stmts)}});
  TokenSequence impl = tamro::gen::quote(
      "#[automatically_derived] impl _tamro::Serialize for #ident { fn serialize<__S>(&self, "
      "__serializer: __S) -> PRIVATE::Result<__S::Ok, __S::Error> where __S: _tamro::Serializer, "
      "{ #body } }",
      {{"ident", Identifier("Big", Span(1))}, {"body", std::move(body)}});
  return quote(
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { #[allow(unused_extern_crates, "
      "clippy::useless_attribute)] extern crate tamro as _tamro; "
      "_tamro::__require_tamro_not_tamro_core!(); #impl };",
      {{"impl", std::move(impl)}});
}

List<Identifier> field_idents() {
  List<Identifier> fields;
  for (int i = 0; i < kFields; ++i) {
    // Spans run from 2 to 51 for the 50 fields, distinct from each other and from Span(1), which
    // the type's identifier carries.
    fields.emplace_back("field_number_" + std::to_string(i),
                        Span(static_cast<std::uint32_t>(i + 2)));
  }
  return fields;
}

void BM_QuoteSerializeImpl50Fields(benchmark::State& state) {
  const List<Identifier> fields = field_idents();
  std::size_t tokens = 0;
  for (auto _ : state) {
    TokenSequence out = serialize_impl(fields);
    // The sequence dies with its iteration, so the count is taken here; the fields never change,
    // and the last value stands for all iterations.
    tokens = count_tokens(out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  // An inverted rate of tokens counted in billions: nanoseconds per emitted token.
  state.counters["ns_per_token"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()) * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuoteSerializeImpl50Fields);

// The lexing share of one field statement's template.
void BM_LexFieldTemplate(benchmark::State& state) {
  // The same text as the field statement in serialize_impl; the three copies must stay in step for
  // the figures to be comparable.
  const std::string_view text =
      "_tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, #name, &#self_.#member)?;";
  for (auto _ : state) {
    auto lexed = lex(text, Span::call_site());
    benchmark::DoNotOptimize(lexed);
  }
}
BENCHMARK(BM_LexFieldTemplate);

// One field statement from template to finished tokens, the step that serialize_impl repeats 50
// times; set against BM_LexFieldTemplate, it shows what comes on top of lexing.
void BM_QuoteFieldTemplate(benchmark::State& state) {
  const Identifier self_binding("self", Span::call_site());
  const Identifier field("field_number_7", Span(3));
  for (auto _ : state) {
    TokenSequence out = quote(
        "_tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, #name, "
        "&#self_.#member)?;",
        {{"name", field.unraw()}, {"self_", self_binding}, {"member", field}});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_QuoteFieldTemplate);

}  // namespace
