#pragma once

// The token layer: what a derive receives and returns. A `TokenSequence` is a tree of
// identifiers, punctuation, literals and delimited groups, each carrying a `Span`.

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/arena.hpp"
#include "base/hot_inline.hpp"
#include "base/list.hpp"

namespace tamro::syntax {

// Equal texts, the lengths compared first and inline: the derive's unoptimised build calls out
// of line, through several levels, for every step of the string view's comparison, and names are
// compared with most tokens that lexing, parsing and quoting meet.
TAMRO_HOT_INLINE bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// The text of an identifier or literal. Tokens are copied many times between the lexer, the
// parser, the templates and the output, so a copy takes a pointer and a length instead of the
// characters: the text either views storage that outlives every copy (`borrowed`: template
// literals, the derive's input) or shares one counted heap block with the other copies made
// from it. A whole lexed text is one block that all its tokens share.
//
// The count is not atomic: tokens stay on the thread of their derive call. Anything built once
// for every thread (a static frame) holds borrowed texts only.
class TokenText {
 public:
  TokenText() = default;
  // A copy of `text` in a block of its own.
  explicit TokenText(std::string_view text);
  // A view of `text`, which must outlive every copy of the result.
  TAMRO_HOT_INLINE static TokenText borrowed(std::string_view text) {
    TokenText t;
    t.data_ = text.data();
    t.size_ = text.size();
    return t;
  }

  TAMRO_HOT_INLINE TokenText(const TokenText& other) noexcept
      : data_(other.data_), size_(other.size_), block_(other.block_) {
    if (block_ != nullptr) ++block_->refs;
  }
  TAMRO_HOT_INLINE TokenText(TokenText&& other) noexcept
      : data_(other.data_), size_(other.size_), block_(other.block_) {
    other.block_ = nullptr;
  }
  TAMRO_HOT_INLINE TokenText& operator=(const TokenText& other) noexcept {
    if (other.block_ != nullptr) ++other.block_->refs;
    release();
    data_ = other.data_;
    size_ = other.size_;
    block_ = other.block_;
    return *this;
  }
  TAMRO_HOT_INLINE TokenText& operator=(TokenText&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }
  TAMRO_HOT_INLINE ~TokenText() { release(); }

  TAMRO_HOT_INLINE std::string_view view() const { return {data_, size_}; }
  TAMRO_HOT_INLINE operator std::string_view() const { return view(); }
  std::string str() const { return std::string(data_, size_); }
  TAMRO_HOT_INLINE const char* data() const { return data_; }
  TAMRO_HOT_INLINE std::size_t size() const { return size_; }
  TAMRO_HOT_INLINE bool empty() const { return size_ == 0; }
  TAMRO_HOT_INLINE char operator[](std::size_t i) const { return data_[i]; }
  // `[pos, pos + n)` of this text, sharing its storage.
  TokenText slice(std::size_t pos, std::size_t n) const {
    TokenText t(*this);
    t.data_ += pos;
    t.size_ = n;
    return t;
  }

  TAMRO_HOT_INLINE friend bool operator==(const TokenText& a, const TokenText& b) {
    return same_text(a.view(), b.view());
  }
  TAMRO_HOT_INLINE friend bool operator==(const TokenText& a, std::string_view b) {
    return same_text(a.view(), b);
  }
  friend auto operator<=>(const TokenText& a, const TokenText& b) { return a.view() <=> b.view(); }

 private:
  struct Block {
    std::size_t refs;
  };
  TAMRO_HOT_INLINE void release() noexcept {
    if (block_ != nullptr && --block_->refs == 0) free_block(block_);
  }
  static void free_block(Block* block) noexcept;

  const char* data_ = "";
  std::size_t size_ = 0;
  Block* block_ = nullptr;
};

// Opaque source location: an index into the span table of the current derive call, which the
// bridge keeps on the Rust side. Index 0 is the call site of the derive.
class Span {
 public:
  constexpr Span() = default;
  constexpr explicit Span(std::uint32_t index) : index_(index) {}
  static constexpr Span call_site() { return Span(); }
  constexpr std::uint32_t index() const { return index_; }
  constexpr bool is_call_site() const { return index_ == 0; }
  friend constexpr bool operator==(Span, Span) = default;

