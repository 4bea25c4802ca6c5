/*
 * Expands template text into tokens by lexing it, checking its placeholders against the call's
 * arguments and the frame, and appending the result to the caller's sequence. Each quote function
 * builds a QuoteExpander for one run, which walks the template once to count and check uses and
 * again to emit. Lexed templates are kept in the TemplateCache installed on the thread by the
 * innermost TemplateCacheScope; with none installed, every quote lexes its text anew. A run may
 * move owned argument values out, so one set of arguments serves one expansion. The functions at
 * the end build literals, lifetimes and operators without a template.
 */
#include "syntax/quote.hpp"

#include <array>
#include <span>

#include "base/panic.hpp"
#include "syntax/lexer.hpp"
#include "syntax/literal.hpp"

namespace tamro::syntax {

namespace {

// The text must already be in source form, with quotes, escapes or suffix in place, because it is
// stored as it is.
TokenTree literal_token(std::string_view text, Span span) {
  TokenTree t;
  t.kind = TokenKind::Literal;
  t.text = TokenText(text);
  t.span = span;
  return t;
}

// What the token at `i` starts. `#` is special only right before an identifier, a parenthesis
// group, `@name(...)` or another `#`; attributes `#[...]` are plain text.
enum class Mark { Plain, Escape, Placeholder, Repetition, SpanRun };

// Looks at tokens, not at whitespace, so `# name` is a placeholder just as `#name` is. A `#` that
// ends its sequence is plain, and so is `#@name` without a parenthesis group after it. Every walk
// over a template classifies through this function, which keeps the counting and the emitting
// passes in step.
TAMRO_HOT_INLINE Mark mark_at(const TokenSequence& tokens, std::size_t i) {
  if (!tokens[i].is_punct('#') || i + 1 >= tokens.size()) return Mark::Plain;
  const TokenTree& next = tokens[i + 1];
  if (next.is_ident()) return Mark::Placeholder;
  if (next.is_group(Delimiter::Parenthesis)) return Mark::Repetition;
  if (next.is_punct('#')) return Mark::Escape;
  if (next.is_punct('@') && i + 3 < tokens.size() && tokens[i + 2].is_ident() &&
      tokens[i + 3].is_group(Delimiter::Parenthesis)) {
    return Mark::SpanRun;
  }
  return Mark::Plain;
}

// A punctuation written right before a placeholder is joint only because the lexer saw the
// `#`; against what replaces it, it stands alone (`<#ty>` with `<T as A>::B` is not `<<`).
void stand_alone(TokenSequence& out) {
  if (!out.empty() && out[out.size() - 1].is_punct()) out[out.size() - 1].spacing = Spacing::Alone;
}

// Serves the overloads that take no frame. It needs static storage because QuoteExpander keeps its
// frame by reference.
const QuoteFrame kEmptyFrame;

// The cache serving the quotes of this thread, installed by a scope. Thread-local rather than
// passed along: every generator quotes, through free functions.
thread_local TemplateCache* current_cache = nullptr;

}  // namespace

// One lexed template, keyed by the address of its text and confirmed by comparing the text itself.
// There is one entry per address: when the text at an address changes, its entry is rewritten in
// place.
struct TemplateCache::Entry {
  const char* data;
  // A copy of the text, so that a template built at run time whose storage is reused for another
  // text is lexed again instead of served stale. The tokens' texts share it, and so do the
  // output tokens copied from them, which may outlive the entry.
  TokenText text;
  TokenSequence tokens;
};

namespace {

constexpr std::size_t kMaxTemplates = 4096;

// Hashes the address only, so a lookup does not have to read the whole text to find its slot. The
// mask must be a power of two minus one; the shift picks product bits that depend on all the low
// address bits, which alone would be poorly spread.
std::size_t slot_of(const char* data, std::size_t mask) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

}  // namespace

// The constructor and destructor are defined here because Entry is complete only in this file.
TemplateCache::TemplateCache() = default;
TemplateCache::~TemplateCache() = default;

TemplateCache& TemplateCache::thread_cache() {
  static thread_local TemplateCache cache;
  return cache;
}

// Returns the tokens of the template, lexing it on a miss, or null when the text does not lex. The
// pointer is meant for the current run: a later call with other text at the same address replaces
// those tokens, and trim destroys them.
const TokenSequence* TemplateCache::lexed(std::string_view tmpl) {
  Entry* found = nullptr;
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    // Linear probing that stops at the first empty slot. It ends because the table is kept at most
    // half full, so an empty slot exists.
    for (std::size_t slot = slot_of(tmpl.data(), mask); slots_[slot] != 0;
         slot = (slot + 1) & mask) {
      // Slots hold the entry index plus one, leaving zero to mean empty.
      Entry& entry = entries_[slots_[slot] - 1];
      if (entry.data != tmpl.data()) continue;
      if (same_text(entry.text, tmpl)) return &entry.tokens;
      // The storage of a run-time template now holds another text: the entry takes the new one.
      found = &entry;
      break;
    }
  }
  TokenText text(tmpl);
  LexResult lexed = lex(text, Span::call_site());
  // A text that does not lex leaves the cache as it was, including an older entry at the same
  // address.
  if (!lexed) return nullptr;
  if (found != nullptr) {
    // The slot depends on the address alone, so the rewritten entry stays where it is and needs no
    // new placing.
    found->text = std::move(text);
    found->tokens = std::move(lexed).value();
    return &found->tokens;
  }
  entries_.push_back(Entry{tmpl.data(), std::move(text), std::move(lexed).value()});
  // Growth keeps the load at one half or less: the first entry creates 256 slots, and the 129th (2
  // * 129 = 258 > 256) doubles them to 512. A new mask changes the slot of every entry, so all are
  // placed again, the new one included.
  if (2 * entries_.size() > slots_.size()) {
    slots_.assign(slots_.empty() ? 256 : 2 * slots_.size(), 0);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) place(e);
  } else {
    place(static_cast<std::uint32_t>(entries_.size() - 1));
  }
  return &entries_.back().tokens;
}

