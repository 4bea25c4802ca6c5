#include "bridge/codec.hpp"

#include <cstring>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"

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
  tag_text = 11,
};

// Punctuation characters a token of the compiler can hold: an apostrophe too, which only the
// lexer takes as the start of a lifetime.
TAMRO_HOT_INLINE bool is_token_punct(char c) { return c == '\'' || syntax::is_punct_char(c); }

// Reads records through a cursor. Every derive decodes its whole input, and the derive's build
// inlines nothing on its own: the per-byte steps are forced inline, one-byte varints (nearly
// every span and length) take no loop, and the faults, which only a broken bridge reaches, are
// written out of line.
class Reader {
 public:
  explicit Reader(std::string_view buffer)
      : begin_(buffer.data()), pos_(buffer.data()), end_(buffer.data() + buffer.size()) {}

  TAMRO_HOT_INLINE bool at_end() const { return pos_ == end_; }

  TAMRO_HOT_INLINE std::uint8_t byte(const char* what) {
    if (pos_ == end_) truncated_before(what);
    return static_cast<std::uint8_t>(*pos_++);
  }

  TAMRO_HOT_INLINE std::uint32_t varint(const char* what) {
    if (pos_ != end_ && static_cast<std::uint8_t>(*pos_) < 0x80) {
      return static_cast<std::uint8_t>(*pos_++);
    }
    return long_varint(what);
  }

  // A view into the buffer.
  TAMRO_HOT_INLINE std::string_view text(const char* what) {
    const std::uint32_t length = varint(what);
    if (length > static_cast<std::size_t>(end_ - pos_)) fail("truncated inside ", what);
    const std::string_view out(pos_, length);
    pos_ += length;
    return out;
  }

  [[noreturn]] [[gnu::noinline]] [[gnu::cold]] void fail(std::string_view fault,
                                                         std::string_view detail = {}) const {
    std::string message = "tamro_derive bridge: malformed token buffer: ";
    message += fault;
    message += detail;
    message += " at byte ";
    message += std::to_string(pos_ - begin_);
    panic(std::move(message));
  }

 private:
  [[noreturn]] [[gnu::noinline]] [[gnu::cold]] void truncated_before(const char* what) const {
    fail("truncated before ", what);
  }

  [[gnu::noinline]] std::uint32_t long_varint(const char* what) {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const std::uint8_t b = byte(what);
      if (shift == 28 && (b & 0xF0) != 0) fail(what, " does not fit in 32 bits");
      value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    fail(what, " does not fit in 32 bits");
  }

  const char* begin_;
  const char* pos_;
  const char* end_;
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
  out.resize(out.size() * 2 > used + room ? out.size() * 2 : used + room);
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
  List<OpenGroup> open_;
};

// Decoded tokens in the parser's flat form, their texts views into the buffer.
class BufferOutput {
 public:
  using Tokens = syntax::TokenBuffer;

  // A record takes at least three bytes of the buffer.
  explicit BufferOutput(std::size_t buffer_size) : out_(buffer_size / 3 + 1) {}

  TAMRO_HOT_INLINE void ident(std::string_view text, bool raw, Span span) {
    if (raw) return raw_ident(text, span);
    out_.add(TokenKind::Ident, span).set_text(text);
  }
  TAMRO_HOT_INLINE void punct(char c, Spacing spacing, Span span) {
    syntax::FlatToken& t = out_.add(TokenKind::Punct, span);
    t.punct = c;
    t.spacing = spacing;
  }
  TAMRO_HOT_INLINE void literal(std::string_view text, Span span) {
    out_.add(TokenKind::Literal, span).set_text(text);
  }
  TAMRO_HOT_INLINE void open(Delimiter delimiter, Span span) { out_.open(delimiter, span); }
  TAMRO_HOT_INLINE void close() { out_.close(); }
  syntax::TokenBuffer finish() { return out_.finish(); }

 private:
  // The "r#" the buffer leaves out is written here.
  void raw_ident(std::string_view text, Span span) {
    std::string name = "r#";
    name += text;
    out_.add_kept(TokenKind::Ident, span, std::move(name));
  }

  syntax::TokenBufferWriter out_;
};

