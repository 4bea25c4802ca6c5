#pragma once

// Parsing tokens into syntax nodes (ast.hpp).
//
// Entry points take a whole `TokenSequence` and fail when tokens remain ("unexpected token").
// `ParseStream` is the cursor the attribute readers use to read piece by piece.
//
// Messages are "expected X" at the current token, or "unexpected end of input, expected X" when
// the current group (or the whole input) is exhausted; the latter is spanned at the group (or,
// at the top level, at the last token of the input).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "base/panic.hpp"
#include "base/result.hpp"
#include "syntax/ast.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/token_buffer.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// The deepest nesting of types, bounds and expressions the parser follows: each of them inside
// another is one level (`Option<Option<u8>>` is three, a field's type the first), while a list or
// a chain of binary operators adds none. The parser recurses once a level, and its levels cost
// the most stack of every walk over the tree (engine/tools/stack_per_level.cpp measures them).
// With g++ 12 at the derive's -Og a level costs 1.9-3.1 KB in types and 5.3 KB in expressions,
// 6.2 KB for the costliest, `1 + (...)` (clang 14: 4.1 KB). The derive runs on the 8 MiB stack
// of rustc's thread, and its deepest input is to take at most a quarter of it: 335 levels. The
// sanitized build (address and undefined-behaviour sanitizers, -O2) takes 24.5 KB for that
// level, 340 levels in 8 MiB, and the unoptimised build 16 KB. 288 levels (256 types nested in
// a field, and then some) take 1.8 MB at -Og and 7.1 MB sanitized, leaving an eighth of each
// for other compilers and versions.
inline constexpr int max_nesting_depth = 288;

// Where generated code puts tokens parsed from a string literal: an item signature (an impl
// header, a where clause, a function's types) or a function body.
enum class StringPlace : std::uint8_t { Signature, Body };

// A cursor over the tokens of one buffer (or of one group inside it). It refers to the tokens
// it walks: the buffer must outlive the stream. Copying a stream forks the cursor.
class ParseStream {
 public:
  // A stream over a whole buffer; running out of tokens is reported at its last token (at the
  // call site when the buffer is empty).
  explicit ParseStream(const TokenBuffer& tokens);
  // A stream whose end is reported at `end_span` (the group it walks, a string literal).
  ParseStream(const TokenBuffer& tokens, Span end_span);
  // A stream over the contents of a string literal (see `reads_string_contents`) whose tokens the
  // generated code places at `place`.
  static ParseStream over_string_contents(const TokenBuffer& tokens, Span literal_span,
                                          StringPlace place) {
    ParseStream stream(tokens, literal_span);
    stream.string_contents_ = true;
    stream.string_in_signature_ = place == StringPlace::Signature;
    return stream;
  }

  TAMRO_HOT_INLINE bool is_empty() const { return pos_ >= end_; }
  // The current token and the ones after it (a group counts as one); null past the end.
  // Defined here (like the other one-token tests below) because every grammar rule asks them
  // several times per token; the common case of no look-ahead has no loop.
  TAMRO_HOT_INLINE const FlatToken* peek() const { return pos_ < end_ ? &records_[pos_] : nullptr; }
  TAMRO_HOT_INLINE const FlatToken* peek(std::size_t ahead) const {
    std::uint32_t i = pos_;
    for (; ahead > 0 && i < end_; --ahead) i = records_[i].end;
    return i < end_ ? &records_[i] : nullptr;
  }
  // The span of the current token, or the end span when the stream is exhausted.
  Span current_span() const;
  Span end_span() const { return end_span_; }
  TAMRO_HOT_INLINE void advance() {
    if (pos_ < end_) {
      previous_ = pos_;
      pos_ = records_[pos_].end;
    }
  }
  void advance(std::size_t count) {
    for (; count > 0; --count) advance();
  }
  // Where the stream is, for `tokens_since` and for telling whether it moved.
  std::size_t position() const { return pos_; }
  // The last token this stream stepped over (a group as a whole), null before the first.
  const FlatToken* previous() const { return previous_ != none ? &records_[previous_] : nullptr; }
  // Copies of the tokens from position `start` (of this same stream) up to the current one.
  TokenSequence tokens_since(std::size_t start) const;
  // The text of `token`, a token of this stream, for the nodes made from it to share.
  TAMRO_HOT_INLINE TokenText shared_text(const FlatToken& token) const {
    return tokens_->shared_text(token);
  }
  // The contents of `group`, a token of this stream, as tokens the tree keeps.
  TokenSequence group_tokens(const FlatToken& group) const;

