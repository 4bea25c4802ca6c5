#pragma once

// The quasi-quoting token builder. A template is Rust source text; inside it
//
//   #name          is replaced by the argument `name` (see QuoteArg for what an argument can be);
//   #(...)*        repeats its contents once per element of the list arguments used inside;
//   #(...),*       the same with a separator token between elements (none after the last);
//   #@name(...)    writes the tokens inside the parentheses (not the parentheses themselves) with
//                  the span argument `name` instead of the template's span: a run of template
//                  text that must point at user source. Runs nest; placeholders inside keep
//                  their own spans, as everywhere;
//   ##             is a literal `#`.
//
// Every other `#` is plain text, so attributes read as written: `#[automatically_derived]`.
// A placeholder without an argument, an argument the template never uses or gives twice, a list
// used outside a repetition and a repetition without a list are internal errors (panics), so
// template typos fail loudly in tests.
//
//   quote("impl #ig _tamro::Serialize for #ident #tg #where_clause { #body }",
//         {{"ig", ig}, {"ident", ident}, {"tg", tg}, {"where_clause", where}, {"body", body}})
//   quote("#(#bindings),*", {{"bindings", bindings}})
//   quote("#@field_span(_tamro::Serialize::serialize)(#value, __serializer)",
//         {{"field_span", span}, {"value", value}})
//
// A `QuoteFrame` holds what every template of one generator call shares: placeholders (the
// generics views, the target type) that a template may use or not, and words, bare identifiers
// of the template text that stand for a path (the generation layer's `PRIVATE`).
//
// Template tokens carry the call-site span (`quote`) or the given span (`quote_spanned`), and
// so do the string literals and booleans made from text and bool arguments; interpolated tokens,
// identifiers and nodes keep their own spans.
//
// Outside a `TemplateCacheScope` a template is lexed on every use; inside one, once for as long
// as its cache keeps it.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/choice.hpp"
#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// One interpolated value. Lvalues are borrowed for the duration of the call and copied into the
// output; rvalues are moved in, and moved out again when the template uses them once.
// The constructors and the destructor are out of line, so that the many sources that build
// arguments do not each instantiate them for the value choice (about 5% of a generator's group).
class QuoteArg {
 public:
  // Tokens as they are; an absent optional writes nothing.
  QuoteArg(const TokenSequence& tokens);
  QuoteArg(TokenSequence&& tokens);
  QuoteArg(const Optional<TokenSequence>& tokens);
  QuoteArg(Optional<TokenSequence>&& tokens);
  // One token, e.g. a literal from `usize_lit`.
  QuoteArg(const TokenTree& token);
  QuoteArg(TokenTree&& token);
  QuoteArg(const Identifier& ident);
  QuoteArg(Identifier&& ident);
  // Text becomes a string literal.
  QuoteArg(std::string_view text);
  QuoteArg(const char* text);
  QuoteArg(const std::string& text);
  QuoteArg(const TokenText& text);
  // `true` or `false`. Only a real bool: no pointer or integer slips in here.
  template <std::same_as<bool> B>
  QuoteArg(B value) : QuoteArg(Bool{}, value) {}
  // A syntax node, printed with its original spans: `{"ty", field.type}`. Needs the printer's
  // `to_tokens` for the node's type in scope.
  template <class Node>
  requires requires(const Node& node, TokenSequence& out) { to_tokens(node, out); }
  QuoteArg(const Node& node) : QuoteArg(TokenSequence()) {
    to_tokens(node, tamro::get<TokenSequence>(value_));
  }
  // Only for `#@name(...)` runs.
  QuoteArg(Span span);
  // Lists, for repetitions.
  QuoteArg(const List<TokenSequence>& list);
  QuoteArg(List<TokenSequence>&& list);
  QuoteArg(const List<Identifier>& list);
  QuoteArg(List<Identifier>&& list);
  QuoteArg(const QuoteArg&) = delete;
  QuoteArg& operator=(const QuoteArg&) = delete;
  ~QuoteArg();

 private:
  friend class QuoteExpander;
  struct Nothing {};
  struct Bool {};
  QuoteArg(Bool, bool value);
  struct Text {
    std::string_view text;
  };
  using Value = Choice<Nothing, const TokenSequence*, TokenSequence, const TokenTree*, TokenTree,
                       const Identifier*, Identifier, Text, bool, Span, const List<TokenSequence>*,
                       List<TokenSequence>, const List<Identifier>*, List<Identifier>>;
  // Arguments arrive in an initializer list, whose elements are const; owned values are still
  // ours to move out of.
  mutable Value value_;
};

struct QuoteBinding {
  std::string_view name;
  QuoteArg value;
};

using QuoteArgs = std::initializer_list<QuoteBinding>;