 private:
  std::uint32_t index_ = 0;
};

enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : std::uint8_t { Alone, Joint };
enum class TokenKind : std::uint8_t { Ident, Punct, Literal, Group };

// The characters a group is written between; none for an invisible group.
inline std::string_view open_text(Delimiter d) {
  return d == Delimiter::Parenthesis ? "("
         : d == Delimiter::Brace     ? "{"
         : d == Delimiter::Bracket   ? "["
                                     : "";
}
inline std::string_view close_text(Delimiter d) {
  return d == Delimiter::Parenthesis ? ")"
         : d == Delimiter::Brace     ? "}"
         : d == Delimiter::Bracket   ? "]"
                                     : "";
}

// True when `text` is a valid identifier (XID_Start/XID_Continue, or `_` followed by
// continue characters), optionally written with the raw prefix "r#".
bool is_valid_identifier(std::string_view text);

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const TokenText& text);

// True when an identifier's text carries the raw prefix "r#".
inline bool has_raw_prefix(std::string_view text) {
  return text.size() > 2 && text[0] == 'r' && text[1] == '#';
}

// Characters that form punctuation tokens; a `'` is one only in front of a lifetime's name. Forced
// inline: the lexer tests every character with it, the bridge's decoder every punctuation.
TAMRO_HOT_INLINE constexpr bool is_punct_char(char c) {
  switch (c) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?': return true;
    default: return false;
  }
}

// An identifier token. A raw identifier keeps its "r#" prefix in `text()`.
class Identifier {
 public:
  Identifier() = default;
  // Text given as characters is copied into a block of its own; the parser passes its tokens'
  // `TokenText`, which the identifier shares.
  Identifier(std::string_view text, Span span) : text_(text), span_(span) {}
  Identifier(const char* text, Span span) : text_(std::string_view(text)), span_(span) {}
  Identifier(TokenText text, Span span) : text_(std::move(text)), span_(span) {}
  // Spelled out to force them inline: every node holds identifiers, and the derive's build
  // would make each implicit copy, move and destruction of one a call.
  TAMRO_HOT_INLINE Identifier(const Identifier& other) = default;
  TAMRO_HOT_INLINE Identifier(Identifier&& other) noexcept
      : text_(std::move(other.text_)), span_(other.span_) {}
  TAMRO_HOT_INLINE Identifier& operator=(const Identifier& other) {
    text_ = other.text_;
    span_ = other.span_;
    return *this;
  }
  TAMRO_HOT_INLINE Identifier& operator=(Identifier&& other) noexcept {
    text_ = std::move(other.text_);
    span_ = other.span_;
    return *this;
  }
  TAMRO_HOT_INLINE ~Identifier() {}

  const TokenText& text() const { return text_; }
  bool is_raw() const { return has_raw_prefix(text_); }
  // The text without the raw prefix, as names taken from identifiers use it.
  std::string_view unraw() const { return is_raw() ? text_.view().substr(2) : text_.view(); }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  friend bool operator==(const Identifier& a, const Identifier& b) { return a.text_ == b.text_; }
  friend bool operator==(const Identifier& a, std::string_view b) { return a.text_ == b; }

 private:
  TokenText text_;
  Span span_;
};

struct TokenTree;

class TokenSequence {
 public:
  using iterator = const TokenTree*;

  TokenSequence() = default;
  TokenSequence(const TokenSequence& other) = default;
  TAMRO_HOT_INLINE TokenSequence(TokenSequence&& other) noexcept
      : tokens_(static_cast<List<TokenTree>&&>(other.tokens_)) {}
  TokenSequence& operator=(const TokenSequence& other) = default;
  TAMRO_HOT_INLINE TokenSequence& operator=(TokenSequence&& other) noexcept {
    tokens_ = static_cast<List<TokenTree>&&>(other.tokens_);
    return *this;
  }
  TAMRO_HOT_INLINE ~TokenSequence() {}

