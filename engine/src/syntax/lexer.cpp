#include "syntax/lexer.hpp"

#include <array>

#include "base/hot_inline.hpp"
#include "base/list.hpp"
#include "base/panic.hpp"
#include "syntax/literal.hpp"
#include "syntax/unicode_tables.hpp"

namespace tamro::syntax {

namespace {

// ASCII identifier characters by byte; a table keeps the hot identifier loop to one load.
constexpr auto ascii_ident_continue = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return table;
}();

TAMRO_HOT_INLINE constexpr bool is_ascii_ident_continue(unsigned char c) {
  return ascii_ident_continue[c];
}

// By byte, for the same reason as the identifier characters.
constexpr auto ascii_whitespace = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'})
    table[static_cast<unsigned char>(c)] = true;
  return table;
}();

TAMRO_HOT_INLINE constexpr bool is_ascii_whitespace(char c) {
  return ascii_whitespace[static_cast<unsigned char>(c)];
}

// Non-ASCII characters the compiler skips as whitespace.
constexpr bool is_unicode_whitespace(char32_t c) {
  return c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Names that the raw form cannot make into identifiers.
bool is_unrawable(std::string_view name) {
  return name == "_" || name == "self" || name == "super" || name == "crate" || name == "Self";
}

// End of the identifier that starts at `i`; `i` itself when none starts there.
std::size_t identifier_end(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  if (i >= n) return i;
  Utf8Char u;
  if (static_cast<unsigned char>(s[i]) < 0x80) {
    if (!(is_ascii_alpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) return i;
    ++i;
  } else {
    u = decode_utf8(s, i);
    if (u.length == 0 || !is_xid_start(u.code)) return i;
    i += u.length;
  }
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (is_ascii_ident_continue(c)) {
      ++i;
      continue;
    }
    if (c < 0x80) break;
    u = decode_utf8(s, i);
    if (u.length == 0 || !is_xid_continue(u.code)) break;
    i += u.length;
  }
  return i;
}

// The character at `i` for a message: itself, or its escaped form when it is not printable.
std::string shown(std::string_view s, std::size_t i) {
  const Utf8Char u = decode_utf8(s, i);
  if (u.length == 0) return "invalid UTF-8";
  if (u.code == '\\' || u.code == '"') return std::string(1, static_cast<char>(u.code));
  const std::string quoted = debug_quoted(s.substr(i, u.length));
  return quoted.substr(1, quoted.size() - 2);
}

// The literal of a doc comment's text; a CRLF counts as one line feed (a bare CR was refused by
// the scan).
std::string doc_literal_text(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return string_literal_text(text);
  std::string value;
  value.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') value += c;
  }
  return string_literal_text(value);
}

// The records that `lex` builds its sequence from: no strings and no nested vectors during the
// scan, so that each token is then built once, in place, in a sequence reserved to its exact
// size.
class SequenceOutput {
 public:
  using Tokens = TokenSequence;

  SequenceOutput(std::string_view source, Span span) : s_(source), span_(span) {
    groups_.reserve(16);
    // Item text has about one record (token or group end) per three to four bytes; a good guess
    // saves regrowing the buffer.
    flat_.reserve(source.size() / 3 + 8);
  }

  void text(TokenKind kind, std::size_t start, std::size_t end) {
    add(kind == TokenKind::Ident ? Flat::Ident : Flat::Literal, start, end - start);
  }
  void punct(char c, Spacing spacing) { add(Flat::Punct, 0, 0, c, spacing); }
  void open(Delimiter d) {
    add(Flat::Open, 0, 0, 0, Spacing::Alone, d);
    groups_.push_back(Group{static_cast<std::uint32_t>(flat_.size() - 1), children_});
    children_ = 0;
  }
  void close() {
    flat_[groups_.back().open_record].length = children_;
    children_ = groups_.back().outer_children;
    groups_.pop_back();
    flat_.push_back(Record{0, 0, Flat::Close, 0, Spacing::Alone, Delimiter::None});
  }
  void doc_ident() { add(Flat::DocIdent, 0, 0); }
  void doc_text(std::size_t start, std::size_t length) { add(Flat::DocText, start, length); }
  // The storage of the source, which the tokens' texts share.
  void share(const TokenText& source) { source_ = source; }

