// Measures the stack a derive takes per level of nesting, for the constructs that recurse
// deepest, in whatever build it is compiled with. Build it against the engine sources with the
// flags build.rs uses (the derive's build), e.g. from the repository root (the two numbers are
// the depths compared):
//
//   g++ -std=c++20 -Og -g0 -Iengine/src engine/tools/stack_per_level.cpp $(find engine/src
//   -name '*.cpp') -o /tmp/stack_per_level -lpthread && /tmp/stack_per_level 40 100
//
// Each item runs through `tamro_engine_expand` (bridge decoding, parsing, checking, generating,
// printing, encoding) on a thread whose stack is painted first; the untouched part of it tells
// the peak. The cost of a level is the difference between two depths over their difference.

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/entry.hpp"

namespace {

// The bridge's record tags (bridge/codec.hpp).
enum : unsigned char {
  tag_ident = 1,
  tag_punct_alone = 3,
  tag_punct_joint = 4,
  tag_literal = 5,
  tag_open = 6,
  tag_close = 10
};

void varint(std::string& out, std::uint32_t v) {
  do {
    unsigned char byte = v & 0x7f;
    v >>= 7;
    if (v != 0) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (v != 0);
}

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `text` (identifiers, numbers, punctuation, groups; no strings) as the bridge's input buffer.
std::string buffer_of(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (is_word(c)) {
      std::size_t j = i;
      while (j < text.size() && is_word(text[j])) ++j;
      const bool number = c >= '0' && c <= '9';
      out += static_cast<char>(number ? tag_literal : tag_ident);
      varint(out, 1);
      varint(out, static_cast<std::uint32_t>(j - i));
      out.append(text, i, j - i);
      i = j;
    } else if (c == '(' || c == '{' || c == '[') {
      out += static_cast<char>(tag_open + (c == '(' ? 0 : c == '{' ? 1 : 2));
      varint(out, 1);
      ++i;
    } else if (c == ')' || c == '}' || c == ']') {
      out += static_cast<char>(tag_close);
      ++i;
    } else {
      const bool joint = i + 1 < text.size() && !is_word(text[i + 1]) &&
                         std::strchr(" \n(){}[]", text[i + 1]) == nullptr;
      out += static_cast<char>(joint || c == '\'' ? tag_punct_joint : tag_punct_alone);
      varint(out, 1);
      out += c;
      ++i;
    }
  }
  return out;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A field type of `depth` repetitions of one construct, each `levels` levels deep.
struct Construct {
  const char* name;
  std::string (*field_type)(int depth);
  int levels = 1;
};

const Construct constructs[] = {
    {"Option<...>", [](int d) { return repeat("Option<", d) + "T" + repeat(">", d); }},
    {"(...,)", [](int d) { return repeat("(", d) + "T" + repeat(",)", d); }},
    {"[...; 1]", [](int d) { return repeat("[", d) + "T" + repeat("; 1]", d); }},
    {"&'a ...", [](int d) { return repeat("&'a ", d) + "T"; }},
    {"fn() -> ...", [](int d) { return repeat("fn() -> ", d) + "T"; }},
    {"<... as Tr>::A", [](int d) { return repeat("<", d) + "T" + repeat(" as Tr>::A", d); }},
    // A type, the trait object in it and the bound of the trait object.
    {"Box<dyn Fn(...)>", [](int d) { return repeat("Box<dyn Fn(", d) + "T" + repeat(")>", d); }, 3},
    {"[u8; -...1]", [](int d) { return "[u8; " + repeat("-", d) + "1]"; }},
    {"[u8; (((1)))]", [](int d) { return "[u8; " + repeat("(", d) + "1" + repeat(")", d) + "]"; }},
    {"[u8; [[1]][0]]",
     [](int d) { return "[u8; " + repeat("[", d) + "1" + repeat("][0]", d) + "]"; }},
    {"[u8; 1 + (1 + ...)]",
     [](int d) { return "[u8; " + repeat("1 + (", d) + "1" + repeat(")", d) + "]"; }},
    // Each level a chain of every precedence, which the one before is the first operand of.
    {"[u8; (... * 1 + 1 ... || 1)]",
     [](int d) {
       return "[u8; " + repeat("(", d) + "1" +
              repeat(" * 1 + 1 << 1 & 1 ^ 1 | 1 == 1 && 1 || 1)", d) + "]";
     }},
    {"[u8; || || 1]", [](int d) { return "[u8; " + repeat("|| ", d) + "1]"; }},
    {"[u8; {1}]", [](int d) { return "[u8; " + repeat("{", d) + "1" + repeat("}", d) + "]"; }},
    {"Arr<{ ... }>", [](int d) { return "Arr<" + repeat("{", d) + "1" + repeat("}", d) + ">"; }},
};

struct Run {
  std::uint32_t kind;
  std::string input;
  int status = -1;
  std::string output;
};

extern "C" void sink(void* context, const unsigned char* data, std::size_t length) {
  static_cast<Run*>(context)->output.assign(reinterpret_cast<const char*>(data), length);
}

void* run(void* context) {
  Run& r = *static_cast<Run*>(context);
  r.status = tamro_engine_expand(r.kind, reinterpret_cast<const unsigned char*>(r.input.data()),
                                 r.input.size(), sink, &r);
  return nullptr;
}

constexpr std::size_t stack_size = 256u << 20;

// The peak stack of one expansion, in bytes; -1 when it failed.
long peak_stack(Run& r) {
  std::vector<unsigned char> stack(stack_size, 0xa5);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.data(), stack.size());
  pthread_t thread;
  if (pthread_create(&thread, &attr, run, &r) != 0) return -1;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  std::size_t untouched = 0;
  while (untouched < stack.size() && stack[untouched] == 0xa5) ++untouched;
  return r.status == 0 ? static_cast<long>(stack.size() - untouched) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int low = argc > 1 ? std::atoi(argv[1]) : 100;
  const int high = argc > 2 ? std::atoi(argv[2]) : 200;
  for (const Construct& c : constructs) {
    for (std::uint32_t kind : {0u, 1u}) {
      long peaks[2];
      bool rejected = false;
      for (int i = 0; i < 2; ++i) {
        Run r;
        r.kind = kind;
        r.input = buffer_of("#[derive(Serialize)] pub struct S<'a, T> { pub f: " +
                            c.field_type((i == 0 ? low : high) / c.levels) + ", pub g: &'a T }");
        peaks[i] = peak_stack(r);
        rejected |= r.output.find("nesting too deep") != std::string::npos;
      }
      std::printf("%-18s %-11s %8ld %8ld bytes at %d and %d levels: %6.0f bytes a level%s\n",
                  c.name, kind == 0 ? "serialize" : "deserialize", peaks[0], peaks[1], low, high,
                  static_cast<double>(peaks[1] - peaks[0]) / (high - low),
                  rejected ? " (rejected)" : "");
    }
  }
}