template <class Output>
Decoded<typename Output::Tokens> decode(std::string_view buffer, Output out) {
  Reader in(buffer);
  std::size_t depth = 0;
  Optional<Span> too_deep;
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
        if (!is_token_punct(c)) in.fail("invalid punctuation character");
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

namespace {

constexpr std::size_t no_group = static_cast<std::size_t>(-1);

// How many tokens from `i` on go to the compiler as text together: one, two for a lifetime (the
// apostrophe and the name), or none for a token that must be built on its own: one with a span
// of its own, a literal written with a sign (text would read it as two tokens), a `/` (text
// could join it into a comment) or an apostrophe starting no lifetime. Groups are judged apart.
TAMRO_HOT_INLINE std::size_t text_width(const TokenSequence& seq, std::size_t i) {
  const TokenTree& t = seq[i];
  if (!t.span.is_call_site()) return 0;
  switch (t.kind) {
    case TokenKind::Ident: return 1;
    case TokenKind::Literal: return t.text.empty() || t.text[0] == '-' ? 0 : 1;
    case TokenKind::Punct:
      if (t.punct == '/') return 0;
      if (t.punct != '\'') return 1;
      if (t.spacing == Spacing::Joint && i + 1 < seq.size() && seq[i + 1].is_ident() &&
          seq[i + 1].span.is_call_site() && !syntax::has_raw_prefix(seq[i + 1].text)) {
        return 2;
      }
      return 0;
    case TokenKind::Group: return 0;
  }
  return 0;
}

// For each group of `tokens`, in the order the encoder meets them, whether it goes whole as
// text: at the call site, not invisible, and every token inside it does.
List<char> textual_groups(const TokenSequence& tokens) {
  List<char> textual;
  struct Open {
    const TokenSequence* seq;
    std::size_t next;
    std::size_t group;
    bool fits;
  };
  List<Open> open{{&tokens, 0, no_group, true}};
  while (!open.empty()) {
    Open& o = open.back();
    if (o.next == o.seq->size()) {
      const Open done = o;
      open.pop_back();
      if (done.group != no_group) {
        textual[done.group] = done.fits;
        if (!done.fits) open.back().fits = false;
      }
      continue;
    }
    const TokenTree& t = (*o.seq)[o.next];
    if (t.is_group()) {
      ++o.next;
      const bool fits = t.span.is_call_site() && t.delimiter != Delimiter::None;
      textual.push_back(0);
      // `o` may dangle after this push; it is not used again in this iteration.
      open.push_back({&t.stream, 0, textual.size() - 1, fits});
      continue;
    }
    const std::size_t width = text_width(*o.seq, o.next);
    if (width == 0) {
      o.fits = false;
      ++o.next;
    } else {
      o.next += width;
    }
  }
  return textual;
}

// A run of tokens as the compiler's lexer reads them back, spaced except after joint punctuation
// followed by punctuation and inside a lifetime, written straight into the encoder's buffer as one
// text record. Its length goes in five bytes, written when the run ends (a padded varint: the
// readers take any varint of up to five bytes).
class TextRun {
 public:
  TextRun(std::string& out, char*& cursor, char*& limit)
      : out_(out), cursor_(cursor), limit_(limit) {}

  // The `width` tokens from `i` (a lifetime, or one token other than a group).
  TAMRO_HOT_INLINE void token(const TokenSequence& seq, std::size_t i, std::size_t width) {
    const TokenTree& t = seq[i];
    if (t.kind == TokenKind::Punct) {
      if (width == 2) {
        put("'", false, true);
        glue(seq[i + 1].text);
        return;
      }
      put(std::string_view(&t.punct, 1), t.spacing == Spacing::Joint, true);
      return;
    }
    put(t.text, false, false);
  }
  // The whole of `group`, which `textual_groups` found fit; `next_group` counts the groups in it.
  void group(const TokenTree& group, std::size_t& next_group) {
    struct Open {
      const TokenSequence* seq;
      std::size_t next;
      Delimiter delimiter;
    };
    List<Open> open{{&group.stream, 0, group.delimiter}};
    put(open_text(group.delimiter), false, false);
    while (!open.empty()) {
      Open& o = open.back();
      if (o.next == o.seq->size()) {
        put(close_text(o.delimiter), false, false);
        open.pop_back();
        continue;
      }
      const TokenTree& t = (*o.seq)[o.next];
      if (t.is_group()) {
        ++o.next;
        ++next_group;
        put(open_text(t.delimiter), false, false);
        open.push_back({&t.stream, 0, t.delimiter});
        continue;
      }
      const std::size_t width = text_width(*o.seq, o.next);
      token(*o.seq, o.next, width);
      o.next += width;
    }
  }
  // Ends the record, if a run is open.
  void end() {
    if (!open_) return;
    const std::size_t length = static_cast<std::size_t>(cursor_ - out_.data()) - text_start_;
    if (length > UINT32_MAX) panic("tamro_derive bridge: token text longer than 4 GiB");
    auto value = static_cast<std::uint32_t>(length);
    char* at = out_.data() + length_at_;
    for (int k = 0; k < 4; ++k, value >>= 7) *at++ = static_cast<char>((value & 0x7F) | 0x80);
    *at = static_cast<char>(value);
    open_ = false;
    joint_ = false;
  }

 private:
  TAMRO_HOT_INLINE void room(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - cursor_) < n) grow(out_, cursor_, limit_, n);
  }
  // One token, spaced from the one before unless both are punctuation and that one is joint:
  // the compiler's lexer joins only punctuation, and reads any joint punctuation before
  // something else as alone.
  TAMRO_HOT_INLINE void put(std::string_view s, bool joint, bool punct) {
    room(s.size() + 1 + (open_ ? 0 : 1 + max_varint_size));
    if (!open_) {
      *cursor_++ = static_cast<char>(tag_text);
      length_at_ = static_cast<std::size_t>(cursor_ - out_.data());
      cursor_ += max_varint_size;
      text_start_ = length_at_ + max_varint_size;
      open_ = true;
    } else if (!(joint_ && punct)) {
      *cursor_++ = ' ';
    }
    std::memcpy(cursor_, s.data(), s.size());
    cursor_ += s.size();
    joint_ = joint;
  }
  // Text that continues the token before it (a lifetime's name after its apostrophe).
  void glue(std::string_view s) {
    room(s.size());
    std::memcpy(cursor_, s.data(), s.size());
    cursor_ += s.size();
    joint_ = false;
  }

  std::string& out_;
  char*& cursor_;
  char*& limit_;
  bool open_ = false;
  bool joint_ = false;
  std::size_t length_at_ = 0;
  std::size_t text_start_ = 0;
};

}  // namespace