// A bare identifier of template text that stands for the path `segments[0]::segments[1]::...`.
// The separators and the segments are template text (they take the template's or the run's
// span), except the segments whose `keeps_span` entry is set, which keep their own.
struct QuoteWord {
  std::string word;
  List<Identifier> segments;
  List<bool> keeps_span;
};

// The shared placeholders and words of a family of templates. A frame owns its values; a
// template may use any of them, or none. A call argument may not reuse a frame name.
class QuoteFrame {
 public:
  QuoteFrame() = default;

  void add_word(QuoteWord word) { words_.push_back(std::move(word)); }
  void bind(std::string name, TokenSequence tokens) {
    tokens_.push_back({std::move(name), std::move(tokens)});
  }
  void bind(std::string name, Span span) { spans_.push_back({std::move(name), span}); }

 private:
  friend class QuoteExpander;
  template <class V>
  struct Entry {
    std::string name;
    V value;
  };
  List<QuoteWord> words_;
  List<Entry<TokenSequence>> tokens_;
  List<Entry<Span>> spans_;
};

// Lexed templates, found by the address of their text. A derive uses a few dozen templates, most
// of them once per field or variant, and every derive of a crate uses the same ones: the engine
// keeps one cache a thread for all its calls (`thread_cache`), so that a template is lexed once
// per compiler thread instead of once per use. A template built at run time is found by its
// address too and checked against its text, so that storage reused for another text is lexed
// again; such templates are why the cache is bounded (`trim`).
class TemplateCache {
 public:
  TemplateCache();
  TemplateCache(const TemplateCache&) = delete;
  TemplateCache& operator=(const TemplateCache&) = delete;
  ~TemplateCache();

  // The cache of this thread, for every derive call it runs.
  static TemplateCache& thread_cache();

  // The tokens of `tmpl`, lexed at the call site: the expander gives every template token its
  // span itself. Null when the text does not lex, which the caller reports. Valid until the next
  // call of `lexed` or `trim`.
  const TokenSequence* lexed(std::string_view tmpl);
  std::size_t size() const;
  // Forgets every template once more are kept than the engine's own few hundred, which only
  // templates built at run time can make; between derive calls, while nothing points into it.
  void trim();

 private:
  struct Entry;
  // Puts entry `entry` in the first free slot from its own.
  void place(std::uint32_t entry);

  List<Entry> entries_;
  // Open addressing by the text's address: entry index + 1, or 0 for a free slot; a power of two
  // in size, at most half full.
  List<std::uint32_t> slots_;
};

// Makes `cache` serve every quote of this thread while the scope lives. Scopes nest; the inner
// one serves until it ends.
class TemplateCacheScope {
 public:
  explicit TemplateCacheScope(TemplateCache& cache);
  TemplateCacheScope(const TemplateCacheScope&) = delete;
  TemplateCacheScope& operator=(const TemplateCacheScope&) = delete;
  ~TemplateCacheScope();

 private:
  TemplateCache* outer_;
};

TokenSequence quote(std::string_view tmpl, QuoteArgs args = {});
TokenSequence quote_spanned(Span span, std::string_view tmpl, QuoteArgs args = {});
TokenSequence quote(const QuoteFrame& frame, std::string_view tmpl, QuoteArgs args = {});
TokenSequence quote_spanned(const QuoteFrame& frame, Span span, std::string_view tmpl,
                            QuoteArgs args = {});
// The same, appending to `out`.
void quote_into(TokenSequence& out, std::string_view tmpl, QuoteArgs args = {});
void quote_spanned_into(TokenSequence& out, Span span, std::string_view tmpl, QuoteArgs args = {});
void quote_into(TokenSequence& out, const QuoteFrame& frame, std::string_view tmpl,
                QuoteArgs args = {});
void quote_spanned_into(TokenSequence& out, const QuoteFrame& frame, Span span,
                        std::string_view tmpl, QuoteArgs args = {});

// Literal tokens. Integers carry their type as suffix (`3usize`).
TokenTree usize_lit(std::uint64_t value, Span span = Span::call_site());
TokenTree u32_lit(std::uint32_t value, Span span = Span::call_site());
TokenTree u64_lit(std::uint64_t value, Span span = Span::call_site());
TokenTree string_lit(std::string_view text, Span span = Span::call_site());
// `b"..."` of the bytes of `bytes`.
TokenTree byte_string_lit(std::string_view bytes, Span span = Span::call_site());

// Appending helpers beside those of TokenSequence: a lifetime is `'` (joint) and the name
// (`name` without the quote: "de" gives `'de`); an operator is a run of joint punctuation
// ending in an alone one ("::", "=>", "->").
void push_lifetime(TokenSequence& out, std::string_view name, Span span = Span::call_site());
void push_operator(TokenSequence& out, std::string_view op, Span span = Span::call_site());

}  // namespace tamro::syntax
