#pragma once

// The parser's form of tokens: one flat array in which every group is followed by its contents,
// instead of a tree of vectors. The lexer writes it straight from the text, and a
// `TokenSequence` is flattened into one in a single pass; texts are views, into the lexed text
// or into the sequence's own strings, so neither must go before the buffer. Tokens and
// identifiers made from a lexed buffer view its text too: the text and the buffer must outlive
// them (a derive call keeps its input until its output is sent).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hot_inline.hpp"
#include "base/list.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// 24 bytes: the parser walks every record several times, and a large item's buffer is megabytes
// of fresh memory. A group has no text and a text token no children, so the two share a count.
struct FlatToken {
  TokenKind kind = TokenKind::Punct;
  Delimiter delimiter = Delimiter::None;  // Group
  Spacing spacing = Spacing::Alone;       // Punct
  char punct = 0;                         // Punct
  Span span;
  std::uint32_t end = 0;  // index past this token and, for a group, its contents

  // Ident (with "r#" when raw) and Literal (source text).
  TAMRO_HOT_INLINE std::string_view text() const { return std::string_view(text_, count_); }
  // Texts are shorter than 4 GiB: the lexer takes no longer text, the bridge no longer buffer.
  TAMRO_HOT_INLINE void set_text(std::string_view text) {
    text_ = text.data();
    count_ = static_cast<std::uint32_t>(text.size());
  }
  // Group: the tokens directly inside it.
  TAMRO_HOT_INLINE std::uint32_t children() const { return count_; }
  void set_children(std::uint32_t children) { count_ = children; }

  TAMRO_HOT_INLINE bool is_ident() const { return kind == TokenKind::Ident; }
  TAMRO_HOT_INLINE bool is_ident(std::string_view t) const {
    return kind == TokenKind::Ident && same_text(text(), t);
  }
  TAMRO_HOT_INLINE bool is_punct() const { return kind == TokenKind::Punct; }
  TAMRO_HOT_INLINE bool is_punct(char c) const { return kind == TokenKind::Punct && punct == c; }
  TAMRO_HOT_INLINE bool is_literal() const { return kind == TokenKind::Literal; }
  TAMRO_HOT_INLINE bool is_group() const { return kind == TokenKind::Group; }
  TAMRO_HOT_INLINE bool is_group(Delimiter d) const {
    return kind == TokenKind::Group && delimiter == d;
  }

 private:
  std::uint32_t count_ = 0;
  const char* text_ = nullptr;
};

class TokenBuffer {
 public:
  TokenBuffer() = default;
  // Moves only: the records may point into the buffer's own texts.
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;
  TokenBuffer(TokenBuffer&&) = default;
  TokenBuffer& operator=(TokenBuffer&&) = default;
  // Views into `tokens`, which must outlive the buffer and stay unchanged, except that
  // `take_group` may empty the groups of a sequence handed over as an rvalue.
  explicit TokenBuffer(const TokenSequence& tokens);
  explicit TokenBuffer(TokenSequence&& tokens) = delete;
  static TokenBuffer taking_groups_of(TokenSequence& tokens);
  // Keeps `tokens` for as long as the buffer, and lets what is parsed from it share its texts:
  // for tokens of a text that goes before what is parsed from it.
  static TokenBuffer owning(TokenSequence tokens);

  std::uint32_t size() const { return static_cast<std::uint32_t>(tokens_.size()); }
  TAMRO_HOT_INLINE const FlatToken& operator[](std::uint32_t i) const { return tokens_[i]; }
  // The text for a token or identifier made from `token`, one of these records: shared with the
  // token it was flattened from, or a view of the lexed text, which the buffer's owner keeps for
  // as long as what it parses.
  TAMRO_HOT_INLINE TokenText shared_text(const FlatToken& token) const {
    if (trees_.empty()) return TokenText::borrowed(token.text());
    return trees_[static_cast<std::size_t>(&token - tokens_.data())]->text;
  }
  // The tokens of `[begin, end)` (whole groups) as a sequence.
  TokenSequence sequence(std::uint32_t begin, std::uint32_t end) const;
  // The contents of the group at `index`; moved out of the flattened sequence when the buffer
  // may take them, copied otherwise.
  TokenSequence group_contents(std::uint32_t index, bool take) const;

  // For the lexer: the records, and texts that exist nowhere in the source (doc comments).
  List<FlatToken>& records() { return tokens_; }
  List<std::string>& owned_texts() { return owned_texts_; }

 private:
  void flatten(const TokenSequence& tokens);

  List<FlatToken> tokens_;
  // For a flattened sequence, the token each record was made from (empty for lexed tokens).
  List<const TokenTree*> trees_;
  List<std::string> owned_texts_;
  // The kept sequence, if any (one element). The records point into it: a vector's elements
  // keep their place when the buffer moves, and a vector instead of a `std::unique_ptr` keeps
  // `<memory>`, a third of a second of parsing, out of every source that parses.
  List<TokenSequence> owned_tokens_;
  bool may_take_ = false;
};

// Writes a buffer's records in order, as the lexer and the bridge's decoder read tokens: each
// token, each group opened and closed, and tokens whose texts the buffer itself keeps.
class TokenBufferWriter {
 public:
  // The records are made ahead and written through a cursor: appending to the vector one record
  // at a time is a call per token even in the optimised build.
  explicit TokenBufferWriter(std::size_t expected_records) : out_(buffer_.records()) {
    out_.resize(expected_records + 1);
    base_ = out_.data();
    next_ = base_;
    limit_ = base_ + out_.size();
    groups_.reserve(16);
  }

  TAMRO_HOT_INLINE FlatToken& add(TokenKind kind, Span span) {
    if (next_ == limit_) grow();
    FlatToken& t = *next_++;
    t.kind = kind;
    t.span = span;
    t.end = written();
    ++children_;
    return t;
  }
  // A token whose text exists nowhere in the input (a doc comment's literal, a raw identifier's
  // prefix); pointed at in `finish`, since the kept texts still move while more are added.
  FlatToken& add_kept(TokenKind kind, Span span, std::string text) {
    FlatToken& t = add(kind, span);
    kept_records_.push_back(written() - 1);
    buffer_.owned_texts().push_back(std::move(text));
    return t;
  }
  void open(Delimiter delimiter, Span span) {
    add(TokenKind::Group, span).delimiter = delimiter;
    groups_.push_back(Group{written() - 1, children_});
    children_ = 0;
  }
  void close() {
    FlatToken& group = base_[groups_.back().open_record];
    group.end = written();
    group.set_children(children_);
    children_ = groups_.back().outer_children;
    groups_.pop_back();
  }
  TokenBuffer finish();

 private:
  struct Group {
    std::uint32_t open_record;
    std::uint32_t outer_children;  // of the enclosing group, saved while this one is open
  };

  TAMRO_HOT_INLINE std::uint32_t written() const {
    return static_cast<std::uint32_t>(next_ - base_);
  }
  // More room when the expected count was short (a text of one-character tokens).
  void grow();

  TokenBuffer buffer_;
  List<FlatToken>& out_;              // the records of `buffer_`, as many as made ahead
  FlatToken* base_;                   // `out_.data()`
  FlatToken* next_;                   // the next record to write
  FlatToken* limit_;                  // past the last record made ahead
  List<std::uint32_t> kept_records_;  // the tokens of the kept texts, in their order
  List<Group> groups_;
  std::uint32_t children_ = 0;  // direct children of the innermost open group so far
};

}  // namespace tamro::syntax
