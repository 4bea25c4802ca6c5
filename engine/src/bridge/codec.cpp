#include "bridge/codec.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "panic.hpp"

namespace tamro::bridge {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::Span;
using syntax::TokenKind;
using syntax::TokenSequence;
using syntax::TokenTree;

namespace {

enum Tag : std::uint8_t {
  tag_ident = 1,
  tag_raw_ident = 2,
  tag_punct_alone = 3,
  tag_punct_joint = 4,
  tag_literal = 5,
  tag_group_parenthesis = 6,
  tag_group_brace = 7,
  tag_group_bracket = 8,
  tag_group_none = 9,
  tag_group_close = 10,
};

constexpr std::string_view punct_chars = "=<>!~+-*/%^&|@.,;:#$?'";

bool is_punct_char(char c) { return punct_chars.find(c) != std::string_view::npos; }

class Reader {
 public:
  explicit Reader(std::string_view buffer) : buffer_(buffer) {}

  bool at_end() const { return pos_ == buffer_.size(); }
  std::size_t offset() const { return pos_; }

  std::uint8_t byte(const char* what) {
    if (pos_ == buffer_.size()) fail("truncated before ", what);
    return static_cast<std::uint8_t>(buffer_[pos_++]);
  }

  std::uint32_t varint(const char* what) {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const std::uint8_t b = byte(what);
      if (shift == 28 && (b & 0xF0) != 0) fail(what, " does not fit in 32 bits");
      value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    fail(what, " does not fit in 32 bits");
  }

  // A view into the buffer.
  std::string_view text(const char* what) {
    const std::uint32_t length = varint(what);
    if (length > buffer_.size() - pos_) fail("truncated inside ", what);
    const std::string_view out = buffer_.substr(pos_, length);
    pos_ += length;
    return out;
  }

  [[noreturn]] void fail(std::string_view fault, std::string_view detail = {}) const {
    std::string message = "tamro_derive bridge: malformed token buffer: ";
    message += fault;
    message += detail;
    message += " at byte ";
    message += std::to_string(pos_);
    panic(std::move(message));
  }