  TokenSequence finish() const {
    TokenSequence root;
    root.reserve(children_);
    // The sequences of the groups being built, innermost last; `out` is the innermost one.
    List<std::pair<TokenSequence, Delimiter>> open;
    open.reserve(16);
    TokenSequence* out = &root;
    for (const Record& t : flat_) {
      switch (t.kind) {
        case Flat::Ident: append_text_token(*out, TokenKind::Ident, t.start, t.length); break;
        case Flat::Literal: append_text_token(*out, TokenKind::Literal, t.start, t.length); break;
        case Flat::Punct: {
          // Built in place like the text tokens: about a third of all tokens are punctuation,
          // and the out-of-line push was a measurable share of lexing.
          TokenTree& p = out->trees().emplace_back();
          p.kind = TokenKind::Punct;
          p.punct = t.punct;
          p.spacing = t.spacing;
          p.span = span_;
          break;
        }
        case Flat::DocIdent: out->push_ident(TokenText::borrowed("doc"), span_); break;
        case Flat::DocText:
          out->push_literal(doc_literal_text(s_.substr(t.start, t.length)), span_);
          break;
        case Flat::Open:
          open.emplace_back(TokenSequence(), t.delimiter);
          open.back().first.reserve(t.length);
          out = &open.back().first;
          break;
        case Flat::Close: {
          TokenSequence inner = std::move(open.back().first);
          const Delimiter d = open.back().second;
          open.pop_back();
          out = open.empty() ? &root : &open.back().first;
          out->push_group(d, std::move(inner), span_);
          break;
        }
      }
    }
    return root;
  }

 private:
  enum class Flat : std::uint8_t { Ident, Literal, Punct, Open, Close, DocIdent, DocText };

  // One token: its text is `s_[start, start + length)`, except that an `Open` record keeps the
  // number of its group's direct children in `length`.
  struct Record {
    std::uint32_t start;
    std::uint32_t length;
    Flat kind;
    char punct;
    Spacing spacing;
    Delimiter delimiter;
  };

  struct Group {
    std::uint32_t open_record;
    std::uint32_t outer_children;  // of the enclosing group, saved while this one is open
  };

  void add(Flat kind, std::size_t start, std::size_t length, char punct = 0,
           Spacing spacing = Spacing::Alone, Delimiter delimiter = Delimiter::None) {
    flat_.push_back(Record{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length),
                           kind, punct, spacing, delimiter});
    ++children_;
  }

  // An identifier or literal, its text a slice of the source.
  void append_text_token(TokenSequence& out, TokenKind kind, std::uint32_t start,
                         std::uint32_t length) const {
    TokenTree& t = out.trees().emplace_back();
    t.kind = kind;
    t.span = span_;
    t.text = source_.slice(start, length);
  }

  std::string_view s_;
  TokenText source_;
  Span span_;
  List<Record> flat_;
  List<Group> groups_;
  std::uint32_t children_ = 0;  // direct children of the innermost open group so far
};

// The parser's flat records, written as the text is scanned; texts are views into the source.
class BufferOutput {
 public:
  using Tokens = TokenBuffer;

  BufferOutput(std::string_view source, Span span)
      : s_(source), span_(span), out_(source.size() / 3 + 8) {}

  TAMRO_HOT_INLINE void text(TokenKind kind, std::size_t start, std::size_t end) {
    out_.add(kind, span_).set_text(std::string_view(s_.data() + start, end - start));
  }
  TAMRO_HOT_INLINE void punct(char c, Spacing spacing) {
    FlatToken& t = out_.add(TokenKind::Punct, span_);
    t.punct = c;
    t.spacing = spacing;
  }
  void open(Delimiter d) { out_.open(d, span_); }
  void close() { out_.close(); }
  void doc_ident() { out_.add(TokenKind::Ident, span_).set_text("doc"); }
  void doc_text(std::size_t start, std::size_t length) {
    out_.add_kept(TokenKind::Literal, span_, doc_literal_text(s_.substr(start, length)));
  }
  TokenBuffer finish() { return out_.finish(); }

