#pragma once

// The token layer: what a derive receives and returns. A `TokenSequence` is a tree of
// identifiers, punctuation, literals and delimited groups, each carrying a `Span`.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamro::syntax {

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

// True when `text` is a valid identifier (XID_Start/XID_Continue, or `_` followed by
// continue characters), optionally written with the raw prefix "r#".
bool is_valid_identifier(std::string_view text);

// An identifier token. A raw identifier keeps its "r#" prefix in `text()`.
class Identifier {
 public:
  Identifier() = default;
  // Overloads rather than one by-value parameter: the parser copies every identifier out of a
  // token, and the by-value form would move each copy once more.
  Identifier(std::string_view text, Span span) : text_(text), span_(span) {}
  Identifier(const char* text, Span span) : text_(text), span_(span) {}
  Identifier(std::string&& text, Span span) : text_(std::move(text)), span_(span) {}

  const std::string& text() const { return text_; }
  bool is_raw() const { return text_.size() > 2 && text_[0] == 'r' && text_[1] == '#'; }
  // The text without the raw prefix, as names taken from identifiers use it.
  std::string_view unraw() const {
    return is_raw() ? std::string_view(text_).substr(2) : std::string_view(text_);
  }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  friend bool operator==(const Identifier& a, const Identifier& b) { return a.text_ == b.text_; }
  friend bool operator==(const Identifier& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
  Span span_;
};

struct TokenTree;

class TokenSequence {
 public:
  using iterator = std::vector<TokenTree>::const_iterator;

  TokenSequence() = default;

  // Defined after `TokenTree`: a vector member function that touches its elements needs their
  // complete type, which clang requires at the point of definition.
  bool empty() const;
  std::size_t size() const;
  const TokenTree& operator[](std::size_t i) const;
  TokenTree& operator[](std::size_t i);
  iterator begin() const;
  iterator end() const;
  const std::vector<TokenTree>& trees() const { return tokens_; }
  std::vector<TokenTree>& trees() { return tokens_; }
  void reserve(std::size_t n);

  // Appending. Identifier text is taken as written ("r#" for a raw identifier); literal text is
  // the literal's exact source form.
  // Copying and moving overloads instead of by-value parameters: a token is built once per
  // output token, and a by-value parameter costs it one more move.
  void push(const TokenTree& tree);
  void push(TokenTree&& tree);
  void push_ident(const std::string& text, Span span = Span::call_site());
  void push_ident(std::string&& text, Span span = Span::call_site());
  void push_ident(const Identifier& ident);
  void push_punct(char ch, Spacing spacing = Spacing::Alone, Span span = Span::call_site());
  void push_literal(const std::string& text, Span span = Span::call_site());
  void push_literal(std::string&& text, Span span = Span::call_site());
  void push_group(Delimiter delimiter, TokenSequence stream, Span span = Span::call_site());
  void append(const TokenSequence& other);
  void append(TokenSequence&& other);

  // Sets the span of every token, recursively into groups.
  void respan(Span span);

  // First and last span of the sequence (the call site when empty); a group counts as one token.
  Span first_span() const;
  Span last_span() const;

 private:
  std::vector<TokenTree> tokens_;
};

struct TokenTree {
  TokenKind kind = TokenKind::Punct;
  Delimiter delimiter = Delimiter::None;  // Group
  Spacing spacing = Spacing::Alone;       // Punct
  char punct = 0;                         // Punct
  Span span;
  std::string text;      // Ident (with "r#" when raw) and Literal (source text)
  TokenSequence stream;  // Group contents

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
