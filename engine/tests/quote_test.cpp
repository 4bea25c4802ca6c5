/*
 * Exercises the templates that build generated Rust code: placeholders, repetitions, spans,
 * spacing, panics on faulty templates and the cache of lexed templates. The `quote` functions take
 * a template and named arguments, and those in `tamro::gen` also expand the word `PRIVATE`. Checks
 * on text alone use `to_text`, while `spanned` also shows which span each token carries and so
 * where it came from. The cache tests open a `TemplateCacheScope` on a cache and then call `quote`
 * as usual.
 */
#include "syntax/quote.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "base/panic.hpp"
#include "gen/quote.hpp"
#include "syntax/ast.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

using namespace tamro::syntax;
using tamro::List;

namespace {

// Tokens with their spans: `name@3`; call-site tokens are written bare, groups as `(...)@3`.
void write_spanned(const TokenSequence& tokens, std::string& out) {
  for (const TokenTree& t : tokens) {
    // The string is shared by the recursive calls, so its last character tells whether a group has
    // just been opened and the space must be left out.
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    if (t.is_group()) {
      static constexpr const char* open[] = {"(", "{", "[", "<"};
      static constexpr const char* close[] = {")", "}", "]", ">"};
      // The delimiter's numeric value is the index, so both tables must list the brackets in the
      // order of the enum's values.
      const auto d = static_cast<int>(t.delimiter);
      out += open[d];
      write_spanned(t.stream, out);
      out += close[d];
    } else if (t.is_punct()) {
      // Punctuation is written one character at a time whatever its spacing, so `::` at span 7
      // reads `:@7 :@7`.
      out += t.punct;
    } else {
      out += t.text;
    }
    if (!t.span.is_call_site()) {
      out += '@';
      out += std::to_string(t.span.index());
    }
  }
}

std::string spanned(const TokenSequence& tokens) {
  std::string out;
  write_spanned(tokens, out);
  return out;
}

// The default span is not the call site, so interpolated tokens can be told from plain template
// text in `spanned` output.
TokenSequence tokens_of(std::initializer_list<const char*> idents, Span span = Span(3)) {
  TokenSequence seq;
  for (const char* i : idents) seq.push_ident(i, span);
  return seq;
}

// Only a `tamro::Panic` is caught; another exception passes through and fails the test. A normal
// return gives a marker that matches none of the expected messages.
std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const tamro::Panic& p) {
    return p.message();
  }
  return "<no panic>";
}

}  // namespace