  // Punctuation: `op` is one to three characters, as the compiler lexes one operator (every
  // character but the last joint with the next). The match is exact: `=` is not the start of
  // `==` or `=>`, `:` not the start of `::`. `'` is the start of a lifetime.
  TAMRO_HOT_INLINE bool peek_punct(std::string_view op) const {
    // Most tests fail on the first character; only a match needs the look at what follows, and
    // a one-character operator followed by space needs none.
    const FlatToken* t = peek();
    return t != nullptr && t->is_punct(op[0]) &&
           ((op.size() == 1 && t->spacing == Spacing::Alone) || punct_matches(op));
  }
  TAMRO_HOT_INLINE bool peek_ident() const {  // any identifier, keywords included
    const FlatToken* t = peek();
    return t != nullptr && t->is_ident();
  }
  TAMRO_HOT_INLINE bool peek_ident(std::string_view text) const {
    const FlatToken* t = peek();
    return t != nullptr && t->is_ident(text);
  }
  bool peek_lifetime() const;
  TAMRO_HOT_INLINE bool peek_literal() const {
    const FlatToken* t = peek();
    return t != nullptr && t->is_literal();
  }
  TAMRO_HOT_INLINE bool peek_group(Delimiter delimiter) const {
    const FlatToken* t = peek();
    return t != nullptr && t->is_group(delimiter);
  }

  // "expected `op`" when absent.
  Result<Punct> parse_punct(std::string_view op);
  // Takes it when present. Inline for the same reason as `peek_punct`: most calls find
  // something else.
  TAMRO_HOT_INLINE Optional<Punct> consume_punct(std::string_view op) {
    if (!peek_punct(op)) return std::nullopt;
    return take_punct(op.size());
  }
  // An identifier that is not a keyword ("expected identifier"); raw identifiers are fine.
  Result<Identifier> parse_ident();
  // Any identifier, keywords included.
  Result<Identifier> parse_any_ident();
  Result<Identifier> parse_keyword(std::string_view keyword);  // "expected `keyword`"
  Optional<Identifier> consume_keyword(std::string_view keyword);
  Result<LifetimeName> parse_lifetime();
  Result<StringLiteral> parse_string_literal();
  // Steps into a group with this delimiter; the inner stream covers the group's contents and
  // reports its end at the group.
  Result<std::pair<Delim, ParseStream>> parse_group(Delimiter delimiter);

  Result<SyntaxType> parse_type();
  // A type that does not take `+ Bound` after it (after `&`, `as`, `->`).
  Result<SyntaxType> parse_type_without_plus();
  Result<SyntaxPath> parse_path();  // type-style path: `a::B<T>` (a turbofish is accepted)
  // Mod-style path of any identifiers, keywords included, without arguments (attribute paths).
  Result<SyntaxPath> parse_mod_path();
  // A path as a `use` item names: the segments of a type-style path, without arguments.
  Result<SyntaxPath> parse_use_path();
  Result<ExpressionPath> parse_expression_path();
  // `<...>` or `::<...>` at the current token.
  Result<AngleBracketedArgs> parse_angle_bracketed_args();
  // An expression; it ends where expression syntax ends (a top-level `,` is never part of it).
  Result<SyntaxExpr> parse_expr();
  Result<BoundPredicate> parse_bound_predicate();
  Result<TypeParamBound> parse_bound();
  Result<BoundLifetimes> parse_bound_lifetimes();  // `for<'a, ...>`
  Result<Attribute> parse_attribute();             // `#[...]` or `#![...]`
  Result<Visibility> parse_visibility();           // inherited when nothing is written
  Result<GenericParams> parse_generics();          // `<...>` (nothing when absent), no where clause
  Result<WhereClause> parse_where_clause();

