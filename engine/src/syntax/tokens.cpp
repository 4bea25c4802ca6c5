/*
 * Builds token sequences and prints them as text. Each push adds one tree at the end and sets the
 * fields its kind uses; the forms that take a string view first copy the characters into a counted
 * block. Changing spans and printing enter groups by recursion, so their stack use grows with the
 * nesting depth.
 */
#include "syntax/tokens.hpp"

#include <cstring>
#include <iterator>
#include <new>
#include <ostream>
#include <type_traits>

namespace tamro::syntax {

TokenText::TokenText(std::string_view text) : size_(text.size()) {
  // An empty text allocates nothing and keeps the default block and data members.
  if (text.empty()) return;
  // The count and the characters in one allocation.
  void* memory = ::operator new(sizeof(Block) + text.size());
  // The count starts at one, for this object. No null follows the characters, so `size_` alone
  // bounds them.
  block_ = new (memory) Block{1};
  char* chars = static_cast<char*>(memory) + sizeof(Block);
  std::memcpy(chars, text.data(), text.size());
  data_ = chars;
}

std::ostream& operator<<(std::ostream& out, const TokenText& text) { return out << text.view(); }

void TokenText::free_block(Block* block) noexcept {
  // The block is freed without a destructor call, which is right only while it has nothing to
  // destroy.
  static_assert(std::is_trivially_destructible_v<Block>);
  ::operator delete(block);
}

void TokenSequence::push(const TokenTree& tree) { tokens_.push_back(tree); }

void TokenSequence::push(TokenTree&& tree) { tokens_.push_back(std::move(tree)); }

void TokenSequence::push_ident(std::string_view text, Span span) {
  push_ident(TokenText(text), span);
}

void TokenSequence::push_ident(TokenText text, Span span) {
  TokenTree& t = tokens_.emplace_back();
  t.kind = TokenKind::Ident;
  t.text = std::move(text);
  t.span = span;
}

void TokenSequence::push_ident(const Identifier& ident) { push_ident(ident.text(), ident.span()); }

void TokenSequence::push_punct(char ch, Spacing spacing, Span span) {
  TokenTree& t = tokens_.emplace_back();
  t.kind = TokenKind::Punct;
  t.punct = ch;
  t.spacing = spacing;
  t.span = span;
}

void TokenSequence::push_literal(std::string_view text, Span span) {
  push_literal(TokenText(text), span);
}

void TokenSequence::push_literal(TokenText text, Span span) {
  TokenTree& t = tokens_.emplace_back();
  t.kind = TokenKind::Literal;
  t.text = std::move(text);
  t.span = span;
}

// The stream comes by value, so a sequence can be put into itself: the copy exists before the new
// tree is added.
void TokenSequence::push_group(Delimiter delimiter, TokenSequence stream, Span span) {
  TokenTree& t = tokens_.emplace_back();
  t.kind = TokenKind::Group;
  t.delimiter = delimiter;
  t.stream = std::move(stream);
  t.span = span;
}

namespace {

// Room for `more` trees after those of `tokens`, grown geometrically: reserving the exact size on
// every append would make a run of appends quadratic.
void make_room(List<TokenTree>& tokens, std::size_t more) {
  const std::size_t need = tokens.size() + more;
  if (need > tokens.capacity()) {
    // With 8 trees in a capacity of 8, one more reserves 16, while 20 more reserve 28.
    tokens.reserve(need > 2 * tokens.capacity() ? need : 2 * tokens.capacity());
  }
}

}  // namespace

void TokenSequence::append(const TokenSequence& other) {
  // By index, with the room made first: `other` may be this sequence.
  const std::size_t n = other.tokens_.size();
  make_room(tokens_, n);
  // `n` was read before the first append, so three trees appended to themselves give six and the
  // loop ends.
  for (std::size_t i = 0; i < n; ++i) tokens_.emplace_back(other.tokens_[i]);
}

void TokenSequence::append(TokenSequence&& other) {
  if (tokens_.empty()) {
    tokens_ = std::move(other.tokens_);
    return;
  }
  make_room(tokens_, other.tokens_.size());
  for (TokenTree& t : other.tokens_) tokens_.emplace_back(std::move(t));
  // Drops the moved-from trees, so `other` must be a different sequence.
  other.tokens_.clear();
}

void TokenSequence::respan(Span span) {
  for (TokenTree& t : tokens_) {
    t.span = span;
    if (t.kind == TokenKind::Group) t.stream.respan(span);
  }
}

Span TokenSequence::first_span() const {
  return tokens_.empty() ? Span::call_site() : tokens_.front().span;
}

Span TokenSequence::last_span() const {
  return tokens_.empty() ? Span::call_site() : tokens_.back().span;
}

namespace {

void write_text(const TokenSequence& tokens, std::string& out, bool& glue) {
  for (const TokenTree& t : tokens) {
    // `glue` suppresses the space after joint punctuation: `a`, a joint `:`, an alone `:` and `b`
    // print as `a :: b`.
    if (!out.empty() && !glue) out += ' ';
    glue = false;
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal: out += t.text; break;
      case TokenKind::Punct:
        out += t.punct;
        glue = t.spacing == Spacing::Joint;
        break;
      case TokenKind::Group: {
        const std::string_view open = open_text(t.delimiter);
        out += open;
        // A flag of its own, so that joint punctuation at the end of a group does not glue the
        // token after the group.
        bool inner_glue = !open.empty();
        write_text(t.stream, out, inner_glue);
        out += close_text(t.delimiter);
        break;
      }
    }
  }
}

}  // namespace

std::string to_text(const TokenSequence& tokens) {
  std::string out;
  bool glue = false;
  write_text(tokens, out, glue);
  return out;
}

}  // namespace tamro::syntax
