#pragma once

// The engine's output as tests read it: text records (call-site tokens written as source text)
// lexed back into tokens, everything else read by the bridge's own decoder, which reports any
// fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/panic.hpp"
#include "bridge/codec.hpp"
#include "syntax/lexer.hpp"

namespace tamro::test {

// The varint at `at` in `out`, `at` moved past it (a truncated one reads as what is there).
inline std::size_t read_varint(const std::string& out, std::size_t& at) {
  std::uint32_t value = 0;
  for (int shift = 0; at < out.size() && shift < 35; shift += 7) {
    const auto b = static_cast<unsigned char>(out[at++]);
    value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  return value;
}

// `out` with every text record replaced by the records of its tokens.
inline std::string inline_text_records(const std::string& out) {
  std::string result;
  std::size_t at = 0;
  const auto varint = [&] { return read_varint(out, at); };
  while (at < out.size()) {
    const std::size_t start = at;
    const auto tag = static_cast<unsigned char>(out[at++]);
    if (tag == 11) {
      const std::size_t length = varint();
      const std::string text = out.substr(at, length);
      at += length;
      syntax::LexResult lexed = syntax::lex(text, syntax::Span::call_site());
      if (!lexed) panic("a text record that does not lex: " + text);
      result += bridge::encode_tokens(*lexed);
      continue;
    }
    if (tag == 1 || tag == 2 || tag == 5) {
      varint();
      at += varint();
    } else if (tag == 3 || tag == 4) {
      varint();
      ++at;
    } else if (tag >= 6 && tag <= 9) {
      varint();
    } else if (tag != 10) {
      at = out.size();  // the decoder names the fault
    }
    if (at > out.size()) at = out.size();
    result.append(out, start, at - start);
  }
  return result;
}

inline bridge::DecodedInput decode_output(const std::string& out) {
  return bridge::decode_tokens(inline_text_records(out));
}

}  // namespace tamro::test