  // "expected {what}" at the current token, or "unexpected end of input, expected {what}" at
  // the end span. `what` is written as it should read: "`=`", "identifier", "type".
  CompileError expected(std::string_view what) const;
  // `message` at the current token (at the end span when exhausted).
  CompileError error(std::string message) const;
  // Fails with "unexpected token" unless the stream is exhausted.
  Optional<CompileError> expect_end() const;

  // Nesting guard for recursive parsing: `enter()` fails with `too_deep()` past
  // `max_nesting_depth`; `leave()` undoes one successful `enter()`. Streams over inner groups
  // start at the depth of the stream they came from.
  Optional<CompileError> enter();
  // "nesting too deep", with the limit, at the current token.
  CompileError too_deep() const;
  // `enter()` without the error: false, and no change, at the deepest level.
  TAMRO_HOT_INLINE bool try_enter() {
    if (depth_ >= max_nesting_depth) return false;
    ++depth_;
    return true;
  }
  TAMRO_HOT_INLINE void leave() { --depth_; }
  int depth() const { return depth_; }

  // The tokens were lexed from a string literal, so rustc has never parsed them: where the
  // language rejects what the grammar alone would take, the stream rejects it too, and it reads
  // them as the current editions do (`dyn` is a keyword, a trait object needs it), since the
  // derive cannot tell the literal's edition. An item's own tokens come through rustc's parser
  // and are read as written. Streams over inner groups inherit it.
  bool reads_string_contents() const { return string_contents_; }
  // A string's contents that go into an item signature, where `_` is no type.
  bool reads_signature_string() const { return string_in_signature_; }

  // Where the nodes parsed from this stream keep their lists and boxes: the arena of the item
  // being parsed, or none (the heap). Streams over inner groups use the same.
  Arena* arena() const { return arena_; }

  // While it lives, the stream copies every token it keeps instead of taking it (see
  // `parse_item` of an rvalue): for parsers that keep a copy of what they walked
  // (`tokens_since`), which must still find every token in place.
  class CopyingOnly {
   public:
    explicit CopyingOnly(ParseStream& input)
        : input_(input), may_take_(std::exchange(input.may_take_, false)) {}
    CopyingOnly(const CopyingOnly&) = delete;
    CopyingOnly& operator=(const CopyingOnly&) = delete;
    ~CopyingOnly() { input_.may_take_ = may_take_; }

   private:
    ParseStream& input_;
    bool may_take_;
  };

 private:
  // The rest of `peek_punct` once the current token is known to be `op[0]`.
  bool punct_matches(std::string_view op) const;
  // The operator of `length` characters at the current token, taken.
  Punct take_punct(std::size_t length);
  // The contents of the current token, a group: moved out when the stream may take its
  // tokens, copied otherwise.
  TokenSequence current_group_contents();
  // A stream over the contents of the group at `index`, reporting its end at the group.
  ParseStream inner(std::uint32_t index) const;

  friend Result<ParsedItem> parse_item(const TokenBuffer& tokens);
  friend Result<ParsedItem> parse_item(TokenSequence&& tokens);

  static constexpr std::uint32_t none = UINT32_MAX;

  const TokenBuffer* tokens_;
  const FlatToken* records_;  // those of `tokens_`
  std::uint32_t pos_ = 0;
  std::uint32_t end_ = 0;
  std::uint32_t previous_ = none;
  Span end_span_;
  int depth_ = 0;
  // Whether the tokens the tree keeps whole may be moved out of the buffer's sequence
  // (`parse_item` of an rvalue) instead of copied. Inner streams of groups inherit it.
  bool may_take_ = false;
  bool string_contents_ = false;
  bool string_in_signature_ = false;
  Arena* arena_ = nullptr;
};

// True for the words that cannot be a plain identifier (`as`, `struct`, `self`, `Self`, ...).
bool is_keyword(std::string_view text);