// Expects a free slot and an entry that is not in the table yet; it does not look for duplicates.
void TemplateCache::place(std::uint32_t entry) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = slot_of(entries_[entry].data, mask);
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = entry + 1;
}

std::size_t TemplateCache::size() const { return entries_.size(); }

// Drops the whole cache once it holds more than kMaxTemplates entries; exactly 4096 are kept.
// Lookups do not enforce the limit themselves, so this has to be called between quotes, when no
// run is still reading cached tokens. The slots go too, since they index the entries, and the next
// lookup starts again at 256.
void TemplateCache::trim() {
  if (entries_.size() <= kMaxTemplates) return;
  entries_.clear();
  slots_.clear();
}

// Scopes nest: each remembers the cache that was current before it and restores it at the end.
// They must therefore end in reverse order on the thread that created them, and the cache must
// outlive its scope.
TemplateCacheScope::TemplateCacheScope(TemplateCache& cache) : outer_(current_cache) {
  current_cache = &cache;
}

TemplateCacheScope::~TemplateCacheScope() { current_cache = outer_; }

// One expansion of one template. It holds views of the frame, the text and the arguments without
// copying them, so it must not outlive the call that received them.
class QuoteExpander {
 public:
  QuoteExpander(const QuoteFrame& frame, std::string_view tmpl, QuoteArgs args)
      : frame_(frame), tmpl_(tmpl), args_(args.begin(), args.size()) {
    // This bound comes first because uses_ has a fixed size and is indexed by argument. It also
    // limits the pairwise name check below to 496 comparisons.
    if (args_.size() > kMaxArgs) fail("more than " + std::to_string(kMaxArgs) + " arguments");
    for (std::size_t a = 0; a < args_.size(); ++a) {
      for (std::size_t b = 0; b < a; ++b) {
        if (same_text(args_[a].name, args_[b].name)) {
          fail("argument `" + std::string(args_[a].name) + "` given twice");
        }
      }
      // Since no name can be both an argument and a frame entry, the order in which arg_index
      // searches them does not affect the result.
      if (frame_tokens(args_[a].name) != nullptr || frame_span(args_[a].name) != nullptr) {
        fail("argument `" + std::string(args_[a].name) + "` is also a frame placeholder");
      }
    }
  }

