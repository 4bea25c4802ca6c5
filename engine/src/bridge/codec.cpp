#include "bridge/codec.hpp"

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

  std::string text(const char* what) {
    const std::uint32_t length = varint(what);
    if (length > buffer_.size() - pos_) fail("truncated inside ", what);
    std::string out(buffer_.substr(pos_, length));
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

struct OpenGroup {
  Delimiter delimiter;
  Span span;
  TokenSequence stream;
};

void write_varint(std::string& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void write_text(std::string& out, std::string_view text) {
  if (text.size() > UINT32_MAX) panic("tamro_derive bridge: token text longer than 4 GiB");
  write_varint(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

}  // namespace

DecodedInput decode_tokens(std::string_view buffer) {
  Reader in(buffer);
  DecodedInput result;
  // open.back() receives the tokens being read; the top level has no group of its own.
  std::vector<OpenGroup> open;
  auto current = [&]() -> TokenSequence& {
    return open.empty() ? result.tokens : open.back().stream;
  };

  while (!in.at_end()) {
    const std::uint8_t tag = in.byte("a tag");
    switch (tag) {
      case tag_ident:
      case tag_raw_ident: {
        const Span span(in.varint("an identifier span"));
        std::string text = in.text("an identifier");
        if (text.empty()) in.fail("empty identifier");
        if (tag == tag_raw_ident) text.insert(0, "r#");
        current().push_ident(std::move(text), span);
        break;
      }
      case tag_punct_alone:
      case tag_punct_joint: {
        const Span span(in.varint("a punctuation span"));
        const char c = static_cast<char>(in.byte("a punctuation character"));
        if (!is_punct_char(c)) in.fail("invalid punctuation character");
        current().push_punct(c, tag == tag_punct_joint ? Spacing::Joint : Spacing::Alone, span);
        break;
      }
      case tag_literal: {
        const Span span(in.varint("a literal span"));
        std::string text = in.text("a literal");
        if (text.empty()) in.fail("empty literal");
        current().push_literal(std::move(text), span);
        break;
      }
      case tag_group_parenthesis:
      case tag_group_brace:
      case tag_group_bracket:
      case tag_group_none: {
        const Span span(in.varint("a group span"));
        if (open.size() == max_group_depth) {
          result.too_deep = span;
          return result;
        }
        open.push_back({static_cast<Delimiter>(tag - tag_group_parenthesis), span, {}});
        break;
      }
      case tag_group_close: {
        if (open.empty()) in.fail("group close without an open group");
        OpenGroup group = std::move(open.back());
        open.pop_back();
        current().push_group(group.delimiter, std::move(group.stream), group.span);
        break;
      }
      default: in.fail("unknown tag ", std::to_string(tag));
    }
  }
  if (!open.empty()) in.fail("unterminated group");
  return result;
}

std::string encode_tokens(const TokenSequence& tokens) {
  std::string out;
  out.reserve(tokens.size() * 8);
  struct Level {
    const TokenSequence* stream;
    std::size_t next;
  };
  std::vector<Level> levels{{&tokens, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.stream->size()) {
      levels.pop_back();
      if (!levels.empty()) out.push_back(static_cast<char>(tag_group_close));
      continue;
    }
    const TokenTree& t = (*level.stream)[level.next++];
    switch (t.kind) {
      case TokenKind::Ident: {
        const bool raw = t.text.size() > 2 && t.text[0] == 'r' && t.text[1] == '#';
        out.push_back(static_cast<char>(raw ? tag_raw_ident : tag_ident));
        write_varint(out, t.span.index());
        write_text(out, raw ? std::string_view(t.text).substr(2) : std::string_view(t.text));
        break;
      }
      case TokenKind::Punct:
        out.push_back(
            static_cast<char>(t.spacing == Spacing::Joint ? tag_punct_joint : tag_punct_alone));
        write_varint(out, t.span.index());
        out.push_back(t.punct);
        break;
      case TokenKind::Literal:
        out.push_back(static_cast<char>(tag_literal));
        write_varint(out, t.span.index());
        write_text(out, t.text);
        break;
      case TokenKind::Group:
        out.push_back(
            static_cast<char>(tag_group_parenthesis + static_cast<std::uint8_t>(t.delimiter)));
        write_varint(out, t.span.index());
        // `level` may dangle after this push; it is not used again in this iteration.
        levels.push_back({&t.stream, 0});
        break;
    }
  }
  return out;
}

}  // namespace tamro::bridge