TEST(Quote, templates_give_their_rust_text) {
  TokenSequence ig;  // no generics
  TokenSequence body;
  body.push_ident("body");
  const Identifier ident("S", Span(5));
  TokenSequence qualified;  // `<T as A>::B`
  qualified.push_punct('<');
  qualified.push_ident("T");
  qualified.push_ident("as");
  qualified.push_ident("A");
  qualified.push_punct('>');
  push_operator(qualified, "::");
  qualified.push_ident("B");
  const List<TokenSequence> arms = {tokens_of({"x"}), tokens_of({"y"}), tokens_of({"z"})};
  const List<Identifier> bindings = {Identifier("__field0", Span::call_site()),
                                            Identifier("__field1", Span::call_site())};
  const List<TokenSequence> none;

  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The texts are computed while this table is built, so a panic in one row ends the test before
  // the first comparison. `##` writes one `#`. In `#(#b: #ty),*` the list sets the number of
  // rounds and the single `ty` is repeated in each. The separator goes between elements only, so
  // the last comma of `(#(#b),*,)` comes from the template, and an empty list gives no rounds. In
  // `<#ty` the `<` is made to stand alone, as it could otherwise join the `<` that `ty` begins
  // with.
  const std::vector<Case> cases = {
      {"attributes_and_nested_groups",
       to_text(quote("#[automatically_derived] impl #ig _tamro::Serialize for #ident { fn f() "
                     "{ #body } }",
                     {{"ig", ig}, {"ident", ident}, {"body", body}})),
       "# [automatically_derived] impl _tamro :: Serialize for S {fn f () {body}}"},
      {"inner_attribute_and_doc_hidden", to_text(quote("#![allow(x)] #[doc(hidden)] struct V;")),
       "#! [allow (x)] # [doc (hidden)] struct V ;"},
      {"escaped_hash", to_text(quote("## ident ##(x)")), "# ident # (x)"},
      {"private_path", to_text(tamro::gen::quote("PRIVATE::Ok(#v)", {{"v", ident}})),
       "_tamro :: __private229 :: Ok (S)"},
      {"constructor_call",
       to_text(tamro::gen::quote(
           "PRIVATE::Ok(#ctor(#(#bindings),*))",
           {{"ctor", tokens_of({"S"}, Span::call_site())}, {"bindings", bindings}})),
       "_tamro :: __private229 :: Ok (S (__field0 , __field1))"},
      {"repetition_with_separator", to_text(quote("[#(#arms),*]", {{"arms", arms}})),
       "[x , y , z]"},
      {"repetition_without_separator", to_text(quote("#(#arms;)*", {{"arms", arms}})),
       "x ; y ; z ;"},
      {"trailing_separator_written_outside", to_text(quote("(#(#b),*,)", {{"b", bindings}})),
       "(__field0 , __field1 ,)"},
      {"empty_list_writes_nothing", to_text(quote("f(#(#a),*)", {{"a", none}})), "f ()"},
      {"scalar_repeats_beside_list",
       to_text(quote("#(#b: #ty),*", {{"b", bindings}, {"ty", qualified}})),
       "__field0 : < T as A > :: B , __field1 : < T as A > :: B"},
      {"list_elements_inside_groups",
       to_text(quote("#(#b => { #arms })*",
                     {{"b", List<Identifier>{ident, ident, ident}}, {"arms", arms}})),
       "S => {x} S => {y} S => {z}"},
      {"joint_punct_before_placeholder_stands_alone",
       to_text(quote("<#ty as _tamro::Deserialize>::deserialize", {{"ty", qualified}})),
       "< < T as A > :: B as _tamro :: Deserialize >:: deserialize"},
      {"lifetimes_stay_joint", to_text(quote("&'static [&'__a str]")), "& 'static [& '__a str]"},
      {"builder_literals",
       to_text(quote("f(#s, #n, #m, #k, #t, #f, #bs)", {{"s", "a \"q\""},
                                                        {"n", usize_lit(2)},
                                                        {"m", u32_lit(7)},
                                                        {"k", u64_lit(18446744073709551615u)},
                                                        {"t", true},
                                                        {"f", false},
                                                        {"bs", byte_string_lit("ab")}})),
       "f (\"a \\\"q\\\"\" , 2usize , 7u32 , 18446744073709551615u64 , true , false , b\"ab\")"},
      {"optional_tokens",
       to_text(
           quote("#dep impl #none X", {{"dep", tamro::Optional<TokenSequence>(tokens_of({"dep"}))},
                                       {"none", tamro::Optional<TokenSequence>()}})),
       "dep impl X"},
      {"owned_argument_used_twice", to_text(quote("#x + #x", {{"x", tokens_of({"value"})}})),
       "value + value"},
      {"owned_list_used_twice",
       to_text(quote("#(#l)* #(#l)*",
                     {{"l", List<TokenSequence>{tokens_of({"a"}), tokens_of({"b"})}}})),
       "a b a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(Quote, generator_sized_template_reads_like_its_output) {
  const List<Identifier> members = {Identifier("__field0", Span::call_site()),
                                           Identifier("__field1", Span::call_site())};
  TokenSequence lifetime;
  push_lifetime(lifetime, "de");
  // The comma is inside `#(#members,)*` and so follows each member, which lets `__ignore` come
  // next even when there are no members. `#lt` is filled twice from one argument.
  const TokenSequence out = tamro::gen::quote(
      "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field<#lt> { #(#members,)* "
      "__ignore, } #[automatically_derived] impl<'de> _tamro::Deserialize<'de> for __Field<#lt> "
      "{ #[inline] fn deserialize<__D>(__deserializer: __D) -> PRIVATE::Result<Self, __D::Error> "
      "where __D: _tamro::Deserializer<'de>, { _tamro::Deserializer::deserialize_identifier("
      "__deserializer, __FieldVisitor) } }",
      {{"lt", lifetime}, {"members", members}});
  EXPECT_EQ(to_text(out),
            "# [allow (non_camel_case_types)] # [doc (hidden)] enum __Field < 'de > {__field0 , "
            "__field1 , __ignore ,} # [automatically_derived] impl < 'de > _tamro :: Deserialize "
            "< 'de > for __Field < 'de > {# [inline] fn deserialize < __D > (__deserializer : "
            "__D) -> _tamro :: __private229 :: Result < Self , __D :: Error > where __D : "
            "_tamro :: Deserializer < 'de >, {_tamro :: Deserializer :: deserialize_identifier "
            "(__deserializer , __FieldVisitor)}}");
}

TEST(Quote, spans_call_site_given_span_and_interpolated_spans) {
  // No template or span run below uses 5, so `S@5` can only come from this argument.
  const Identifier ident("S", Span(5));
  struct Case {
    const char* name;
    TokenSequence tokens;
    std::string expected;
  };
  // Template text takes the call site or the span given to `quote_spanned`, and so do plain values
  // such as `"n"` and `true`; interpolated tokens keep their own. `#@f(...)` gives the template
  // text inside it the span bound to `f` and drops its parentheses. An inner run wins over the
  // outer one: with `p` at 4, `self` and `0` follow `c` to the call site, `__s` gets 2, and the
  // dots, `values`, the comma and the inner group get 4. The `__private229` segment stays at the
  // call site in a run or a spanned template.
  const std::vector<Case> cases = {
      {"call_site", tamro::gen::quote("fn f(#i) -> PRIVATE::Result {}", {{"i", ident}}),
       "fn f (S@5) - > _tamro : : __private229 : : Result {}"},
      {"spanned",
       quote_spanned(Span(7), "x(#i, #s, #t) {}", {{"i", ident}, {"s", "n"}, {"t", true}}),
       "x@7 (S@5 ,@7 \"n\"@7 ,@7 true@7)@7 {}@7"},
      {"spanned_private_ident_stays_at_call_site",
       tamro::gen::quote_spanned(Span(7), "PRIVATE::Default::default()"),
       "_tamro@7 :@7 :@7 __private229 :@7 :@7 Default@7 :@7 :@7 default@7 ()@7"},
      {"interpolated_tokens_keep_their_spans",
       quote_spanned(Span(7), "[#t]", {{"t", tokens_of({"a", "b"}, Span(9))}}), "[a@9 b@9]@7"},
      {"syntax_nodes_print_with_their_spans",
       quote("impl<#lt> X<#lt>", {{"lt", LifetimeName(Span(4), Identifier("a", Span(4)))}}),
       "impl < '@4 a@4 > X < '@4 a@4 >"},
      {"literal_helpers_take_a_span", quote("#n", {{"n", usize_lit(1, Span(4))}}), "1usize@4"},
      {"span_run_respans_template_text_only",
       quote("#@f(_tamro::Serialize::serialize)(&#v, __s)",
             {{"f", Span(6)}, {"v", tokens_of({"x"}, Span(9))}}),
       "_tamro@6 :@6 :@6 Serialize@6 :@6 :@6 serialize@6 (& x@9 , __s)"},
      {"span_run_groups_and_nesting",
       quote("#@p((#@c(self) .values. #@c(0), #@q(__s)))",
             {{"p", Span(4)}, {"q", Span(2)}, {"c", Span::call_site()}}),
       "(self .@4 values@4 .@4 0 ,@4 __s@2)@4"},
      {"span_run_inside_a_spanned_template", quote_spanned(Span(7), "a #@p(b) c", {{"p", Span(4)}}),
       "a@7 b@4 c@7"},
      {"span_run_with_a_word_keeps_the_kept_segment",
       tamro::gen::quote("#@p(PRIVATE::de::missing_field)(n)", {{"p", Span(4)}}),
       "_tamro@4 :@4 :@4 __private229 :@4 :@4 de@4 :@4 :@4 missing_field@4 (n)"},
  };
  for (const Case& c : cases) EXPECT_EQ(spanned(c.tokens), c.expected) << c.name;
}

TEST(Quote, frames_share_placeholders_and_words) {
  QuoteFrame frame;
  // Frame bindings may stay unused: the first template ignores `site` and the second ignores `ty`,
  // while an unused call argument is a panic.
  frame.bind("ty", tokens_of({"S"}, Span(5)));
  frame.bind("site", Span(8));
  // The flags go with the segments and mark those that keep their own span. Inside `#@site(RT::f)`
  // the segment `rt` therefore takes 8, but `v1` remains at 3.
  frame.add_word(QuoteWord{
      "RT", {Identifier("rt", Span::call_site()), Identifier("v1", Span(3))}, {false, true}});
  EXPECT_EQ(spanned(quote(frame, "impl X for #ty { #v }", {{"v", tokens_of({"v"}, Span(2))}})),
            "impl X for S@5 {v@2}");
  EXPECT_EQ(spanned(quote(frame, "RT::Ok(#@site(RT::f))")),
            "rt : : v1@3 : : Ok (rt@8 :@8 :@8 v1@3 :@8 :@8 f@8)");
  // A call argument does not override a frame placeholder of the same name; the clash is refused.
  EXPECT_EQ(panic_message([&] {
              quote(frame, "#ty", {{"ty", tokens_of({"T"})}});
            }),
            "quote: argument `ty` is also a frame placeholder in template `#ty`");
  // Spans and values share one set of names but not their use: a span serves `#@name(...)` and
  // tokens serve `#name`, and mixing them up panics in either direction.
  EXPECT_EQ(panic_message([&] { quote(frame, "#site"); }),
            "quote: span `#site` used as a value in template `#site`");
  EXPECT_EQ(panic_message([] { quote("#@nope(x)"); }),
            "quote: no argument for `#nope` in template `#@nope(x)`");
  EXPECT_EQ(panic_message([] {
              quote("#@t(x)", {{"t", tokens_of({"t"})}});
            }),
            "quote: `#@t` names no span in template `#@t(x)`");
}

TEST(Quote, spacing_of_template_punctuation) {
  // In the expected string, `::` gives `:j :a`, `=>` gives `=j >a` and the lifetime `'j`. The two
  // commas are the one after `#x` and the single separator between `p` and `q`.
  const TokenSequence out =
      quote("a::b => 'a #x, #(#l),*",
            {{"x", tokens_of({"x"})},
             {"l", List<TokenSequence>{tokens_of({"p"}), tokens_of({"q"})}}});
  std::string spacing;
  for (const TokenTree& t : out) {
    if (t.is_punct())
      spacing += std::string(1, t.punct) + (t.spacing == Spacing::Joint ? "j " : "a ");
  }
  // The `'` of a lifetime is joint; the `,` separators stand alone.
  EXPECT_EQ(spacing, ":j :a =j >a 'j ,a ,a ");
}

TEST(Quote, quote_into_appends) {
  TokenSequence out = tokens_of({"before"}, Span::call_site());
  quote_into(out, "after");
  // The span applies to the appended tokens only; `before` stays bare in the result.
  quote_spanned_into(out, Span(2), "spanned");
  EXPECT_EQ(spanned(out), "before after spanned@2");
}

TEST(Quote, push_helpers) {
  TokenSequence out;
  push_lifetime(out, "de", Span(1));
  push_operator(out, "=>");
  push_operator(out, "::", Span(2));
  EXPECT_EQ(to_text(out), "'de => ::");
  EXPECT_EQ(spanned(out), "'@1 de@1 = > :@2 :@2");
  EXPECT_EQ(out[0].spacing, Spacing::Joint);
  // Index 3 is the `>` that ends `=>`. It stands alone, which keeps the operator apart from the
  // `::` after it in the text.
  EXPECT_EQ(out[3].spacing, Spacing::Alone);
}

TEST(Quote, template_mistakes_are_panics) {
  // Only the lengths of these lists matter, so their elements are empty sequences.
  const List<TokenSequence> two = {TokenSequence(), TokenSequence()};
  const List<TokenSequence> three = {TokenSequence(), TokenSequence(), TokenSequence()};
  struct Case {
    const char* name;
    // Stored as a function so that the panic is raised inside `panic_message` and not while the
    // table is built.
    std::function<void()> run;
    std::string expected;
  };
  // Lists are not cut to the shorter length: two elements against three is a panic that names
  // both. For `f(#nmae)` with the argument `name`, the missing placeholder is reported rather than
  // the unused argument. Each message ends with the template text, which helps to find the call.
  const std::vector<Case> cases = {
      {"unknown_placeholder",
       [] {
         quote("f(#nmae)", {{"name", true}});
       },
       "quote: no argument for `#nmae` in template `f(#nmae)`"},
      {"argument_given_twice",
       [] {
         quote("#a", {{"a", true}, {"a", false}});
       },
       "quote: argument `a` given twice in template `#a`"},
      {"unused_argument",
       [] {
         quote("f()", {{"name", true}});
       },
       "quote: argument `name` is not used in template `f()`"},
      {"list_outside_repetition",
       [&] {
         quote("#l", {{"l", two}});
       },
       "quote: list `#l` used outside a repetition `#(...)*` in template `#l`"},
      {"repetition_without_list",
       [] {
         quote("#(#x)*", {{"x", true}});
       },
       "quote: repetition without a list in template `#(#x)*`"},
      {"lists_of_different_lengths",
       [&] {
         quote("#(#a #b)*", {{"a", two}, {"b", three}});
       },
       "quote: lists of different lengths in one repetition (`#a` has 2, `#b` has 3) in "
       "template `#(#a #b)*`"},
      {"repetition_without_star",
       [&] {
         quote("#(#a),", {{"a", two}});
       },
       "quote: expected `*` after a repetition `#(...)` in template `#(#a),`"},
      {"nested_repetition",
       [&] {
         quote("#( #(#a)* )*", {{"a", two}});
       },
       "quote: nested repetition in template `#( #(#a)* )*`"},
  };
  for (const Case& c : cases) EXPECT_EQ(panic_message(c.run), c.expected) << c.name;
  // Just this phrase is looked for, so the rest of the message is free to differ.
  EXPECT_NE(panic_message([] { quote("f(\"unterminated)"); }).find("quote: unlexable text"),
            std::string::npos);
}

TEST(Quote, a_template_cache_gives_each_use_its_own_spans_and_arguments) {
  const List<Identifier> fields = {Identifier("a", Span(2)), Identifier("b", Span(3))};
  // The same calls are run with and without the cache, so a difference in the output can only come
  // from caching.
  const auto uses = [&] {
    std::string out;
    // One template is used with three spans in a row; a cache that stored the spans of the first
    // use would show them in the later ones.
    for (const Span span : {Span::call_site(), Span(7), Span(8)}) {
      out += spanned(quote_spanned(span, "f(#(#v),*) { ## }", {{"v", fields}})) + " | ";
    }
    out += spanned(tamro::gen::quote("PRIVATE::g(#x)", {{"x", fields[0]}}));
    return out;
  };
  // Has to run before the scope is opened, to get a reference made without this cache.
  const std::string uncached = uses();
  TemplateCache cache;
  // Being a named variable, the scope stays in force until the test ends, and being declared after
  // the cache, it is destroyed first.
  const TemplateCacheScope scope(cache);
  EXPECT_EQ(uses(), uncached);
  // The previous run met an empty cache; this one finds the templates already lexed.
  EXPECT_EQ(uses(), uncached);
  EXPECT_NE(panic_message([] { quote("f(\"unterminated)"); }).find("quote: unlexable text"),
            std::string::npos);
}

// The thread's cache outlives every derive call: the second call finds the template lexed.
TEST(Quote, the_thread_cache_keeps_templates_from_one_scope_to_the_next) {
  TemplateCache& cache = TemplateCache::thread_cache();
  EXPECT_EQ(&cache, &TemplateCache::thread_cache());
  const auto use = [&] {
    // The scope ends with each call, so the second use opens a new one on the same cache.
    const TemplateCacheScope scope(cache);
    return spanned(
        quote_spanned(Span(4), "kept_across_calls(#x)", {{"x", Identifier("a", Span(2))}}));
  };
  const std::string first = use();
  // Taken as a starting value and not compared with a fixed number, because the thread's cache may
  // already hold templates from earlier tests.
  const std::size_t kept = cache.size();
  EXPECT_EQ(use(), first);
  EXPECT_EQ(cache.size(), kept);
}

TEST(Quote, a_template_cache_forgets_everything_only_beyond_its_bound) {
  TemplateCache cache;
  const TemplateCacheScope scope(cache);
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("t" + std::to_string(i) + "()");
  for (std::size_t i = 0; i < 4096; ++i) quote(texts[i]);
  // At exactly 4096 entries `trim` removes nothing, so the bound itself is still allowed.
  cache.trim();
  EXPECT_EQ(cache.size(), 4096u);
  // Adds the other 904 templates. Passing the bound drops nothing by itself, as the size of 5000
  // below shows; that is left to `trim`.
  for (std::size_t i = 4096; i < texts.size(); ++i) quote(texts[i]);
  EXPECT_EQ(to_text(quote(texts[17])), "t17 ()");
  // Template 17 was still held, so asking for it again added no entry.
  EXPECT_EQ(cache.size(), texts.size());
  cache.trim();
  // Beyond the bound the whole cache is emptied, not just the 904 extra entries, and it can be
  // filled again afterwards.
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(to_text(quote(texts[4999])), "t4999 ()");
}

TEST(Quote, a_template_cache_lexes_again_a_run_time_text_whose_storage_is_reused) {
  TemplateCache cache;
  const TemplateCacheScope scope(cache);
  std::string text = "first(x)";
  EXPECT_EQ(to_text(quote(text)), "first (x)");
  // Both texts have 8 characters, so the string is rewritten in place with the same address and
  // length. A cache that recognised templates by these alone would return the tokens of
  // `first(x)`.
  text.replace(0, text.size(), "other[y]");
  EXPECT_EQ(to_text(quote(text)), "other [y]");
}