  void run(TokenSequence& out, Span span) {
    // Lives in this frame so that, without a cache, the tokens referred to below last until expand
    // returns.
    TokenSequence uncached;
    const TokenSequence& tokens = template_tokens(uncached);
    count_uses(tokens, false);
    // A first estimate only: a group counts as one token here, and interpolated values may be
    // longer or empty. A sequence that already has tokens is left to grow by itself.
    if (out.empty()) out.reserve(tokens.size());
    for (std::size_t a = 0; a < args_.size(); ++a) {
      // Counting uses first means that a misspelled or leftover argument is reported before any
      // token is appended. An empty optional must appear in the template as well.
      if (uses_[a] == 0) fail("argument `" + std::string(args_[a].name) + "` is not used");
    }
    expand(tokens, out, npos, span);
  }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  static constexpr std::size_t kMaxArgs = 32;
  using Value = QuoteArg::Value;

  [[noreturn]] void fail(const std::string& what) const {
    panic("quote: " + what + " in template `" + std::string(tmpl_) + "`");
  }

  // The template's tokens: the cache's, or lexed into `uncached` without a cache. A text that
  // does not lex is lexed again for the message.
  const TokenSequence& template_tokens(TokenSequence& uncached) const {
    if (current_cache != nullptr) {
      if (const TokenSequence* tokens = current_cache->lexed(tmpl_)) return *tokens;
    }
    LexResult lexed = lex(tmpl_, Span::call_site());
    if (!lexed) {
      fail("unlexable text at offset " + std::to_string(lexed.error().offset) + " (" +
           lexed.error().message + ")");
    }
    uncached = std::move(lexed).value();
    return uncached;
  }

  const TokenSequence* frame_tokens(std::string_view name) const {
    for (const auto& entry : frame_.tokens_) {
      if (same_text(entry.name, name)) return &entry.value;
    }
    return nullptr;
  }

  const Span* frame_span(std::string_view name) const {
    for (const auto& entry : frame_.spans_) {
      if (same_text(entry.name, name)) return &entry.value;
    }
    return nullptr;
  }

  // Only identifiers written in the template are looked up here. Identifiers that arrive through
  // an argument or a frame value are copied unchanged, even if they spell a frame word.
  TAMRO_HOT_INLINE const QuoteWord* frame_word(const TokenTree& t) const {
    if (!t.is_ident()) return nullptr;
    for (const QuoteWord& word : frame_.words_) {
      if (same_text(word.word, t.text)) return &word;
    }
    return nullptr;
  }

  // The call argument of that name, or npos when the frame has it.
  std::size_t arg_index(std::string_view name) const {
    for (std::size_t a = 0; a < args_.size(); ++a) {
      if (same_text(args_[a].name, name)) return a;
    }
    if (frame_tokens(name) != nullptr || frame_span(name) != nullptr) return npos;
    fail("no argument for `#" + std::string(name) + "`");
  }

  // Gives write access although the bindings are const, because interpolate moves owned values out
  // of them.
  Value& value(std::size_t a) const { return args_[a].value.value_; }

  static bool is_list(const Value& v) {
    return tamro::holds_alternative<const List<TokenSequence>*>(v) ||
           tamro::holds_alternative<List<TokenSequence>>(v) ||
           tamro::holds_alternative<const List<Identifier>*>(v) ||
           tamro::holds_alternative<List<Identifier>>(v);
  }