 private:
  std::string_view buffer_;
  std::size_t pos_ = 0;
};

constexpr std::size_t max_varint_size = 5;

// Both write at `cursor`, which has room, and return the position after what they wrote.
char* write_varint(char* cursor, std::uint32_t value) {
  while (value >= 0x80) {
    *cursor++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *cursor++ = static_cast<char>(value);
  return cursor;
}

// Makes room for at least `room` more bytes at `cursor`, which it moves with the buffer.
void grow(std::string& out, char*& cursor, char*& limit, std::size_t room) {
  const std::size_t used = static_cast<std::size_t>(cursor - out.data());
  out.resize(std::max(out.size() * 2, used + room));
  cursor = out.data() + used;
  limit = out.data() + out.size();
}

char* write_text(char* cursor, std::string_view text) {
  if (text.size() > UINT32_MAX) panic("tamro_derive bridge: token text longer than 4 GiB");
  cursor = write_varint(cursor, static_cast<std::uint32_t>(text.size()));
  std::memcpy(cursor, text.data(), text.size());
  return cursor + text.size();
}

// Decoded tokens as a sequence of groups of sequences.
class SequenceOutput {
 public:
  using Tokens = TokenSequence;

  void ident(std::string_view text, bool raw, Span span) {
    std::string name;
    name.reserve(text.size() + (raw ? 2 : 0));
    if (raw) name += "r#";
    name += text;
    current().push_ident(std::move(name), span);
  }
  void punct(char c, Spacing spacing, Span span) { current().push_punct(c, spacing, span); }
  void literal(std::string_view text, Span span) {
    current().push_literal(std::string(text), span);
  }
  void open(Delimiter delimiter, Span span) { open_.push_back({delimiter, span, {}}); }
  void close() {
    OpenGroup group = std::move(open_.back());
    open_.pop_back();
    current().push_group(group.delimiter, std::move(group.stream), group.span);
  }
  TokenSequence finish() { return std::move(tokens_); }

 private:
  struct OpenGroup {
    Delimiter delimiter;
    Span span;
    TokenSequence stream;
  };

  // open_.back() receives the tokens being read; the top level has no group of its own.
  TokenSequence& current() { return open_.empty() ? tokens_ : open_.back().stream; }

  TokenSequence tokens_;
  std::vector<OpenGroup> open_;
};

// Decoded tokens in the parser's flat form, their texts views into the buffer.
class BufferOutput {
 public:
  using Tokens = syntax::TokenBuffer;

  // A record takes at least three bytes of the buffer.
  explicit BufferOutput(std::size_t buffer_size) : out_(buffer_size / 3 + 1) {}

  void ident(std::string_view text, bool raw, Span span) {
    if (!raw) {
      out_.add(TokenKind::Ident, span).set_text(text);
      return;
    }
    // The "r#" the buffer leaves out is written here.
    std::string name = "r#";
    name += text;
    out_.add_kept(TokenKind::Ident, span, std::move(name));
  }
  void punct(char c, Spacing spacing, Span span) {
    syntax::FlatToken& t = out_.add(TokenKind::Punct, span);
    t.punct = c;
    t.spacing = spacing;
  }
  void literal(std::string_view text, Span span) {
    out_.add(TokenKind::Literal, span).set_text(text);
  }
  void open(Delimiter delimiter, Span span) { out_.open(delimiter, span); }
  void close() { out_.close(); }
  syntax::TokenBuffer finish() { return out_.finish(); }

 private:
  syntax::TokenBufferWriter out_;
};

template <class Output>
Decoded<typename Output::Tokens> decode(std::string_view buffer, Output out) {
  Reader in(buffer);
  std::size_t depth = 0;
  std::optional<Span> too_deep;
  while (!in.at_end()) {
    const std::uint8_t tag = in.byte("a tag");
    switch (tag) {
      case tag_ident:
      case tag_raw_ident: {
        const Span span(in.varint("an identifier span"));
        const std::string_view text = in.text("an identifier");
        if (text.empty()) in.fail("empty identifier");
        out.ident(text, tag == tag_raw_ident, span);
        break;
      }
      case tag_punct_alone:
      case tag_punct_joint: {
        const Span span(in.varint("a punctuation span"));
        const char c = static_cast<char>(in.byte("a punctuation character"));
        if (!is_punct_char(c)) in.fail("invalid punctuation character");
        out.punct(c, tag == tag_punct_joint ? Spacing::Joint : Spacing::Alone, span);
        break;
      }
      case tag_literal: {
        const Span span(in.varint("a literal span"));
        const std::string_view text = in.text("a literal");
        if (text.empty()) in.fail("empty literal");
        out.literal(text, span);
        break;
      }
      case tag_group_parenthesis:
      case tag_group_brace:
      case tag_group_bracket:
      case tag_group_none: {
        const Span span(in.varint("a group span"));
        if (depth == max_group_depth) {
          too_deep = span;
          return {out.finish(), too_deep};
        }
        out.open(static_cast<Delimiter>(tag - tag_group_parenthesis), span);
        ++depth;
        break;
      }
      case tag_group_close: {
        if (depth == 0) in.fail("group close without an open group");
        out.close();
        --depth;
        break;
      }
      default: in.fail("unknown tag ", std::to_string(tag));
    }
  }
  if (depth != 0) in.fail("unterminated group");
  return {out.finish(), too_deep};
}

}  // namespace

DecodedInput decode_tokens(std::string_view buffer) { return decode(buffer, SequenceOutput()); }

DecodedBuffer decode_token_buffer(std::string_view buffer) {
  return decode(buffer, BufferOutput(buffer.size()));
}

std::string encode_tokens(const TokenSequence& tokens) {
  // Written through a cursor into room made ahead, one token's worst case at a time: a
  // `push_back` per byte is a call per byte in the derive's unoptimised build.
  std::string out(tokens.size() * 8 + 64, '\0');
  char* cursor = out.data();
  char* limit = cursor + out.size();
  struct Level {
    const TokenSequence* stream;
    std::size_t next;
  };
  std::vector<Level> levels{{&tokens, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.stream->size()) {
      levels.pop_back();
      if (levels.empty()) break;
      if (cursor == limit) grow(out, cursor, limit, 1);
      *cursor++ = static_cast<char>(tag_group_close);
      continue;
    }
    const TokenTree& t = (*level.stream)[level.next++];
    // A tag, two varints and the text.
    const std::size_t room = 1 + 2 * max_varint_size + t.text.size();
    if (static_cast<std::size_t>(limit - cursor) < room) grow(out, cursor, limit, room);
    switch (t.kind) {
      case TokenKind::Ident: {
        const bool raw = t.text.size() > 2 && t.text[0] == 'r' && t.text[1] == '#';
        *cursor++ = static_cast<char>(raw ? tag_raw_ident : tag_ident);
        cursor = write_varint(cursor, t.span.index());
        cursor =
            write_text(cursor, raw ? std::string_view(t.text).substr(2) : std::string_view(t.text));
        break;
      }
      case TokenKind::Punct:
        *cursor++ =
            static_cast<char>(t.spacing == Spacing::Joint ? tag_punct_joint : tag_punct_alone);
        cursor = write_varint(cursor, t.span.index());
        *cursor++ = t.punct;
        break;
      case TokenKind::Literal:
        *cursor++ = static_cast<char>(tag_literal);
        cursor = write_varint(cursor, t.span.index());
        cursor = write_text(cursor, t.text);
        break;
      case TokenKind::Group:
        *cursor++ =
            static_cast<char>(tag_group_parenthesis + static_cast<std::uint8_t>(t.delimiter));
        cursor = write_varint(cursor, t.span.index());
        // `level` may dangle after this push; it is not used again in this iteration.
        levels.push_back({&t.stream, 0});
        break;
    }
  }
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return out;
}

}  // namespace tamro::bridge