std::string encode_tokens(const TokenSequence& tokens, bool text_runs) {
  // Written through a cursor into room made ahead, one token's worst case at a time: a
  // `push_back` per byte is a call per byte in the derive's unoptimised build.
  std::string out(tokens.size() * 8 + 64, '\0');
  char* cursor = out.data();
  char* limit = cursor + out.size();
  struct Level {
    const TokenSequence* stream;
    std::size_t next;
  };
  List<Level> levels{{&tokens, 0}};
  const List<char> textual = text_runs ? textual_groups(tokens) : List<char>();
  std::size_t next_group = 0;
  TextRun run(out, cursor, limit);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.stream->size()) {
      run.end();
      levels.pop_back();
      if (levels.empty()) break;
      if (cursor == limit) grow(out, cursor, limit, 1);
      *cursor++ = static_cast<char>(tag_group_close);
      continue;
    }
    if (text_runs) {
      const TokenSequence& seq = *level.stream;
      if (seq[level.next].is_group()) {
        if (textual[next_group]) {
          ++next_group;
          run.group(seq[level.next++], next_group);
          continue;
        }
      } else if (const std::size_t width = text_width(seq, level.next)) {
        run.token(seq, level.next, width);
        level.next += width;
        continue;
      }
      run.end();
    }
    const TokenTree& t = (*level.stream)[level.next++];
    // A tag, two varints and the text.
    const std::size_t room = 1 + 2 * max_varint_size + t.text.size();
    if (static_cast<std::size_t>(limit - cursor) < room) grow(out, cursor, limit, room);
    switch (t.kind) {
      case TokenKind::Ident: {
        const bool raw = syntax::has_raw_prefix(t.text);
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
        if (text_runs) ++next_group;
        // `level` may dangle after this push; it is not used again in this iteration.
        levels.push_back({&t.stream, 0});
        break;
    }
  }
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return out;
}

}  // namespace tamro::bridge