 private:
  std::string_view s_;
  Span span_;
  TokenBufferWriter out_;
};

// One scan of the text into `Output`; the first problem ends it.
template <class Output>
class Lexer {
 public:
  Lexer(std::string_view source, Span span) : s_(source), out_(source, span) {
    stack_.reserve(16);
    stack_.push_back(Frame{});
  }

  Output& output() { return out_; }

  Result<typename Output::Tokens, LexError> run() {
    if (s_.size() > UINT32_MAX) return LexError{"text too long to lex", 0};
    const std::size_t n = s_.size();
    const char* const p = s_.data();
    while (true) {
      // Whitespace is skipped here rather than as a step of its own: a call per run of spaces
      // was a good part of lexing in the derive's build, which makes every call out of line.
      std::size_t i = i_;
      while (i < n && is_ascii_whitespace(p[i])) ++i;
      i_ = i;
      if (i == n) break;
      if (!step()) return std::move(error_);
    }
    if (stack_.size() > 1) {
      const Frame& open = stack_.back();
      return LexError{std::string("unclosed delimiter: `") + opening_char(open.delimiter) + "`",
                      open.offset};
    }
    return out_.finish();
  }

 private:
  struct Frame {
    Delimiter delimiter = Delimiter::None;
    std::size_t offset = 0;
  };

  static char opening_char(Delimiter d) {
    return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Bracket ? '[' : '{';
  }

  bool fail(std::string message, std::size_t offset) {
    error_ = LexError{std::move(message), offset};
    return false;
  }

  TAMRO_HOT_INLINE char at(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  TAMRO_HOT_INLINE void emit_ident(std::size_t start, std::size_t end) {
    out_.text(TokenKind::Ident, start, end);
  }
  TAMRO_HOT_INLINE void emit_punct(char c, Spacing spacing) { out_.punct(c, spacing); }
  void emit_open(Delimiter d, std::size_t offset) {
    out_.open(d);
    stack_.push_back(Frame{d, offset});
  }
  void emit_close() {
    out_.close();
    stack_.pop_back();
  }

  // One token or comment from `i_`, which is past any whitespace.
  bool step() {
    const char c = s_[i_];
    switch (c) {
      case '(': return open(Delimiter::Parenthesis);
      case '[': return open(Delimiter::Bracket);
      case '{': return open(Delimiter::Brace);
      case ')': return close(Delimiter::Parenthesis, c);
      case ']': return close(Delimiter::Bracket, c);
      case '}': return close(Delimiter::Brace, c);
      case '"': return literal();
      case '\'': return quote();
      case '/':
        if (at(i_ + 1) == '/') return line_comment();
        if (at(i_ + 1) == '*') return block_comment();
        return punct();
      case 'r':
        if (at(i_ + 1) == '"') return literal();
        if (at(i_ + 1) == '#') {
          const char after = at(i_ + 2);
          if (after == '"' || after == '#') return literal();
          return raw_identifier();
        }
        return identifier();
      case 'b':
      case 'c':
        if (at(i_ + 1) == '"' || (c == 'b' && at(i_ + 1) == '\'')) return literal();
        if (at(i_ + 1) == 'r' && (at(i_ + 2) == '"' || at(i_ + 2) == '#')) return literal();
        return identifier();
      default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    if (is_ascii_digit(u)) return literal();
    if (is_ascii_ident_continue(u)) return identifier();
    if (is_punct_char(c)) return punct();
    if (u >= 0x80) {
      const Utf8Char ch = decode_utf8(s_, i_);
      if (ch.length == 0) return fail("invalid UTF-8", i_);
      if (is_unicode_whitespace(ch.code)) {
        i_ += ch.length;
        return true;
      }
      if (is_xid_start(ch.code)) return identifier();
    }
    return fail("unknown start of token: " + shown(s_, i_), i_);
  }

  bool open(Delimiter d) {
    if (stack_.size() > max_delimiter_depth) {
      return fail(
          "delimiters nested deeper than " + std::to_string(max_delimiter_depth) + " levels", i_);
    }
    emit_open(d, i_);
    ++i_;
    return true;
  }

  bool close(Delimiter d, char c) {
    if (stack_.size() == 1)
      return fail(std::string("unexpected closing delimiter: `") + c + "`", i_);
    if (stack_.back().delimiter != d) {
      return fail(std::string("mismatched closing delimiter: `") + c + "` does not close `" +
                      opening_char(stack_.back().delimiter) + "`",
                  i_);
    }
    emit_close();
    ++i_;
    return true;
  }

  bool literal() {
    const LiteralScan r = scan_literal(s_, i_);
    if (!r.ok()) return fail(r.error, r.error_offset);
    out_.text(TokenKind::Literal, i_, r.end);
    i_ = r.end;
    return true;
  }

  // After an identifier: the compiler reserves `name"`, `name'` and `name#` for future prefixes.
  bool check_prefix(std::size_t start) {
    const char next = at(i_);
    if (i_ < s_.size() && (next == '"' || next == '\'' || next == '#')) {
      return fail("prefix `" + std::string(s_.substr(start, i_ - start)) + "` is unknown", start);
    }
    return true;
  }

  TAMRO_HOT_INLINE bool identifier() {
    const std::size_t start = i_;
    // ASCII names here; the full rules of `identifier_end` for the rest.
    const char* const p = s_.data();
    const std::size_t n = s_.size();
    std::size_t end = i_ + 1;
    while (end < n && is_ascii_ident_continue(static_cast<unsigned char>(p[end]))) ++end;
    i_ = end < n && static_cast<unsigned char>(p[end]) >= 0x80 ? identifier_end(s_, start) : end;
    if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'' || s_[i_] == '#'))
      return check_prefix(start);
    emit_ident(start, i_);
    return true;
  }