  // The zero for values that are not lists is a filler, not a length, so callers test is_list
  // first.
  static std::size_t list_size(const Value& v) {
    return tamro::visit(
        [](const auto& x) -> std::size_t {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, const List<TokenSequence>*> ||
                        std::is_same_v<X, const List<Identifier>*>) {
            return x->size();
          } else if constexpr (std::is_same_v<X, List<TokenSequence>> ||
                               std::is_same_v<X, List<Identifier>>) {
            return x.size();
          } else {
            return 0;
          }
        },
        v);
  }

  // The span a `#@name(...)` run writes its text at.
  Span run_span(std::string_view name) const {
    const std::size_t a = arg_index(name);
    if (a == npos) {
      const Span* span = frame_span(name);
      if (span == nullptr) fail("`#@" + std::string(name) + "` names no span");
      return *span;
    }
    const Span* span = tamro::get_if<Span>(&value(a));
    if (span == nullptr) fail("`#@" + std::string(name) + "` names no span");
    return *span;
  }

  // Checks every placeholder and counts its uses, before anything is emitted.
  void count_uses(const TokenSequence& tokens, bool in_repetition) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // The last token has no successor and stands for itself here; mark_at then returns Plain, so
      // `next` is not read as a placeholder name.
      const TokenTree& next = i + 1 < tokens.size() ? tokens[i + 1] : tokens[i];
      switch (mark_at(tokens, i)) {
        case Mark::Placeholder: {
          const std::size_t a = arg_index(next.text);
          if (a == npos) {
            if (frame_tokens(next.text) == nullptr) {
              fail("span `#" + next.text.str() + "` used as a value");
            }
          } else {
            if (is_list(value(a)) && !in_repetition) {
              fail("list `#" + next.text.str() + "` used outside a repetition `#(...)*`");
            }
            if (tamro::holds_alternative<Span>(value(a))) {
              fail("span `#" + next.text.str() + "` used as a value");
            }
            // Counts places in the template, not copies written. In `#(#x: #t),*` with three
            // elements, a plain value `t` has a count of one but is written three times.
            ++uses_[a];
          }
          ++i;
          break;
        }
        case Mark::Repetition:
          if (in_repetition) fail("nested repetition");
          count_uses(next.stream, true);
          // Called only for its failure, so that a missing `*` is reported before output starts.
          // The separator and the `*` are then passed over as plain tokens.
          repetition_tail(tokens, i + 2);
          ++i;
          break;
        case Mark::SpanRun: {
          // The result is dropped; the call checks that the name stands for a span. Using a span
          // argument this way counts as a use, while a frame span has no counter.
          run_span(tokens[i + 2].text);
          const std::size_t a = arg_index(tokens[i + 2].text);
          if (a != npos) ++uses_[a];
          count_uses(tokens[i + 3].stream, in_repetition);
          i += 3;
          break;
        }
        case Mark::Escape: ++i; break;
        case Mark::Plain:
          if (tokens[i].is_group()) count_uses(tokens[i].stream, in_repetition);
          break;
      }
    }
  }

  // After `#(...)`: an optional separator token and the `*`. Returns the separator's position
  // or npos, and the position of the `*` through `star`.
  std::size_t repetition_tail(const TokenSequence& tokens, std::size_t i,
                              std::size_t* star = nullptr) const {
    // The star is tested first, so a `*` cannot serve as a separator. For `#(#x),*` with the group
    // at position 1, the call starts at 2, returns 2 for the comma and sets `star` to 3. A
    // two-token separator such as `=>` fails.
    if (i < tokens.size() && tokens[i].is_punct('*')) {
      if (star) *star = i;
      return npos;
    }
    if (i + 1 < tokens.size() && !tokens[i].is_group() && tokens[i + 1].is_punct('*')) {
      if (star) *star = i + 1;
      return i;
    }
    fail("expected `*` after a repetition `#(...)`");
  }

  // Writes the segments joined by `::`, so three segments a, b, c become `a::b::c`. A segment
  // beyond the end of `keeps_span` takes the current span.
  void emit_word(const QuoteWord& word, TokenSequence& out, Span current) {
    for (std::size_t s = 0; s < word.segments.size(); ++s) {
      if (s > 0) {
        out.push_punct(':', Spacing::Joint, current);
        out.push_punct(':', Spacing::Alone, current);
      }
      const bool keeps = s < word.keeps_span.size() && word.keeps_span[s];
      out.push_ident(word.segments[s].text(), keeps ? word.segments[s].span() : current);
    }
  }

  // A template token, at `current`: the template's span, or the span of the run it is in.
  void emit_template_token(const TokenTree& t, TokenSequence& out, std::size_t k, Span current) {
    switch (t.kind) {
      case TokenKind::Group: {
        // A group is expanded into its own sequence, so stand_alone inside it cannot reach the
        // punctuation before the group. Passing `k` on lets a placeholder inside the group see the
        // same list element as one beside it.
        TokenSequence inner;
        inner.reserve(t.stream.size());
        expand(t.stream, inner, k, current);
        out.push_group(t.delimiter, std::move(inner), current);
        break;
      }
      case TokenKind::Ident:
        if (const QuoteWord* word = frame_word(t)) {
          emit_word(*word, out, current);
        } else {
          out.push_ident(t.text, current);
        }
        break;
      case TokenKind::Punct: out.push_punct(t.punct, t.spacing, current); break;
      case TokenKind::Literal: out.push_literal(t.text, current); break;
    }
  }

  // A separator is one token other than a group, written as it stands in the template.
  static void emit_separator(const TokenTree& t, TokenSequence& out, Span current) {
    if (t.is_punct()) {
      // In the template a comma may be joint with the `*` after it. The `*` is not written, so the
      // separator stands alone before the next element.
      out.push_punct(t.punct, Spacing::Alone, current);
    } else if (t.is_ident()) {
      out.push_ident(t.text, current);
    } else {
      out.push_literal(t.text, current);
    }
  }

  // `k` is the element index inside a repetition, npos outside one.
  void expand(const TokenSequence& tokens, TokenSequence& out, std::size_t k, Span current) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const TokenTree& t = tokens[i];
      switch (mark_at(tokens, i)) {
        case Mark::Escape:
          // One `#`, spaced as the second one was.
          out.push_punct('#', tokens[i + 1].spacing, current);
          ++i;
          break;
        case Mark::Placeholder:
          stand_alone(out);
          interpolate(tokens[i + 1].text, out, current, k);
          ++i;
          break;
        case Mark::Repetition: {
          stand_alone(out);
          std::size_t star = 0;
          const std::size_t sep = repetition_tail(tokens, i + 2, &star);
          repeat(tokens[i + 1].stream, sep == npos ? nullptr : &tokens[sep], out, current);
          i = star;
          break;
        }
        case Mark::SpanRun:
          stand_alone(out);
          // The inner tokens go straight to `out` without the parentheses; only the span changes.
          // An interpolated token sequence inside the run still keeps its own spans.
          expand(tokens[i + 3].stream, out, k, run_span(tokens[i + 2].text));
          i += 3;
          break;
        case Mark::Plain: emit_template_token(t, out, k, current); break;
      }
    }
  }

  // Writes the body once per list element, with the separator between copies and none after the
  // last. Lists of two elements in `#(#names: #types),*` give `a: A, b: B`; empty lists give
  // nothing. Plain arguments and frame values are repeated unchanged in each copy.
  void repeat(const TokenSequence& body, const TokenTree* separator, TokenSequence& out,
              Span current) {
    std::size_t count = npos;
    std::string_view first_list;
    for_each_placeholder(body, [&](std::string_view name) {
      const std::size_t a = arg_index(name);
      if (a == npos) return;
      const Value& v = value(a);
      if (!is_list(v)) return;
      const std::size_t n = list_size(v);
      if (count == npos) {
        count = n;
        first_list = name;
      } else if (n != count) {
        fail("lists of different lengths in one repetition (`#" + std::string(first_list) +
             "` has " + std::to_string(count) + ", `#" + std::string(name) + "` has " +
             std::to_string(n) + ")");
      }
    });
    // Without a list there is no count to repeat by. This check and the length check run during
    // expansion, so earlier parts of the template may already be in `out`.
    if (count == npos) fail("repetition without a list");
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0 && separator != nullptr) {
        emit_separator(*separator, out, current);
      }
      expand(body, out, k, current);
    }
  }

  // Visits placeholder names in template order, going into groups and span runs but not reporting
  // the name of a run's span. Nested repetitions need no handling, as count_uses has rejected
  // them.
  template <class F>
  void for_each_placeholder(const TokenSequence& tokens, const F& f) const {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Mark mark = mark_at(tokens, i);
      if (mark == Mark::Placeholder) f(std::string_view(tokens[i + 1].text));
      if (mark == Mark::SpanRun) {
        for_each_placeholder(tokens[i + 3].stream, f);
        i += 3;
      } else if (mark != Mark::Plain) {
        ++i;
      } else if (tokens[i].is_group()) {
        for_each_placeholder(tokens[i].stream, f);
      }
    }
  }

  void interpolate(std::string_view name, TokenSequence& out, Span span, std::size_t k) {
    const std::size_t a = arg_index(name);
    if (a == npos) {
      // Not null here: arg_index found the name in the frame, and count_uses refused names that
      // are only spans.
      out.append(*frame_tokens(name));
      return;
    }
    // An owned value used exactly once, outside any repetition, is moved; list elements of an
    // owned list used once are moved too, each being written once.
    const bool once = uses_[a] == 1;
    tamro::visit(
        [&](auto& x) {
          using X = std::decay_t<decltype(x)>;
          // An empty optional prints nothing. The span case exists to complete the visit;
          // count_uses has already rejected it.
          if constexpr (std::is_same_v<X, QuoteArg::Nothing> || std::is_same_v<X, Span>) {
          } else if constexpr (std::is_same_v<X, const TokenSequence*>) {
            out.append(*x);
          } else if constexpr (std::is_same_v<X, TokenSequence>) {
            if (once && k == npos) {
              out.append(std::move(x));
            } else {
              out.append(x);
            }
          } else if constexpr (std::is_same_v<X, const TokenTree*>) {
            out.push(*x);
          } else if constexpr (std::is_same_v<X, TokenTree>) {
            if (once && k == npos) {
              out.push(std::move(x));
            } else {
              out.push(x);
            }
          } else if constexpr (std::is_same_v<X, const Identifier*>) {
            out.push_ident(*x);
          } else if constexpr (std::is_same_v<X, Identifier>) {
            out.push_ident(x);
          } else if constexpr (std::is_same_v<X, QuoteArg::Text>) {
            // Text and bool values have no span of their own and take the current one. Sequences,
            // tokens and identifiers keep theirs.
            out.push_literal(string_literal_text(x.text), span);
          } else if constexpr (std::is_same_v<X, bool>) {
            // String literals last for the whole program, so the borrowed text cannot dangle.
            out.push_ident(TokenText::borrowed(x ? "true" : "false"), span);
          } else if constexpr (std::is_same_v<X, const List<TokenSequence>*>) {
            out.append((*x)[k]);
          } else if constexpr (std::is_same_v<X, List<TokenSequence>>) {
            if (once) {
              out.append(std::move(x[k]));
            } else {
              out.append(x[k]);
            }
          } else if constexpr (std::is_same_v<X, const List<Identifier>*>) {
            out.push_ident((*x)[k]);
          } else {
            static_assert(std::is_same_v<X, List<Identifier>>);
            out.push_ident(x[k]);
          }
        },
        value(a));
  }

  const QuoteFrame& frame_;
  std::string_view tmpl_;
  std::span<const QuoteBinding> args_;
  std::array<std::uint32_t, kMaxArgs> uses_{};
};

