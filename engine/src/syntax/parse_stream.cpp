/*
 * Moves a cursor over a flat array of token records and turns them into names, punctuation,
 * literals and groups, or into an error. A group's record is followed by its contents, so a nested
 * stream is a narrower range over the same records, and a copied stream serves as look-ahead.
 * Peeks leave the cursor in place, consume functions report a mismatch as an empty optional, and
 * parse functions report it as an error at the current token. Lookahead collects failed
 * alternatives for one message. The buffer must outlive its streams; the whole-sequence entry
 * points keep it in a local and reject leftover tokens.
 */
#include <array>
#include <cstring>

#include "syntax/lexer.hpp"
#include "syntax/literal.hpp"
#include "syntax/parse_support.hpp"
#include "syntax/parser.hpp"

namespace tamro::syntax {

using namespace parse_support;

namespace {

// The span of the last top-level token of `tokens`.
Span last_token_span(const TokenBuffer& tokens) {
  Span last;
  // A record's `end` is the index after the token and all its contents, so the loop steps over
  // groups. With no tokens the default span is returned.
  for (std::uint32_t i = 0; i < tokens.size(); i = tokens[i].end) last = tokens[i].span;
  return last;
}

// The text in backquotes, as messages name tokens. Appended piece by piece: GCC 12 misreads the
// inlined insert of `"`" + std::string(text)` at -O3 as an overlapping copy (-Wrestrict).
std::string backquoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '`';
  out += text;
  out += '`';
  return out;
}

const char* delimiter_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "parentheses";
    case Delimiter::Brace: return "curly braces";
    case Delimiter::Bracket: return "square brackets";
    case Delimiter::None: return "invisible group";
  }
  // Reached by a value that none of the cases names.
  return "group";
}

}  // namespace

namespace parse_support {

namespace {

// The characters that make a two-character operator with a `=` after them (`==`, `!=`, `+=`, ...).
bool takes_equals(char c) {
  switch (c) {
    case '=':
    case '!':
    case '<':
    case '>':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|': return true;
    default: return false;
  }
}

// The characters that make a two-character operator doubled (`::`, `&&`, `||`, `<<`, `>>`, `..`).
bool doubles(char c) {
  switch (c) {
    case ':':
    case '&':
    case '|':
    case '<':
    case '>':
    case '.': return true;
    default: return false;
  }
}

}  // namespace

// Length in characters of the operator at the current token, from 1 to 3, or 0 when there is no
// punctuation there. The longest match wins: `>>=` gives 3, not 2 for its `>>`.
std::size_t operator_length(const ParseStream& input) {
  const FlatToken* t = input.peek();
  if (t == nullptr || !t->is_punct()) return 0;
  // An apostrophe starts a lifetime or stands alone, so it is never joined to what follows, even
  // when its spacing is joint.
  if (t->spacing == Spacing::Alone || t->punct == '\'') return 1;
  const FlatToken* next = input.peek(1);
  if (next == nullptr || !next->is_punct()) return 1;
  const char first = t->punct;
  const char second = next->punct;
  // A third character counts only if the second is joint too: `..=` is one operator, `.. =` is
  // `..` and then `=`.
  if (next->spacing == Spacing::Joint) {
    const FlatToken* third = input.peek(2);
    if (third != nullptr && third->is_punct()) {
      const char c = third->punct;
      if (((first == '<' || first == '>') && second == first && c == '=') ||
          (first == '.' && second == '.' && (c == '.' || c == '='))) {
        return 3;
      }
    }
  }
  if (second == '=' && takes_equals(first)) return 2;
  if (second == first && doubles(first)) return 2;
  // These are `->` and `=>`, whose second character neither equals the first nor is `=`.
  if (second == '>' && (first == '-' || first == '=')) return 2;
  return 1;
}

// Estimates the elements and separators of a comma-separated list. The item lists size their
// reserve calls by it and do not rely on it for how many elements to parse. `a: A, b: M<K, V>,`
// gives 2 and 2; without the last comma it gives 2 and 1. Empty input gives 1 and 0.
ListCapacity list_capacity(const ParseStream& input) {
  std::size_t commas = 0;
  std::size_t angles = 0;  // open `<` so far
  bool trailing = false;
  bool after_minus = false;  // the `>` of `->` closes nothing
  // Walks a copy, so `input` stays where it is. Groups are passed as single tokens, so commas
  // inside brackets of any kind are not seen.
  for (ParseStream rest = input; const FlatToken* t = rest.peek(); rest.advance()) {
    // Cleared at every token, so that after the loop it tells whether the very last one was a
    // separating comma.
    trailing = false;
    if (!t->is_punct()) {
      after_minus = false;
      continue;
    }
    switch (t->punct) {
      case ',':
        trailing = angles == 0;
        if (trailing) ++commas;
        break;
      case '<': ++angles; break;
      case '>':
        // In `F<fn() -> A, B>` the `>` of the arrow must not close the `<`, or the comma after `A`
        // would be counted. The test for zero keeps the unsigned counter from wrapping.
        if (!after_minus && angles > 0) --angles;
        break;
      default: break;
    }
    // Updated after the switch, because the `>` case needs to know about the token before it.
    after_minus = t->punct == '-' && t->spacing == Spacing::Joint;
  }
  return ListCapacity{trailing ? commas : commas + 1, commas};
}

// Takes one character even out of a longer operator, such as the first `>` of the `>>` in
// `A<B<C>>`, which punct_matches refuses as a single `>`. The current token must be punctuation;
// this is not checked.
Punct take_first_char(ParseStream& input) {
  const FlatToken* t = input.peek();
  Punct p;
  p.push(t->punct, t->spacing, t->span);
  input.advance();
  return p;
}

}  // namespace parse_support