  // `i_` at the `r` of `r#name`; `name_start` is where the name begins.
  bool raw_name(std::size_t name_start, std::size_t& end) {
    end = identifier_end(s_, name_start);
    if (end == name_start) {
      return fail("found invalid character; only `#` is allowed in raw string delimitation",
                  name_start);
    }
    const std::string_view name = s_.substr(name_start, end - name_start);
    if (is_unrawable(name)) {
      // Appended rather than `"`" + std::string(name)`, whose inlined insert GCC 12 misreads
      // as an overlapping copy at -O3 (-Wrestrict).
      std::string message = "`";
      message += name;
      message += "` cannot be a raw identifier";
      return fail(std::move(message), i_);
    }
    return true;
  }

  bool raw_identifier() {
    const std::size_t start = i_;
    std::size_t end;
    if (!raw_name(i_ + 2, end)) return false;
    i_ = end;
    if (!check_prefix(start)) return false;
    emit_ident(start, end);
    return true;
  }

  // A `'` starts a character literal or a lifetime (a joint `'` and an identifier).
  bool quote() {
    const std::size_t start = i_;
    const std::size_t n = s_.size();
    if (start + 1 >= n) return fail("unterminated character literal", start);
    if (s_[start + 1] == '\\') return literal();
    const Utf8Char first = decode_utf8(s_, start + 1);
    if (first.length == 0) return fail("invalid UTF-8", start + 1);
    if (at(start + 1 + first.length) == '\'') return literal();
    if (first.code == 'r' && at(start + 2) == '#' && identifier_end(s_, start + 3) != start + 3) {
      std::size_t end;
      i_ = start + 1;
      if (!raw_name(start + 3, end)) return false;
      emit_punct('\'', Spacing::Joint);
      emit_ident(start + 1, end);
      i_ = end;
      return true;
    }
    if (first.code == '_' || is_xid_start(first.code)) {
      const std::size_t end = identifier_end(s_, start + 1);
      if (at(end) == '\'') return fail("character literal may only contain one codepoint", start);
      emit_punct('\'', Spacing::Joint);
      emit_ident(start + 1, end);
      i_ = end;
      return true;
    }
    if (is_ascii_digit(first.code)) return fail("lifetimes cannot start with a number", start);
    return literal();
  }