// An lvalue is held by pointer and must live until the quote call returns; an rvalue is moved into
// the argument, from which interpolate may move it on.
QuoteArg::QuoteArg(const TokenSequence& tokens) : value_(&tokens) {}
QuoteArg::QuoteArg(TokenSequence&& tokens) : value_(std::move(tokens)) {}
QuoteArg::QuoteArg(const Optional<TokenSequence>& tokens)
    : value_(tokens ? Value(&*tokens) : Value(Nothing{})) {}
QuoteArg::QuoteArg(Optional<TokenSequence>&& tokens)
    : value_(tokens ? Value(std::move(*tokens)) : Value(Nothing{})) {}
QuoteArg::QuoteArg(const TokenTree& token) : value_(&token) {}
QuoteArg::QuoteArg(TokenTree&& token) : value_(std::move(token)) {}
QuoteArg::QuoteArg(const Identifier& ident) : value_(&ident) {}
QuoteArg::QuoteArg(Identifier&& ident) : value_(std::move(ident)) {}
QuoteArg::QuoteArg(std::string_view text) : value_(Text{text}) {}
// Must not be null, since the text is read up to its terminator.
QuoteArg::QuoteArg(const char* text) : value_(Text{text}) {}
QuoteArg::QuoteArg(const std::string& text) : value_(Text{text}) {}
QuoteArg::QuoteArg(const TokenText& text) : value_(Text{text.view()}) {}
// The tag parameter keeps pointers and numbers from converting silently to a bool argument.
QuoteArg::QuoteArg(Bool, bool value) : value_(value) {}
QuoteArg::QuoteArg(Span span) : value_(span) {}
QuoteArg::QuoteArg(const List<TokenSequence>& list) : value_(&list) {}
QuoteArg::QuoteArg(List<TokenSequence>&& list) : value_(std::move(list)) {}
QuoteArg::QuoteArg(const List<Identifier>& list) : value_(&list) {}
QuoteArg::QuoteArg(List<Identifier>&& list) : value_(std::move(list)) {}
QuoteArg::~QuoteArg() = default;