namespace {

// `text` is `word`, compared by hand for the reason of `same_text`, with the length known.
template <std::size_t N>
TAMRO_HOT_INLINE bool is_word(std::string_view text, const char (&word)[N]) {
  // `N` includes the terminating zero of the word. The sizes are compared first, so memcmp never
  // reads past `text`.
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

}  // namespace

bool is_keyword(std::string_view text) {
  // Every keyword is 2 to 8 ASCII letters; most identifiers are rejected by the first test.
  if (text.size() < 2 || text.size() > 8) return false;
  // The length test above makes `text[0]` valid. Words with a meaning only in some places, such as
  // `union`, are not listed and so remain usable as names.
  switch (text[0]) {
    case 'S': return is_word(text, "Self");
    case 'a':
      return is_word(text, "as") || is_word(text, "async") || is_word(text, "await") ||
             is_word(text, "abstract");
    case 'b': return is_word(text, "break") || is_word(text, "become") || is_word(text, "box");
    case 'c': return is_word(text, "const") || is_word(text, "continue") || is_word(text, "crate");
    case 'd': return is_word(text, "dyn") || is_word(text, "do");
    case 'e': return is_word(text, "else") || is_word(text, "enum") || is_word(text, "extern");
    case 'f':
      return is_word(text, "fn") || is_word(text, "for") || is_word(text, "false") ||
             is_word(text, "final");
    case 'i': return is_word(text, "if") || is_word(text, "impl") || is_word(text, "in");
    case 'l': return is_word(text, "let") || is_word(text, "loop");
    case 'm':
      return is_word(text, "match") || is_word(text, "mod") || is_word(text, "move") ||
             is_word(text, "mut") || is_word(text, "macro");
    case 'o': return is_word(text, "override");
    case 'p': return is_word(text, "pub") || is_word(text, "priv");
    case 'r': return is_word(text, "ref") || is_word(text, "return");
    case 's':
      return is_word(text, "self") || is_word(text, "static") || is_word(text, "struct") ||
             is_word(text, "super");
    case 't':
      return is_word(text, "trait") || is_word(text, "true") || is_word(text, "type") ||
             is_word(text, "try") || is_word(text, "typeof");
    case 'u': return is_word(text, "unsafe") || is_word(text, "use") || is_word(text, "unsized");
    case 'v': return is_word(text, "virtual");
    case 'w': return is_word(text, "where") || is_word(text, "while");
    case 'y': return is_word(text, "yield");
    default: return false;
  }
}

// An empty buffer has no first record to point at, hence the null. The last token's span is where
// an "unexpected end of input" error of this stream is reported.
ParseStream::ParseStream(const TokenBuffer& tokens)
    : tokens_(&tokens),
      records_(tokens.size() > 0 ? &tokens[0] : nullptr),
      end_(tokens.size()),
      end_span_(last_token_span(tokens)) {}

// For a caller that knows a better place for end-of-input errors: inner() passes the span of the
// group.
ParseStream::ParseStream(const TokenBuffer& tokens, Span end_span)
    : tokens_(&tokens),
      records_(tokens.size() > 0 ? &tokens[0] : nullptr),
      end_(tokens.size()),
      end_span_(end_span) {}

// Record `index` must be a group. If it is record 4 and holds three plain tokens, its `end` is 8
// and the new stream runs from 5 up to 8. Positions stay indices into the whole buffer, and
// settings are copied one by one, so a new setting has to be added here to reach nested streams.
ParseStream ParseStream::inner(std::uint32_t index) const {
  const FlatToken& group = records_[index];
  ParseStream inner(*tokens_, group.span);
  inner.pos_ = index + 1;
  inner.end_ = group.end;
  inner.depth_ = depth_;
  inner.may_take_ = may_take_;
  inner.string_contents_ = string_contents_;
  inner.string_in_signature_ = string_in_signature_;
  inner.arena_ = arena_;
  return inner;
}

Span ParseStream::current_span() const {
  const FlatToken* t = peek();
  return t != nullptr ? t->span : end_span_;
}

// `start` is a record index, as `pos_` is. The current token is not included.
TokenSequence ParseStream::tokens_since(std::size_t start) const {
  return tokens_->sequence(static_cast<std::uint32_t>(start), pos_);
}

TokenSequence ParseStream::group_tokens(const FlatToken& group) const {
  // The index comes from pointer subtraction, so `group` must be a reference into this buffer's
  // records and not a copy. The `false` stands where current_group_contents passes `may_take_`.
  return tokens_->group_contents(static_cast<std::uint32_t>(&group - records_), false);
}

// The current token must already be known to be the punctuation `op[0]`, as neither is checked
// here. An operator matches only as a whole: `:` does not match at `::`.
bool ParseStream::punct_matches(std::string_view op) const {
  const FlatToken* t = peek();
  if (op.size() == 1)
    return t->spacing == Spacing::Alone || op[0] == '\'' || operator_length(*this) == 1;
  // A punctuation token is one record, so the characters after `t` are the records after it;
  // walking them directly spares the derive's build a look-ahead loop per character.
  for (std::size_t i = 1; i < op.size(); ++i) {
    // The bound is tested before `t[i]` is read, so a match never runs past the end of a group.
    if (t[i - 1].spacing != Spacing::Joint || pos_ + i >= end_ || !t[i].is_punct(op[i]))
      return false;
  }
  // The characters may be just the start of a longer operator: `..` agrees with the first two of
  // `..=`, but the length there is 3, so it does not match.
  return operator_length(*this) == op.size();
}

namespace {

// `'` joint and an identifier at `records[at]` and the record after it, both before `end`: a
// punctuation token is one record, so the name is the next one.
TAMRO_HOT_INLINE bool lifetime_at(const FlatToken* records, std::uint32_t at, std::uint32_t end) {
  return at + 1 < end && records[at].is_punct('\'') && records[at].spacing == Spacing::Joint &&
         records[at + 1].is_ident();
}

}  // namespace

// Accepts exactly what parse_lifetime can take, which relies on this check before it reads the
// records directly.
bool ParseStream::peek_lifetime() const {
  if (pos_ >= end_) return false;
  const FlatToken& t = records_[pos_];
  // Index of the apostrophe: the current record, or the one after it when a group wraps the
  // lifetime.
  std::uint32_t at = pos_;
  if (t.kind == TokenKind::Punct) {
    if (!lifetime_at(records_, pos_, end_)) return false;
  } else if (t.is_group(Delimiter::None) && t.end == pos_ + 3 &&
             lifetime_at(records_, pos_ + 1, t.end)) {
    // A macro's `$lifetime` arrives in an invisible group that holds nothing else.
    at = pos_ + 1;
  } else {
    return false;
  }
  // rustc's lexer rejects a keyword as a lifetime's name, `'static` aside; an item's tokens
  // have passed it.
  const FlatToken& name = records_[at + 1];
  // The keyword test applies to string contents alone. `'_` passes it, since `_` is not a keyword.
  return !string_contents_ || !is_keyword(name.text()) || name.is_ident("static");
}

Result<Punct> ParseStream::parse_punct(std::string_view op) {
  if (Optional<Punct> p = consume_punct(op)) return *p;
  return expected(backquoted(op));
}

// Each character is pushed with its own spacing and span. With `pos_` at 10 and a length of 2,
// records 10 and 11 are taken, `previous_` becomes 11 and `pos_` 12.
Punct ParseStream::take_punct(std::size_t length) {
  // The caller matched `length` punctuation tokens here, and each of them is one record.
  Punct p;
  const FlatToken* t = records_ + pos_;
  for (std::size_t i = 0; i < length; ++i, ++t) p.push(t->punct, t->spacing, t->span);
  previous_ = pos_ + static_cast<std::uint32_t>(length) - 1;
  pos_ += static_cast<std::uint32_t>(length);
  return p;
}

Result<Identifier> ParseStream::parse_ident() {
  const FlatToken* t = peek();
  // `_` is an identifier token but never a name.
  if (t == nullptr || !t->is_ident() || is_keyword(t->text()) || t->text() == "_") {
    return expected("identifier");
  }
  // Advancing moves the position and not the records, so `t` can still be read afterwards.
  advance();
  return Identifier(shared_text(*t), t->span);
}

// Unlike parse_ident, this takes keywords and `_` too.
Result<Identifier> ParseStream::parse_any_ident() {
  const FlatToken* t = peek();
  if (t == nullptr || !t->is_ident()) return expected("identifier");
  advance();
  return Identifier(shared_text(*t), t->span);
}

Result<Identifier> ParseStream::parse_keyword(std::string_view keyword) {
  if (Optional<Identifier> k = consume_keyword(keyword)) return *k;
  return expected(backquoted(keyword));
}

Optional<Identifier> ParseStream::consume_keyword(std::string_view keyword) {
  const FlatToken* t = peek();
  if (t == nullptr || !t->is_ident(keyword)) return std::nullopt;
  advance();
  return Identifier(shared_text(*t), t->span);
}

Result<LifetimeName> ParseStream::parse_lifetime() {
  if (!peek_lifetime()) return expected("lifetime");
  const FlatToken* t = &records_[pos_];
  const bool grouped = t->is_group();
  const FlatToken* apostrophe = grouped ? t + 1 : t;
  const FlatToken* name = apostrophe + 1;
  LifetimeName lifetime(apostrophe->span, Identifier(shared_text(*name), name->span));
  if (grouped) lifetime.group = t->span;
  // advance counts a group with its contents as one token, while a bare lifetime is two tokens,
  // the apostrophe and the name.
  advance(grouped ? 1 : 2);
  return lifetime;
}

// A literal of another kind is not consumed, and the error points at it.
Result<StringLiteral> ParseStream::parse_string_literal() {
  const FlatToken* t = peek();
  if (t != nullptr) {
    if (Optional<StringLiteral> lit = string_literal_from_token(*this, *t)) {
      advance();
      return std::move(*lit);
    }
  }
  return expected("string literal");
}

Result<std::pair<Delim, ParseStream>> ParseStream::parse_group(Delimiter delimiter) {
  const FlatToken* t = peek();
  if (t == nullptr || !t->is_group(delimiter)) return expected(delimiter_name(delimiter));
  // The contents must be opened before the advance, because inner() needs the group's position.
  // This stream is then already past the group, so the caller has to check that the returned
  // stream is used up.
  ParseStream contents = inner(pos_);
  advance();
  return std::pair<Delim, ParseStream>(Delim{delimiter, t->span}, contents);
}

// The current token must be a group. The position does not change, so the caller advances
// afterwards.
TokenSequence ParseStream::current_group_contents() {
  return tokens_->group_contents(pos_, may_take_);
}

CompileError ParseStream::expected(std::string_view what) const {
  // At the end there is no token to point at, so the error takes the span given when the stream
  // was made: the last token, or the enclosing group.
  if (is_empty()) {
    return CompileError("unexpected end of input, expected " + std::string(what), end_span_);
  }
  return CompileError("expected " + std::string(what), current_span());
}

CompileError ParseStream::error(std::string message) const {
  return CompileError(std::move(message), current_span());
}

Optional<CompileError> ParseStream::expect_end() const {
  if (is_empty()) return std::nullopt;
  return error("unexpected token");
}

Optional<CompileError> ParseStream::enter() {
  if (!try_enter()) return too_deep();
  return std::nullopt;
}

CompileError ParseStream::too_deep() const {
  return error("nesting too deep: the derive's limit is " + std::to_string(max_nesting_depth) +
               " levels of types, bounds and expressions inside one another");
}

// ---------------------------------------------------------------------------------------------

bool Lookahead::peek_punct(std::string_view op) {
  // A failed test is remembered and a successful one is not. The message lists alternatives in the
  // order they were tested.
  if (input_->peek_punct(op)) return true;
  expected_.push_back(backquoted(op));
  return false;
}

bool Lookahead::peek_keyword(std::string_view keyword) {
  if (input_->peek_ident(keyword)) return true;
  expected_.push_back(backquoted(keyword));
  return false;
}

bool Lookahead::peek_ident() {
  const FlatToken* t = input_->peek();
  // The same rule as in parse_ident; the two must agree, or a successful peek could be followed by
  // a failed parse.
  if (t != nullptr && t->is_ident() && !is_keyword(t->text()) && t->text() != "_") return true;
  expected_.push_back("identifier");
  return false;
}

bool Lookahead::peek_lifetime() {
  if (input_->peek_lifetime()) return true;
  expected_.push_back("lifetime");
  return false;
}

bool Lookahead::peek_literal() {
  if (input_->peek_literal()) return true;
  expected_.push_back("literal");
  return false;
}

bool Lookahead::peek_group(Delimiter delimiter) {
  if (input_->peek_group(delimiter)) return true;
  expected_.push_back(delimiter_name(delimiter));
  return false;
}

CompileError Lookahead::error() const {
  std::string what;
  // Nothing was tested, so there is no alternative to name.
  if (expected_.empty()) {
    return input_->is_empty() ? CompileError("unexpected end of input", input_->end_span())
                              : input_->error("unexpected token");
  }
  // One entry reads "expected A", two read "expected A or B", and three read "expected one of: A,
  // B, C".
  if (expected_.size() == 1) {
    what = expected_[0];
  } else if (expected_.size() == 2) {
    what = expected_[0] + " or " + expected_[1];
  } else {
    what = "one of: ";
    for (std::size_t i = 0; i < expected_.size(); ++i) {
      if (i > 0) what += ", ";
      what += expected_[i];
    }
  }
  // The span is that of the stream's position now, so the stream must not move between the tests
  // and this call.
  return input_->expected(what);
}

// ---------------------------------------------------------------------------------------------
// Whole-sequence entry points

namespace {

template <class T, class F>
Result<T> parse_all(const TokenBuffer& tokens, F parse) {
  ParseStream input(tokens);
  // An error from `parse` is returned first. Leftover tokens are looked at only after a success,
  // so `A B` read as a type fails at `B`.
  Result<T> result = parse(input);
  if (!result) return result;
  if (Optional<CompileError> trailing = input.expect_end()) return std::move(*trailing);
  return result;
}

}  // namespace

Result<SyntaxType> parse_type(const TokenSequence& sequence) {
  // Kept in a local because the stream inside parse_all holds pointers into it.
  const TokenBuffer tokens(sequence);
  return parse_all<SyntaxType>(tokens, [](ParseStream& in) { return in.parse_type(); });
}

Result<SyntaxPath> parse_path(const TokenSequence& sequence) {
  const TokenBuffer tokens(sequence);
  return parse_all<SyntaxPath>(tokens, [](ParseStream& in) { return in.parse_path(); });
}

Result<ExpressionPath> parse_expression_path(const TokenSequence& sequence) {
  const TokenBuffer tokens(sequence);
  return parse_all<ExpressionPath>(tokens,
                                   [](ParseStream& in) { return in.parse_expression_path(); });
}

Result<SyntaxExpr> parse_expr(const TokenSequence& sequence) {
  const TokenBuffer tokens(sequence);
  return parse_all<SyntaxExpr>(tokens, [](ParseStream& in) { return in.parse_expr(); });
}

// ---------------------------------------------------------------------------------------------
// String contents

namespace {

Optional<StringLiteral> string_literal_of(TokenKind kind, const TokenText& text, Span span) {
  if (kind != TokenKind::Literal) return std::nullopt;
  const char first = text.empty() ? 0 : text[0];
  // A quick test before decoding: a string starts with a quote, a raw string with `r`. Byte
  // strings, characters and numbers start otherwise and are turned away, while an empty text
  // yields 0 and is turned away too.
  if (first != '"' && first != 'r') return std::nullopt;
  Optional<DecodedLiteral> decoded = decode_string_literal(text);
  if (!decoded) return std::nullopt;
  StringLiteral lit;
  lit.value = std::move(decoded->value);
  // The suffix ends the literal's text.
  const std::size_t suffix_size = decoded->suffix.size();
  // For `"ab"u8` the text has 6 characters and the suffix 2, so the slice starts at 4. Without a
  // suffix it is empty.
  lit.suffix = text.slice(text.size() - suffix_size, suffix_size);
  lit.span = span;
  lit.token_text = text;
  return lit;
}

}  // namespace

Optional<StringLiteral> string_literal_from_token(const ParseStream& input,
                                                  const FlatToken& token) {
  // A flat token's text is obtained through the stream, so `token` has to belong to `input`.
  return string_literal_of(token.kind, input.shared_text(token), token.span);
}

Optional<StringLiteral> string_literal_from_token(const TokenTree& token) {
  return string_literal_of(token.kind, token.text, token.span);
}

Result<TokenBuffer> lex_string_contents(const StringLiteral& literal) {
  // The literal's value goes before what is parsed from it, so the tokens keep their own copy.
  LexResult lexed = lex(TokenText(literal.value), literal.span);
  // The lexer's message is kept, but the error is placed on the literal as a whole.
  if (!lexed) return CompileError(lexed.error().message, literal.span);
  return TokenBuffer::owning(std::move(lexed).value());
}

namespace {

// Whether rustc reads the `<` at the current token, after `where`, as the start of generic
// parameters of the where clause (`where <T>::Name: Bound` is read so) rather than of a qualified
// path: a `<` followed by `>` or `#`, by `const`, or by a name or lifetime that `>`, `,`, `:` or
// `=` follows. The derive writes a predicate of a string first after a `where` at times.
bool opens_where_generics(const ParseStream& in) {
  // `<T>::Name` has `>` after the name and gives true. `<T as Trait>::Name` has `as` there and
  // gives false, as does `<T::Name as Trait>`, because `:` does not match at `::`.
  if (!in.peek_punct("<")) return false;
  const FlatToken* next = in.peek(1);
  if (next == nullptr) return false;
  if (next->is_punct('>') || next->is_punct('#') || next->is_ident("const")) return true;
  // Number of tokens up to the one that decides: `<` and a name make 2, and a lifetime adds its
  // apostrophe to make 3.
  std::size_t after = 2;
  if (next->is_punct('\'')) {
    const FlatToken* name = in.peek(2);
    if (name == nullptr || !name->is_ident()) return false;
    after = 3;
  } else if (!next->is_ident()) {
    return false;
  }
  ParseStream ahead = in;
  ahead.advance(after);
  return ahead.peek_punct(">") || ahead.peek_punct(",") || ahead.peek_punct(":") ||
         ahead.peek_punct("=");
}

// Types, paths, lifetimes and predicates use the default place. Expressions and expression paths
// pass `Body`.
template <class T, class F>
Result<T> parse_contents(const StringLiteral& literal, F parse,
                         StringPlace place = StringPlace::Signature) {
  return parse_string_contents_with(literal, parse, place);
}

}  // namespace

template <>
Result<SyntaxType> parse_string_contents<SyntaxType>(const StringLiteral& literal) {
  return parse_contents<SyntaxType>(literal, [](ParseStream& in) { return in.parse_type(); });
}

template <>
Result<SyntaxPath> parse_string_contents<SyntaxPath>(const StringLiteral& literal) {
  return parse_contents<SyntaxPath>(literal, [](ParseStream& in) { return in.parse_path(); });
}

template <>
Result<ExpressionPath> parse_string_contents<ExpressionPath>(const StringLiteral& literal) {
  // The paths of functions the generated code calls.
  return parse_contents<ExpressionPath>(
      literal, [](ParseStream& in) { return in.parse_expression_path(); }, StringPlace::Body);
}

template <>
Result<SyntaxExpr> parse_string_contents<SyntaxExpr>(const StringLiteral& literal) {
  return parse_contents<SyntaxExpr>(
      literal, [](ParseStream& in) { return in.parse_expr(); }, StringPlace::Body);
}

template <>
Result<LifetimeName> parse_string_contents<LifetimeName>(const StringLiteral& literal) {
  return parse_contents<LifetimeName>(literal, [](ParseStream& in) { return in.parse_lifetime(); });
}

template <>
Result<BoundPredicateList> parse_string_contents<BoundPredicateList>(const StringLiteral& literal) {
  return parse_contents<BoundPredicateList>(
      literal, [](ParseStream& in) -> Result<BoundPredicateList> {
        BoundPredicateList list;
        // An empty string gives an empty list, and a comma after the last predicate is accepted.
        while (!in.is_empty()) {
          // Tested before each predicate is parsed, so that this message takes the place of
          // whatever parse_bound_predicate would make of the `<`.
          if (opens_where_generics(in)) {
            return in.error(
                "`<` at the start of a predicate opens generic parameters of the where clause; "
                "name the trait: `<T as Trait>::Name`");
          }
          Result<BoundPredicate> predicate = in.parse_bound_predicate();
          if (!predicate) return predicate.error();
          list.push_back(std::move(*predicate));
          if (in.is_empty()) break;
          if (!in.consume_punct(",")) return in.expected("`,`");
        }
        return list;
      });
}

}  // namespace tamro::syntax