// Collects what the current token could have been and reports them all at once:
// "expected A", "expected A or B", "expected one of: A, B, C" (each prefixed with
// "unexpected end of input, " when the stream is exhausted).
class Lookahead {
 public:
  explicit Lookahead(const ParseStream& input) : input_(&input) {}

  bool peek_punct(std::string_view op);         // names it "`op`"
  bool peek_keyword(std::string_view keyword);  // "`keyword`"
  bool peek_ident();                            // "identifier"
  bool peek_lifetime();                         // "lifetime"
  bool peek_literal();                          // "literal"
  bool peek_group(Delimiter delimiter);         // "parentheses", "square brackets", "curly braces"
  // Adds an alternative by name without peeking (for tests done by the caller).
  void add_expected(std::string what) { expected_.push_back(std::move(what)); }

  CompileError error() const;

 private:
  const ParseStream* input_;
  List<std::string> expected_;
};

// Whole-sequence entry points: every token must be used.
Result<ParsedItem> parse_item(const TokenBuffer& tokens);
Result<ParsedItem> parse_item(const TokenSequence& tokens);
// The same for a caller that is done with the tokens: the item takes the token groups it keeps
// whole (attribute arguments) instead of copying them, leaving those groups of `tokens` empty.
Result<ParsedItem> parse_item(TokenSequence&& tokens);
Result<SyntaxType> parse_type(const TokenSequence& tokens);
Result<SyntaxPath> parse_path(const TokenSequence& tokens);
Result<ExpressionPath> parse_expression_path(const TokenSequence& tokens);
Result<SyntaxExpr> parse_expr(const TokenSequence& tokens);

// A comma-separated list of where-predicates with an optional trailing comma (empty input is
// the empty list).
using BoundPredicateList = List<BoundPredicate>;

// Lexes the decoded value of a string literal, every token carrying the literal's span, and
// parses all of it as T. Instantiated for SyntaxType, SyntaxPath, ExpressionPath, SyntaxExpr,
// BoundPredicateList and LifetimeName. A lexing problem is a parse error spanning the literal.
template <class T>
Result<T> parse_string_contents(const StringLiteral& literal);

template <>
Result<SyntaxType> parse_string_contents<SyntaxType>(const StringLiteral& literal);
template <>
Result<SyntaxPath> parse_string_contents<SyntaxPath>(const StringLiteral& literal);
template <>
Result<ExpressionPath> parse_string_contents<ExpressionPath>(const StringLiteral& literal);
template <>
Result<SyntaxExpr> parse_string_contents<SyntaxExpr>(const StringLiteral& literal);
template <>
Result<BoundPredicateList> parse_string_contents<BoundPredicateList>(const StringLiteral& literal);
template <>
Result<LifetimeName> parse_string_contents<LifetimeName>(const StringLiteral& literal);

// For readers with their own grammar: lexes the literal's value as above and runs `parser`
// (ParseStream& -> Result<X>) on a stream over it, then requires the stream to be
// exhausted ("unexpected token").
template <class F>
auto parse_string_contents_with(const StringLiteral& literal, F&& parser,
                                StringPlace place = StringPlace::Signature)
    -> decltype(parser(std::declval<ParseStream&>()));

// The literal's value lexed into tokens that all carry the literal's span.
Result<TokenBuffer> lex_string_contents(const StringLiteral& literal);

// A string literal token (`"..."`, `r"..."`, with suffix) decoded; absent for any other token.
// A token of a stream is read with the stream, whose buffer its texts share.
Optional<StringLiteral> string_literal_from_token(const ParseStream& input, const FlatToken& token);
Optional<StringLiteral> string_literal_from_token(const TokenTree& token);

template <class F>
auto parse_string_contents_with(const StringLiteral& literal, F&& parser, StringPlace place)
    -> decltype(parser(std::declval<ParseStream&>())) {
  Result<TokenBuffer> tokens = lex_string_contents(literal);
  if (!tokens) return tokens.error();
  ParseStream input = ParseStream::over_string_contents(*tokens, literal.span, place);
  auto result = parser(input);
  if (!result) return result;
  if (auto trailing = input.expect_end()) return *trailing;
  return result;
}

}  // namespace tamro::syntax