void quote_into(TokenSequence& out, std::string_view tmpl, QuoteArgs args) {
  // The expander is a temporary that lasts until the end of this statement, so its views of `args`
  // and `tmpl` stay valid for the whole run.
  QuoteExpander(kEmptyFrame, tmpl, args).run(out, Span::call_site());
}

// The span applies to what the template itself writes, outside `#@name(...)` runs, and to text and
// bool arguments.
void quote_spanned_into(TokenSequence& out, Span span, std::string_view tmpl, QuoteArgs args) {
  QuoteExpander(kEmptyFrame, tmpl, args).run(out, span);
}

void quote_into(TokenSequence& out, const QuoteFrame& frame, std::string_view tmpl,
                QuoteArgs args) {
  QuoteExpander(frame, tmpl, args).run(out, Span::call_site());
}

void quote_spanned_into(TokenSequence& out, const QuoteFrame& frame, Span span,
                        std::string_view tmpl, QuoteArgs args) {
  QuoteExpander(frame, tmpl, args).run(out, span);
}

TokenSequence quote(std::string_view tmpl, QuoteArgs args) {
  TokenSequence out;
  quote_into(out, tmpl, args);
  return out;
}

TokenSequence quote_spanned(Span span, std::string_view tmpl, QuoteArgs args) {
  TokenSequence out;
  quote_spanned_into(out, span, tmpl, args);
  return out;
}