  // Defined after `TokenTree`: a vector member function that touches its elements needs their
  // complete type, which clang requires at the point of definition.
  bool empty() const;
  std::size_t size() const;
  const TokenTree& operator[](std::size_t i) const;
  TokenTree& operator[](std::size_t i);
  iterator begin() const;
  iterator end() const;
  const List<TokenTree>& trees() const { return tokens_; }
  List<TokenTree>& trees() { return tokens_; }
  void reserve(std::size_t n);

  // Appending. Identifier text is taken as written ("r#" for a raw identifier); literal text is
  // the literal's exact source form.
  // Copying and moving overloads instead of by-value parameters: a token is built once per
  // output token, and a by-value parameter costs it one more move.
  void push(const TokenTree& tree);
  void push(TokenTree&& tree);
  // A string view is copied into a block of its own; a `TokenText` is shared.
  void push_ident(std::string_view text, Span span = Span::call_site());
  void push_ident(TokenText text, Span span = Span::call_site());
  void push_ident(const Identifier& ident);
  void push_punct(char ch, Spacing spacing = Spacing::Alone, Span span = Span::call_site());
  void push_literal(std::string_view text, Span span = Span::call_site());
  void push_literal(TokenText text, Span span = Span::call_site());
  void push_group(Delimiter delimiter, TokenSequence stream, Span span = Span::call_site());
  void append(const TokenSequence& other);
  void append(TokenSequence&& other);

  // Sets the span of every token, recursively into groups.
  void respan(Span span);

  // First and last span of the sequence (the call site when empty); a group counts as one token.
  Span first_span() const;
  Span last_span() const;

 private:
  // The syntax tree's list type, always on the heap here: the derive's unoptimised build calls
  // out of line for every step of `std::vector`, and every token of the output is moved and
  // destroyed a few times.
  List<TokenTree> tokens_;
};

struct TokenTree {
  TokenKind kind = TokenKind::Punct;
  Delimiter delimiter = Delimiter::None;  // Group
  Spacing spacing = Spacing::Alone;       // Punct
  char punct = 0;                         // Punct
  Span span;
  TokenText text;        // Ident (with "r#" when raw) and Literal (source text)
  TokenSequence stream;  // Group contents

  // Written out and forced inline: every output token is copied from a template, moved into
  // place and destroyed, and the derive's unoptimised build would call out of line for each
  // member of each of them.
  TokenTree() = default;
  TAMRO_HOT_INLINE TokenTree(const TokenTree& other)
      : kind(other.kind),
        delimiter(other.delimiter),
        spacing(other.spacing),
        punct(other.punct),
        span(other.span),
        text(other.text) {
    if (!other.stream.empty()) stream = other.stream;
  }
  TAMRO_HOT_INLINE TokenTree(TokenTree&& other) noexcept
      : kind(other.kind),
        delimiter(other.delimiter),
        spacing(other.spacing),
        punct(other.punct),
        span(other.span),
        text(static_cast<TokenText&&>(other.text)),
        stream(static_cast<TokenSequence&&>(other.stream)) {}
  TokenTree& operator=(const TokenTree& other) = default;
  TokenTree& operator=(TokenTree&& other) noexcept = default;
  TAMRO_HOT_INLINE ~TokenTree() {}

  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_ident(std::string_view t) const { return kind == TokenKind::Ident && text == t; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_punct(char c) const { return kind == TokenKind::Punct && punct == c; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_group(Delimiter d) const { return kind == TokenKind::Group && delimiter == d; }
  Identifier ident() const { return Identifier(text, span); }
};

inline bool TokenSequence::empty() const { return tokens_.empty(); }
inline std::size_t TokenSequence::size() const { return tokens_.size(); }
inline const TokenTree& TokenSequence::operator[](std::size_t i) const { return tokens_[i]; }
inline TokenTree& TokenSequence::operator[](std::size_t i) { return tokens_[i]; }
inline TokenSequence::iterator TokenSequence::begin() const { return tokens_.begin(); }
inline TokenSequence::iterator TokenSequence::end() const { return tokens_.end(); }
inline void TokenSequence::reserve(std::size_t n) { tokens_.reserve(n); }

// Rust-like text of a sequence, for tests, messages and diagnostics: tokens separated by one
// space, except that joint punctuation is glued to what follows.
std::string to_text(const TokenSequence& tokens);

}  // namespace tamro::syntax