  TAMRO_HOT_INLINE bool punct() {
    const char c = s_[i_++];
    Spacing spacing = Spacing::Alone;
    const char next = at(i_);
    if (i_ < s_.size() && is_punct_char(next)) {
      // A comment after the punctuation separates it like whitespace.
      const bool comment = next == '/' && (at(i_ + 1) == '/' || at(i_ + 1) == '*');
      if (!comment) spacing = Spacing::Joint;
    }
    emit_punct(c, spacing);
    return true;
  }

  // Checks the UTF-8 of comment text from `from` to `to`.
  bool check_utf8(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to;) {
      if (static_cast<unsigned char>(s_[k]) < 0x80) {
        ++k;
        continue;
      }
      const Utf8Char u = decode_utf8(s_, k);
      if (u.length == 0) return fail("invalid UTF-8", k);
      k += u.length;
    }
    return true;
  }

  bool line_comment() {
    const std::size_t start = i_;
    const char third = at(start + 2);
    const bool outer = third == '/' && at(start + 3) != '/';
    const bool inner = third == '!';
    std::size_t end = s_.find('\n', start);
    if (end == std::string_view::npos) end = s_.size();
    i_ = end;
    if (!check_utf8(start, end)) return false;
    if (!outer && !inner) return true;
    std::size_t text_end = end;
    if (text_end > start + 3 && s_[text_end - 1] == '\r') --text_end;
    return doc(s_.substr(start + 3, text_end - start - 3), inner, start + 3);
  }

  bool block_comment() {
    const std::size_t start = i_;
    const std::size_t n = s_.size();
    const char third = at(start + 2);
    const bool outer = third == '*' && at(start + 3) != '*' && at(start + 3) != '/';
    const bool inner = third == '!';
    std::size_t depth = 1;
    std::size_t k = start + 2;
    while (true) {
      if (k + 1 >= n) return fail("unterminated block comment", start);
      if (s_[k] == '/' && s_[k + 1] == '*') {
        ++depth;
        k += 2;
      } else if (s_[k] == '*' && s_[k + 1] == '/') {
        k += 2;
        if (--depth == 0) break;
      } else {
        ++k;
      }
    }
    i_ = k;
    if (!check_utf8(start, k)) return false;
    if (!outer && !inner) return true;
    return doc(s_.substr(start + 3, k - 2 - (start + 3)), inner, start + 3);
  }

  // `#[doc = "TEXT"]`, or `#![doc = "TEXT"]` for an inner doc comment.
  bool doc(std::string_view text, bool inner, std::size_t offset) {
    for (std::size_t k = text.find('\r'); k != std::string_view::npos; k = text.find('\r', k + 1)) {
      if (k + 1 >= text.size() || text[k + 1] != '\n') {
        return fail("bare CR not allowed in doc comment", offset + k);
      }
    }
    emit_punct('#', Spacing::Alone);
    if (inner) emit_punct('!', Spacing::Alone);
    emit_open(Delimiter::Bracket, offset);
    out_.doc_ident();
    emit_punct('=', Spacing::Alone);
    out_.doc_text(offset, text.size());
    emit_close();
    return true;
  }

  std::string_view s_;
  Output out_;
  std::size_t i_ = 0;
  List<Frame> stack_;  // the open groups, the whole text first
  LexError error_;
};

}  // namespace

LexResult lex(std::string_view source, Span span) { return lex(TokenText(source), span); }

LexResult lex(const TokenText& source, Span span) {
  Lexer<SequenceOutput> lexer(source.view(), span);
  lexer.output().share(source);
  return lexer.run();
}

Result<TokenBuffer, LexError> lex_buffer(std::string_view source, Span span) {
  return Lexer<BufferOutput>(source, span).run();
}

bool is_valid_identifier(std::string_view text) {
  const bool raw = has_raw_prefix(text);
  const std::string_view name = raw ? text.substr(2) : text;
  if (name.empty() || identifier_end(name, 0) != name.size()) return false;
  return !(raw && is_unrawable(name));
}

}  // namespace tamro::syntax