TokenSequence quote(const QuoteFrame& frame, std::string_view tmpl, QuoteArgs args) {
  TokenSequence out;
  quote_into(out, frame, tmpl, args);
  return out;
}

TokenSequence quote_spanned(const QuoteFrame& frame, Span span, std::string_view tmpl,
                            QuoteArgs args) {
  TokenSequence out;
  quote_spanned_into(out, frame, span, tmpl, args);
  return out;
}

TokenTree usize_lit(std::uint64_t value, Span span) {
  return literal_token(suffixed_integer_text(value, "usize"), span);
}

TokenTree u32_lit(std::uint32_t value, Span span) {
  return literal_token(suffixed_integer_text(value, "u32"), span);
}

TokenTree u64_lit(std::uint64_t value, Span span) {
  return literal_token(suffixed_integer_text(value, "u64"), span);
}

// Escapes the text the same way as a text argument in a template, so both give the same literal.
TokenTree string_lit(std::string_view text, Span span) {
  return literal_token(string_literal_text(text), span);
}

TokenTree byte_string_lit(std::string_view bytes, Span span) {
  return literal_token(byte_string_literal_text(bytes), span);
}

// The name comes without its quote: `a` gives a joint `'` followed by the identifier `a`. The
// quote must be joint, or the two tokens would not be read as one lifetime.
void push_lifetime(TokenSequence& out, std::string_view name, Span span) {
  out.push_punct('\'', Spacing::Joint, span);
  out.push_ident(name, span);
}

// Splits an operator into single characters, joint except for the last: `>>=` becomes joint `>`,
// joint `>`, alone `=`. An empty operator adds nothing.
void push_operator(TokenSequence& out, std::string_view op, Span span) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    out.push_punct(op[i], i + 1 < op.size() ? Spacing::Joint : Spacing::Alone, span);
  }
}

}  // namespace tamro::syntax
