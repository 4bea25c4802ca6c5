// Seeded, bounded fuzzing of every entry that sees user input: whatever arrives, the engine
// answers with tokens or compile errors and never panics, crashes or reads out of bounds.
//
// The default run is small enough for CI under the sanitizers. A longer campaign (the count
// applies to each test; the seed changes every stream):
//   TAMRO_FUZZ_ITERATIONS=200000 TAMRO_FUZZ_SEED=7 ./engine_tests --gtest_filter='Robustness*'
// A failure prints the seed and the case number, and the input as text.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/optional.hpp"
#include "base/panic.hpp"
#include "bridge/codec.hpp"
#include "bridge/entry.hpp"
#include "bridge_fixture.hpp"
#include "lib.hpp"
#include "syntax/ast.hpp"
#include "syntax/lexer.hpp"
#include "syntax/literal.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"
#include "syntax_fixture.hpp"

using namespace tamro::syntax;
using tamro::List;
using tamro::Result;

namespace {

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// as `strtoull` does, and not the fallback.
std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

std::uint64_t iterations(std::uint64_t fallback) {
  return env_number("TAMRO_FUZZ_ITERATIONS", fallback);
}
// `stream_seed` multiplies this by 16 and adds the test's number, so those numbers must stay below
// 16 to keep the streams of different base seeds apart. Seed 1 gives 16 to 19 for the four tests,
// and seed 2 starts at 32.
std::uint64_t base_seed() { return env_number("TAMRO_FUZZ_SEED", 1); }
// Each test draws its own stream, apart from the other tests' streams for every base seed.
std::uint64_t stream_seed(std::uint64_t test) { return base_seed() * 16 + test; }

// splitmix64: the same stream on every platform, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves on by a fixed step, and the lines after it mix a copy, so the sequence
    // depends only on the seed. Unsigned overflow wraps around by the rules of the language, which
    // makes this the same everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 without drawing a number, so callers may ask for an
  // index into an empty sequence but must check the size before using it.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
  // With 30 percent, the draws 0 to 29 count as true; 0 never succeeds and 100 always does.
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    // The list must not be empty: an index is returned even then, and there would be no element
    // behind it.
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// ---------------------------------------------------------------------------------------------
// Seeds

// Derive-style items covering every attribute key and value form the front end reads.
const std::vector<std::string>& derive_items() {
  // Built on the first call and then shared. `seed_items` turns each text into tokens.
  static const std::vector<std::string> items = {
      R"rs(#[derive(Serialize)]
         #[tamro(rename = "R", rename_all = "camelCase", deny_unknown_fields, default,
                 bound = "T: Clone", crate = "tamro")]
         pub struct Point<'a, T: Default + 'a, const N: usize = 3> where T: Clone {
           #[tamro(rename(serialize = "x", deserialize = "y"), alias = "z", default = "d::f",
                   skip_serializing_if = "Option::is_none", with = "m", borrow = "'a + 'a")]
           pub x: &'a T,
           #[tamro(flatten)] rest: std::collections::HashMap<String, T>,
           #[tamro(skip, serialize_with = "a::b", deserialize_with = "c::d", getter = "E::f")]
           y: [u8; N],
           #[tamro(bound(serialize = "T: Ser", deserialize = "T: De<'de>"))] z: Box<Self>,
         })rs",
      R"rs(#[tamro(tag = "type", content = "c", rename_all(serialize = "snake_case",
                 deserialize = "kebab-case"), rename_all_fields = "UPPERCASE",
                 expecting = "a thing", variant_identifier, field_identifier)]
         enum E<T> where Self: Sized, T: Into<Self> {
           #[tamro(rename = "a", alias = "b", skip_serializing, skip_deserializing, other)]
           A,
           #[tamro(with = "w", borrow, untagged)] B(T, #[tamro(borrow)] Cow<'static, str>),
           #[tamro(serialize_with = "s", deserialize_with = "d", bound = "T: 'static")]
           C { #[tamro(default, skip_deserializing)] v: Option<Self> },
           D = 3,
         })rs",
      R"rs(#[tamro(remote = "Self", from = "Self", try_from = "Vec<Self>", into = "Option<T>",
                 transparent, untagged, expecting = "x")]
         struct Wrapper<T: ?Sized>(#[tamro(getter = "Self::get")] Box<T>);)rs",
      R"rs(#[tamro(remote = "other::Remote<'a>", into = "for<'b> fn(&'b u8)", from = "[u8; 4]")]
         #[tamro(tag = "t")] #[tamro(packed)] #[repr(packed)]
         struct Named<'a, 'b: 'a> { #[tamro(borrow = "'a")] a: &'a str, b: &'b [u8] })rs",
      R"rs(#[tamro(default = "Self::new", bound = "", bound = "T: for<'x> Fn(&'x T) -> Self")]
         union U<T: Copy> { a: T, #[tamro(rename = "")] b: u32 })rs",
      R"rs(#[tamro(deny_unknown_fields, crate = "::my::tamro", expecting = "\u{1F600}\n")]
         enum Tagged<'de, T: tamro::Deserialize<'de>> {
           #[tamro(rename = r#"r"aw"#, alias = "x", alias = "x")] X { #[tamro(flatten)] t: T },
           #[tamro(other)] Unknown,
           Tuple(#[tamro(skip_serializing_if = "is_zero", default = "zero")] u8, T),
           #[tamro(rename(deserialize = "y"), with = "module::path::<T>")] Y(T),
         })rs",
      R"rs(#[tamro(transparent)] struct T<'a>(#[tamro(borrow)] &'a str, #[tamro(skip)] ());)rs",
      R"rs(#[tamro(rename_all = "SCREAMING-KEBAB-CASE", tag = "")] struct S;)rs",
      R"rs(struct Empty {})rs",
      R"rs(enum Never {})rs",
  };
  return items;
}

// A file that cannot be opened reads as an empty string and raises no error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Every seed item, its tokens numbered from span 1.
const std::vector<TokenSequence>& seed_items() {
  // The sources are read and lexed once per process; afterwards callers get references to the same
  // sequences. Mutation therefore has to work on copies.
  static const std::vector<TokenSequence> loaded = [] {
    std::vector<TokenSequence> items;
    std::vector<std::string> sources = derive_items();
    // The corpus is found next to this source file through `__FILE__`, so the source tree must be
    // present at run time.
    const auto corpus = std::filesystem::path(__FILE__).parent_path() / "corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      if (entry.path().extension() == ".rs") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the directory order is not deterministic
    for (const auto& file : files) sources.push_back(read_file(file));
    // Seeds are picked by index, so their order is part of what a seed number reproduces: first
    // the items written above, then the corpus files by path. Adding a corpus file changes the
    // cases that an old seed leads to.
    for (const std::string& source : sources) {
      items.push_back(tamro::testing::numbered_tokens(source));
    }
    return items;
  }();
  return loaded;
}

// ---------------------------------------------------------------------------------------------
// Token-level mutation

// Pieces of Rust-ish text for string literal contents and the lexer.
const std::vector<std::string>& fragments() {
  static const std::vector<std::string> pieces = {
      "Self",
      "T",
      "'a",
      "'de",
      "'static",
      "::",
      ":",
      "<",
      ">",
      ">>",
      "<<",
      "(",
      ")",
      "[",
      "]",
      "{",
      "}",
      ",",
      ";",
      "+",
      "?",
      "Sized",
      "for<'a>",
      "fn",
      "->",
      "&",
      "&mut",
      "*const",
      "dyn",
      "impl",
      "where",
      "Vec<T>",
      "Option<Self>",
      "a::b",
      "crate",
      "super",
      "self",
      "r#type",
      "_",
      "0",
      "1u8",
      "\"s\"",
      "'c'",
      "b\"x\"",
      "#",
      "!",
      "=",
      "==",
      "=>",
      "..",
      "...",
      "..=",
      " ",
      "\n",
      "\\",
      "/*",
      "*/",
      "//",
      "///",
      "\"",
      "'",
      "\xC3\xA9",
      "\xFF",
      "\xE2\x80",
      "<Self as Trait>::X",
      "[u8; N]",
      "(T,)",
      "serialize",
      "deserialize",
      "Fn(&T) -> U",
      "\x00",
      "r#\"",
      "\"#",
      "1e",
      "0x",
      "'\\u{",
      "c\"",
      "?Sized +",
      "unsafe extern \"C\" fn",
      "r###\"",
      "\"###",
      "/**",
      "/*!",
      "//!",
      "\r",
      "\r\n",
      "b'",
      "br\"",
      "cr\"",
      "1.e",
      "0b",
      "0o",
      "1f32",
      "'\\'",
      "'ab",
      "\xE2\x80\x8D",
      "\xEF\xBB\xBF",
      "\\u{10FFFF}",
      "\\x7f",
      "\\\n",
      "'\xC3\xA9",
      "\xF0\x9F\x98\x80",
      "#!",
      "r#",
      "1_",
      "0x_",
      "1u128",
      "e",
      "E",
      ".",
      "\t",
  };
  return pieces;
}

// Prefixes that nest when repeated: long chains must be errors, never a deep recursion.
const std::vector<std::string>& nesting_prefixes() {
  static const std::vector<std::string> prefixes = {
      "&",      "Vec<",     "[",           "(",   "*const ", "&'a mut ", "Box<dyn Fn() -> ",
      "<T as ", "fn() -> ", "for<'a> fn(", "-",   "!",       "{",        "impl Fn(",
      "T: Fn(", "Option<",  "::",          "a::",
  };
  return prefixes;
}

std::string nested_text(Rng& rng) {
  std::string out;
  const std::string& prefix = rng.pick(nesting_prefixes());
  // Half of the texts have a depth of 1 to 140 and the others 1 to 600, so moderate nesting is
  // tried as well as chains far beyond it.
  const std::size_t depth = 1 + rng.below(rng.chance(50) ? 140 : 600);
  for (std::size_t i = 0; i < depth; ++i) out += prefix;
  out += rng.chance(50) ? "T" : "Self";
  if (rng.chance(50)) {
    // These are not the matching closers but as many random pieces as there were prefixes, so the
    // brackets seldom balance.
    for (std::size_t i = 0; i < depth; ++i) out += rng.pick(fragments());
  }
  return out;
}

// Attribute values that mostly parse, so that the readers behind the parser run too.
const std::vector<std::string>& attribute_values() {
  // These also serve as field types in `random_fields` and as where clauses in `generated_item`.
  // There `T: Clone` lands where a type is expected, and the empty text leaves a field without any
  // type.
  static const std::vector<std::string> values = {
      "Self",
      "Vec<Self>",
      "Option<Box<Self>>",
      "T: Clone",
      "Self: Sized",
      "'a",
      "'a + 'b",
      "'static",
      "'de",
      "crate::m::f",
      "Self::new",
      "<Self as Default>::default",
      "[Self; 2]",
      "T: for<'x> Fn(&'x Self)",
      "&'a Self",
      "fn(Self) -> Self",
      "dyn Trait<Self>",
      "(Self,)",
      "",
      "type",
      "a::b::<Self>",
      "T: 'a, U: Into<T>,",
      "Self::Assoc",
      "impl Trait",
      "_",
  };
  return values;
}

std::string rustish_text(Rng& rng, std::size_t max_pieces) {
  // A quarter of the texts are ready-made values, and a few of the rest are deep chains. Otherwise
  // 0 to `max_pieces` fragments are strung together, so the empty string is a possible result.
  if (rng.chance(25)) return rng.pick(attribute_values());
  if (rng.chance(3)) return nested_text(rng);
  std::string out;
  const std::size_t n = rng.below(max_pieces + 1);
  for (std::size_t i = 0; i < n; ++i) {
    out += rng.pick(fragments());
    if (rng.chance(30)) out += ' ';
  }
  return out;
}

const std::vector<std::string>& literal_texts() {
  // `mutate_once` and `random_buffer` put these into tokens without lexing them first, while
  // `random_attribute` and the lexer test use them as source text.
  static const std::vector<std::string> texts = {
      "\"\"",
      "\"a\"",
      "r\"x\"",
      "r#\"Self\"#",
      "\"T: Clone\"",
      "\"'a + 'b\"",
      "\"\\u{0}\"",
      "1",
      "0usize",
      "1.5",
      "'x'",
      "b'x'",
      "b\"bytes\"",
      "c\"c\"",
      "\"x\"s",
      "\"Self\"",
      "\"\\\"\"",
      "\"Vec<Self>\"",
      "\"for<'a> &'a Self\"",
      "''",
      "\"\\x\"",
      // Texts the lexer never makes, which only the bridge can deliver.
      "\"abc",
      "r#\"x\"",
      "r\"x\"#",
      "\"\\u{110000}\"",
      "\"\\u{D800}\"",
      "\"a\\\n  b\"",
      "\"\\",
      "r\"",
      "\"x\"y\"",
      "\"\\x80\"",
      "'",
      "\"\r\"",
      "\"",
      "r",
      "r#",
      "\"\\u{}\"",
      "\"\\u{1234567}\"",
      "\"\\u{12\"",
      "\"\xFF\"",
      "br\"x\"",
      "c\"\\0\"",
      "",
  };
  return texts;
}

// Attribute keys of every table, keywords and names the front end treats specially.
const std::vector<std::string>& words() {
  // The order matters: `random_attribute` takes the first thirty entries as attribute keys. A new
  // key belongs before the marked end, and the 30 used there must grow with it. `crate` appears
  // twice because it is both a key and a keyword.
  static const std::vector<std::string> pool = {
      "rename",
      "rename_all",
      "rename_all_fields",
      "alias",
      "default",
      "deny_unknown_fields",
      "tag",
      "content",
      "untagged",
      "bound",
      "remote",
      "from",
      "try_from",
      "into",
      "crate",
      "expecting",
      "transparent",
      "variant_identifier",
      "field_identifier",
      "skip",
      "skip_serializing",
      "skip_deserializing",
      "skip_serializing_if",
      "serialize_with",
      "deserialize_with",
      "with",
      "borrow",
      "flatten",
      "getter",
      "other",  // the keys end here
      "serialize",
      "deserialize",
      "tamro",
      "derive",
      "doc",
      "repr",
      "packed",
      "Self",
      "self",
      "struct",
      "enum",
      "union",
      "where",
      "pub",
      "crate",
      "for",
      "dyn",
      "impl",
      "fn",
      "r#type",
      "_",
      "PhantomData",
      "Cow",
      "str",
      "Option",
      "Box",
      "T",
      "'a",
      "'de",
      "'static",
  };
  return pool;
}

// A random sequence inside `tokens` (the top level or a group's contents, at any depth).
template <class Sequence>  // TokenSequence, const or not
Sequence& random_sequence(Rng& rng, Sequence& tokens) {
  // The result is a reference into `tokens`, not a copy, so changing it changes the whole item. It
  // becomes invalid when a surrounding sequence is modified.
  Sequence* current = &tokens;
  while (true) {
    std::vector<std::size_t> groups;
    for (std::size_t i = 0; i < current->size(); ++i) {
      if ((*current)[i].is_group()) groups.push_back(i);
    }
    // The walk ends at a level without groups, or by chance with 35 percent at each level.
    // Otherwise it steps into a random group, so the depth of the tokens bounds the loop.
    if (groups.empty() || rng.chance(35)) return *current;
    current = &(*current)[rng.pick(groups)].stream;
  }
}

const TokenTree* random_token(Rng& rng, const TokenSequence& tokens) {
  const TokenSequence& seq = random_sequence(rng, tokens);
  // Null means that the chosen sequence was empty, as for the contents of `()`.
  return seq.empty() ? nullptr : &seq[rng.below(seq.size())];
}

// Copies of `[first, last)`, which lie outside `trees`, inserted before `at`.
void insert_copies(List<TokenTree>& trees, std::size_t at, const TokenTree* first,
                   const TokenTree* last) {
  // `at` moves along with `first`, which keeps the copies in their order. The position is computed
  // afresh for each insertion because an insertion may move the storage.
  for (; first != last; ++first, ++at) trees.insert(trees.begin() + at, *first);
}

// Applies one random change to a sequence somewhere in `root`. A change that does not fit, such as
// dropping from an empty sequence or flipping a token that is no punctuation, leaves the item as
// it was, so a call need not alter anything.
void mutate_once(Rng& rng, TokenSequence& root) {
  TokenSequence& seq = random_sequence(rng, root);
  List<TokenTree>& trees = seq.trees();
  const std::size_t size = trees.size();
  // For an empty sequence this is 0 and refers to no token, hence the size checks in the cases
  // that read `trees[at]`.
  const std::size_t at = rng.below(size);
  // Of the fourteen numbers some share a case, which makes that change twice as likely: splicing,
  // new string contents and another identifier.
  switch (rng.below(14)) {
    case 12: {  // a deep chain of groups or prefixes
      if (size == 0) break;
      if (rng.chance(50)) {
        TokenTree wrapped = trees[at];
        // Wraps the token in 1 to 300 groups, one around the other, with a random delimiter for
        // each level.
        for (std::size_t depth = 1 + rng.below(300); depth > 0; --depth) {
          TokenTree group;
          group.kind = TokenKind::Group;
          group.delimiter = static_cast<Delimiter>(rng.below(4));
          // The span has to be read before `wrapped` is moved into the new group. All levels share
          // it, so the largest span of the item does not grow.
          group.span = wrapped.span;
          group.stream.push(std::move(wrapped));
          wrapped = std::move(group);
        }
        trees[at] = std::move(wrapped);
      } else if (LexResult lexed = lex(nested_text(rng), trees[at].span)) {
        insert_copies(trees, at, lexed->begin(), lexed->end());
      }
      break;
    }
    case 13: {  // an attribute from another item
      std::vector<const TokenTree*> attributes;
      const TokenSequence& donor = rng.pick(seed_items());
      // Written as `i + 1 < size` so that the pair can be read and an empty donor ends the loop at
      // once; `size - 1` would wrap around there.
      for (std::size_t i = 0; i + 1 < donor.size(); ++i) {
        if (donor[i].is_punct('#') && donor[i + 1].is_group(Delimiter::Bracket)) {
          attributes.push_back(&donor[i]);
        }
      }
      if (attributes.empty()) break;
      const TokenTree* hash = rng.pick(attributes);
      // An attribute is two neighbouring tokens, `#` and its bracket group, so the range ends two
      // behind the hash. The copies keep the spans of their donor, which may be larger than those
      // of this item; the span limit is therefore measured on the mutated input.
      insert_copies(trees, at, hash, hash + 2);
      break;
    }
    case 10:
    case 11: {  // another identifier or lifetime
      if (size == 0) break;
      const std::string& word = rng.pick(words());
      const Span span = trees[at].span;
      TokenTree token;
      token.span = span;
      // A lifetime is two tokens, a joint `'` and a name. The name takes the old place and the
      // quote is inserted before it, so the sequence grows by one.
      if (word[0] == '\'') {
        token.kind = TokenKind::Punct;
        token.punct = '\'';
        token.spacing = Spacing::Joint;
        TokenTree name;
        name.kind = TokenKind::Ident;
        name.text = TokenText(word.substr(1));
        name.span = span;
        trees[at] = std::move(name);
        trees.insert(trees.begin() + static_cast<std::ptrdiff_t>(at), std::move(token));
      } else {
        token.kind = TokenKind::Ident;
        token.text = TokenText(word);
        trees[at] = std::move(token);
      }
      break;
    }
    case 0:  // drop
      if (size > 0) trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    case 1:  // duplicate
      if (size > 0) trees.insert(trees.begin() + static_cast<std::ptrdiff_t>(at), trees[at]);
      break;
    case 2:  // swap
      if (size > 1) std::swap(trees[at], trees[rng.below(size)]);
      break;
    case 3: {  // replace with a literal
      if (size == 0) break;
      const Span span = trees[at].span;
      TokenTree literal;
      literal.kind = TokenKind::Literal;
      // The text is not checked by the lexer, so malformed literals such as an unclosed string
      // reach the code behind it.
      literal.text = TokenText(rng.pick(literal_texts()));
      literal.span = span;
      trees[at] = std::move(literal);
      break;
    }
    case 4: {  // wrap a run in a group, invisible ones included
      if (size == 0) break;
      // The run holds at least one token and ends within the sequence. With 5 tokens and `at` = 3,
      // `end` is 4 or 5.
      const std::size_t end = at + 1 + rng.below(size - at);
      TokenSequence inner;
      for (std::size_t i = at; i < end; ++i) inner.push(trees[i]);
      const Span span = trees[at].span;
      // The tokens are copied into `inner` and the span is saved before this, because erasing
      // moves the later tokens into their place.
      trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(at),
                  trees.begin() + static_cast<std::ptrdiff_t>(end));
      TokenTree group;
      group.kind = TokenKind::Group;
      group.delimiter = static_cast<Delimiter>(rng.below(4));
      group.stream = std::move(inner);
      group.span = span;
      trees.insert(trees.begin() + static_cast<std::ptrdiff_t>(at), std::move(group));
      break;
    }
    case 5:
    case 6: {  // splice a token from another item
      // The pointer leads into the shared seeds and not into the sequence being changed, so the
      // insertion cannot disturb it.
      const TokenTree* donor = random_token(rng, rng.pick(seed_items()));
      if (donor != nullptr) {
        trees.insert(trees.begin() + static_cast<std::ptrdiff_t>(size == 0 ? 0 : at), *donor);
      }
      break;
    }
    case 7:
    case 8: {  // new string contents for a string literal, or for any token
      std::vector<std::size_t> strings;
      for (std::size_t i = 0; i < size; ++i) {
        // The closing quote is the test, so plain, byte and C strings qualify, while characters
        // and raw strings that end in `#` do not.
        if (trees[i].is_literal() && !trees[i].text.empty() && trees[i].text.view().back() == '"') {
          strings.push_back(i);
        }
      }
      // String literals are preferred, since attribute values are strings. Without one, the token
      // at `at` is turned into a string.
      const std::size_t target = strings.empty() ? at : rng.pick(strings);
      if (size == 0) break;
      TokenTree literal;
      literal.kind = TokenKind::Literal;
      literal.text = TokenText(string_literal_text(rustish_text(rng, 8)));
      literal.span = trees[target].span;
      trees[target] = std::move(literal);
      break;
    }
    case 9: {  // flip spacing / punctuation
      if (size == 0 || !trees[at].is_punct()) break;
      if (rng.chance(50)) {
        trees[at].spacing = trees[at].spacing == Spacing::Joint ? Spacing::Alone : Spacing::Joint;
      } else {
        // The 22 is the number of characters in this string and has to change with it.
        trees[at].punct = "=<>!~+-*/%^&|@.,;:#$?'"[rng.below(22)];
      }
      break;
    }
  }
}

// `#[tamro(...)]` with random keys in every value form the readers know, and some they do not.
std::string random_attribute(Rng& rng) {
  std::string out = "#[tamro(";
  // One to three keys, each followed by a comma, so the list ends in a trailing comma.
  for (std::size_t n = 1 + rng.below(3); n > 0; --n) {
    // Mostly keys of the attribute tables (the first thirty words), some other words.
    out += rng.chance(85) ? words()[rng.below(30)] : rng.pick(words());
    // Each call draws a new text, so the two directions in `(serialize = ..., deserialize = ...)`
    // get different values as a rule.
    const auto value = [&] { return string_literal_text(rustish_text(rng, 4)); };
    // Of seven draws, one leaves the bare key, two write `key = "..."`, and two write the form in
    // parentheses with both directions or with one. The last two give the key a raw literal text
    // or a string without any name.
    switch (rng.below(7)) {
      case 0: break;
      case 1:
      case 2: out += " = " + value(); break;
      case 3: out += "(serialize = " + value() + ", deserialize = " + value() + ")"; break;
      case 4:
        out += std::string("(") + (rng.chance(50) ? "serialize" : "deserialize") + " = " + value() +
               ")";
        break;
      case 5: out += " = " + rng.pick(literal_texts()); break;
      case 6: out += "(" + value() + ")"; break;
    }
    out += ", ";
  }
  return out + ")] ";
}

std::string random_fields(Rng& rng, bool named) {
  std::string out;
  // Counts down from at most 3, so the names differ within one list: a draw of 2 gives `f2` and
  // `f1`.
  for (std::size_t i = rng.below(4); i > 0; --i) {
    if (rng.chance(60)) out += random_attribute(rng);
    if (named) out += "f" + std::to_string(i) + ": ";
    out += rng.pick(attribute_values()) + ", ";
  }
  return named ? "{ " + out + "}" : "(" + out + ")";
}

// An item assembled from random attributes, generics and shapes: a well-formed item far more
// often than mutation makes one, so that every reader and check sees odd attribute values.
TokenSequence generated_item(Rng& rng) {
  std::string source;
  for (std::size_t i = rng.below(3); i > 0; --i) source += random_attribute(rng);
  const std::string generics = rng.pick(std::vector<std::string>{
      "", "<T>", "<'a, T: 'a>", "<'de, 'a: 'de, T = Self>", "<const N: usize>", "<T: ?Sized>"});
  // The clause is taken from the general values, so it may be a proper predicate such as `Self:
  // Sized` or something that is none, such as `[Self; 2]`.
  const std::string where = rng.chance(30) ? " where " + rng.pick(attribute_values()) : "";
  // Half of the items are enums. The rest are structs, 70 percent with named fields and 30 percent
  // as tuples.
  if (rng.chance(50)) {
    source += "enum E" + generics + where + " { ";
    for (std::size_t i = rng.below(4); i > 0; --i) {
      if (rng.chance(60)) source += random_attribute(rng);
      source += "V" + std::to_string(i);
      if (rng.chance(60)) source += random_fields(rng, rng.chance(50));
      source += ", ";
    }
    source += "}";
  } else if (rng.chance(70)) {
    source += "struct S" + generics + where + " " + random_fields(rng, true);
  } else {
    // In Rust the where clause of a tuple struct comes after its fields, while a struct with
    // braces has it before them.
    source += "struct S" + generics + random_fields(rng, false) + where + ";";
  }
  LexResult lexed = lex(source);
  // A text that does not lex gives an empty sequence, which the callers use as an input like any
  // other.
  if (!lexed) return {};
  TokenSequence tokens = std::move(lexed).value();
  // Numbers from 1 as for the seed items, so that the spans in results can be checked against the
  // input's largest one.
  std::uint32_t next = 1;
  tamro::testing::number_spans(tokens, next);
  return tokens;
}

TokenSequence mutated_item(Rng& rng) {
  // 40 percent of the inputs are generated items, and 30 percent of those get one mutation. The
  // others are copies of a seed with one to four mutations.
  if (rng.chance(40)) {
    TokenSequence tokens = generated_item(rng);
    if (rng.chance(30)) mutate_once(rng, tokens);
    return tokens;
  }
  TokenSequence tokens = rng.pick(seed_items());
  const std::size_t count = 1 + rng.below(4);
  for (std::size_t i = 0; i < count; ++i) mutate_once(rng, tokens);
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// Checks on results

std::uint32_t max_span(const TokenSequence& tokens) {
  // Returns 0 for an empty sequence. Tokens inside groups count too, since a group's own span may
  // be smaller than those of its contents.
  std::uint32_t max = 0;
  for (const TokenTree& t : tokens) {
    max = std::max(max, t.span.index());
    if (t.is_group()) max = std::max(max, max_span(t.stream));
  }
  return max;
}

// The tokens that hold the `compile_error!` invocations of an error output (the body of its
// `const _: () = { ... };`); any other output as it is.
const TokenSequence& error_body(const TokenSequence& output) {
  if (output.size() == 7 && output[0].is_ident("const") && output[5].is_group(Delimiter::Brace)) {
    return output[5].stream;
  }
  return output;
}

// Empty when fine; otherwise what is wrong with the output.
std::string output_problem(const TokenSequence& whole_output, std::uint32_t span_limit) {
  if (max_span(whole_output) > span_limit) {
    return "span " + std::to_string(max_span(whole_output)) + " beyond the input's " +
           std::to_string(span_limit);
  }
  const TokenSequence& output = error_body(whole_output);
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (!output[i].is_ident("compile_error")) continue;
    if (i + 2 >= output.size() || !output[i + 2].is_group(Delimiter::Brace) ||
        output[i + 2].stream.size() != 1) {
      return "malformed compile_error! invocation";
    }
    tamro::Optional<StringLiteral> message = string_literal_from_token(output[i + 2].stream[0]);
    if (!message) return "compile_error! without a string literal";
    if (message->value.empty()) return "compile error with an empty message";
  }
  return {};
}

// The default value means no problem but not accepted either. `run_derive` returns it for the
// documented panic.
struct Outcome {
  std::string problem;    // empty when fine
  bool accepted = false;  // no compile error: the whole front end ran
};

bool has_compile_error(const TokenSequence& output) {
  for (const TokenTree& t : error_body(output)) {
    if (t.is_ident("compile_error")) return true;
  }
  return false;
}

// The one panic a user's item may end in: a const parameter where the generated code needs the
// container type with its parameters.
bool is_documented_panic(const std::string& message) {
  // The whole text is compared, so a panic that merely resembles this one is still reported.
  return message == "Tamro does not support const generics yet";
}

Outcome run_derive(tamro::syntax::TokenSequence (*derive)(TokenSequence), const TokenSequence& in) {
  try {
    // The derive takes its tokens by value, so `in` remains for the span limit and the failure
    // report.
    const TokenSequence output = derive(in);
    return {output_problem(output, max_span(in)), !has_compile_error(output)};
  } catch (const tamro::Panic& p) {
    if (is_documented_panic(p.message())) return {};
    return {"panic: " + p.message()};
  } catch (const std::exception& e) {
    return {std::string("exception: ") + e.what()};
  }
}

// Tracks the slowest case so that a long campaign also surfaces inputs that take far too long.
class SlowestCase {
 public:
  // `body` runs exactly once, and in this test it covers both derives, so the time is their sum.
  template <class F>
  void time(const TokenSequence& input, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > slowest_ms_) {
      slowest_ms_ = ms;
      // The text is made after the clock is read, and only for a new maximum, so printing does not
      // count towards the time.
      slowest_ = to_text(input);
    }
  }
  // The check comes when the object goes out of scope at the end of the test, after the last case.
  // It adds a test failure and throws nothing.
  ~SlowestCase() {
    // Thousands of times the usual case: something is quadratic or worse.
    if (slowest_ms_ > 1000) {
      ADD_FAILURE() << "slowest case took " << slowest_ms_ << " ms: " << slowest_;
    }
  }

 private:
  double slowest_ms_ = 0;
  std::string slowest_;
};

// The cases of a test share one random stream, so a case is reached again by running the test with
// the same seed and at least i + 1 iterations.
std::string case_label(std::uint64_t i) {
  return "TAMRO_FUZZ_SEED=" + std::to_string(base_seed()) + ", case " + std::to_string(i);
}

// ---------------------------------------------------------------------------------------------
// Derive entries and parser entry points on mutated items

template <class F>
std::string guarded(F&& body) {
  // Returns an empty string when `body` finishes normally. Callers that find a problem themselves
  // raise a panic inside, so their text comes out here too, after `panic: `.
  try {
    body();
    return {};
  } catch (const tamro::Panic& p) {
    return "panic: " + p.message();
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
}

// The text includes the first and last span of each message, so comparing two errors compares
// where they point as well.
std::string error_text(const CompileError& error) {
  std::string out;
  for (const ErrorMessage& m : error.messages()) {
    out += m.text + " @" + std::to_string(m.start.index()) + "-" + std::to_string(m.end.index()) +
           "; ";
  }
  return out;
}

// An item parsed from tokens handed over takes some of their groups instead of copying them; it
// must come out the same as one parsed from borrowed tokens, error or not.
std::string handed_over_item_difference(const TokenSequence& input) {
  const Result<ParsedItem> borrowed = parse_item(input);
  // A temporary copy is handed over, so the parser may take it apart while `input` stays whole for
  // the caller.
  const Result<ParsedItem> taken = parse_item(TokenSequence(input));
  // Successful parses are compared by their printed text, failed ones by message and spans. If one
  // parse succeeds and the other fails, the texts differ as well.
  const std::string expected =
      borrowed ? to_text(to_tokens(*borrowed)) : error_text(borrowed.error());
  const std::string got = taken ? to_text(to_tokens(*taken)) : error_text(taken.error());
  if (expected == got) return {};
  return "handed-over item differs: expected " + expected + "\ngot " + got;
}

TEST(Robustness, both_derives_answer_every_mutated_item_with_tokens_or_errors) {
  Rng rng(stream_seed(0));
  SlowestCase slowest;
  std::size_t failures = 0;
  // Counts derive calls without an error. With two calls per case, the default of 5000 cases
  // allows at most 10000, and the check at the end asks for more than 250.
  std::size_t accepted = 0;
  const std::uint64_t n = iterations(5000);
  // Stops after about ten failures, so a broken build does not flood the log.
  for (std::uint64_t i = 0; i < n && failures < 10; ++i) {
    const TokenSequence input = mutated_item(rng);
    const std::string difference = guarded([&] {
      const std::string p = handed_over_item_difference(input);
      // Raised as a panic so that `guarded` returns a found difference and an unexpected exception
      // in the same way.
      if (!p.empty()) tamro::panic(p);
    });
    if (!difference.empty()) {
      ++failures;
      ADD_FAILURE() << case_label(i) << ": " << difference << "\ninput: " << to_text(input);
    }
    slowest.time(input, [&] {
      for (auto* derive : {tamro::derive_serialize, tamro::derive_deserialize}) {
        const Outcome outcome = run_derive(derive, input);
        accepted += outcome.accepted;
        if (!outcome.problem.empty()) {
          ++failures;
          ADD_FAILURE() << case_label(i) << ": " << outcome.problem
                        << "\ninput: " << to_text(input);
        }
      }
    });
  }
  // Mutation that only ever broke the items would never reach the readers and checks.
  EXPECT_GT(accepted, n / 20) << "derive calls without errors";
}

// Success needs no further check. An error must have text in each message and point at spans
// within the input.
std::string check_result(const auto& result, std::uint32_t span_limit) {
  if (result) return {};
  for (const ErrorMessage& m : result.error().messages()) {
    if (m.text.empty()) return "error with an empty message";
    if (m.start.index() > span_limit || m.end.index() > span_limit)
      return "error span out of range";
  }
  return {};
}

TEST(Robustness, parser_entry_points_answer_every_mutated_sequence) {
  Rng rng(stream_seed(1));
  std::size_t failures = 0;
  const std::uint64_t n = iterations(3000);
  for (std::uint64_t i = 0; i < n && failures < 10; ++i) {
    // A piece of an item: a random group's contents, or a run of top-level tokens.
    const TokenSequence item = mutated_item(rng);
    const TokenSequence input = random_sequence(rng, item);
    // Measured on the chosen piece and not on the whole item, so a span from outside the piece
    // would be noticed.
    const std::uint32_t limit = max_span(input);
    // The string carries the largest span allowed, so errors about its contents that point at the
    // literal stay within the limit.
    StringLiteral literal = StringLiteral::make(rustish_text(rng, 10), Span(limit));
    const std::string problem = guarded([&] {
      std::string p;
      // The braced list is built completely before the loop starts, so each parser runs on each
      // input even when an earlier one has already failed. The loop then keeps the first problem.
      for (const std::string& q :
           {check_result(parse_item(input), limit), check_result(parse_type(input), limit),
            check_result(parse_path(input), limit),
            check_result(parse_expression_path(input), limit),
            check_result(parse_expr(input), limit),
            check_result(parse_string_contents<SyntaxType>(literal), limit),
            check_result(parse_string_contents<SyntaxPath>(literal), limit),
            check_result(parse_string_contents<ExpressionPath>(literal), limit),
            check_result(parse_string_contents<SyntaxExpr>(literal), limit),
            check_result(parse_string_contents<BoundPredicateList>(literal), limit),
            check_result(parse_string_contents<LifetimeName>(literal), limit)}) {
        if (p.empty()) p = q;
      }
      if (p.empty()) p = handed_over_item_difference(input);
      if (!p.empty()) tamro::panic(p);
    });
    if (!problem.empty()) {
      ++failures;
      ADD_FAILURE() << case_label(i) << ": " << problem << "\ninput: " << to_text(input)
                    << "\nstring: " << literal.token_text;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The bridge on raw bytes

struct SinkResult {
  std::string bytes;
  int calls = 0;
};

// Receives the engine's answer through a plain function pointer, with the `SinkResult` passed as
// context. The bytes are copied at once, and the count lets `bridge_problem` notice a missing or a
// second call.
void collect(void* context, const unsigned char* data, std::size_t length) {
  auto& result = *static_cast<SinkResult*>(context);
  result.bytes.assign(reinterpret_cast<const char*>(data), length);
  ++result.calls;
}

// Random records, mostly well-formed, so that a good share of buffers decodes.
std::string random_buffer(Rng& rng) {
  std::string out;
  // Opened groups minus closed ones. It goes below zero when the records contain more ends than
  // starts, which is one of the malformed inputs wanted here.
  int open = 0;
  const std::size_t records = rng.below(40);
  // Writes seven bits per byte, lowest first, with the top bit set on all but the last byte: 300
  // becomes AC 02. The loop tests at its end so that 0 still writes one byte.
  auto varint = [&](std::uint64_t v) {
    do {
      unsigned char byte = v & 0x7F;
      v >>= 7;
      if (v != 0) byte |= 0x80;
      out.push_back(static_cast<char>(byte));
    } while (v != 0);
  };
  // The length goes first and counts bytes, so a text may contain broken UTF-8.
  auto text = [&](const std::string& t) {
    varint(t.size());
    out += t;
  };
  for (std::size_t i = 0; i < records; ++i) {
    // Tags 1 to 10 are the record kinds used here; one time in twenty any byte value is drawn.
    const std::size_t tag = rng.chance(5) ? rng.below(256) : 1 + rng.below(10);
    out.push_back(static_cast<char>(tag));
    // This tag closes a group and has nothing after it.
    if (tag == 10) {
      --open;
      continue;
    }
    // Each remaining record goes on with a number, small as a rule and sometimes a full 64-bit
    // value that no table could hold.
    varint(rng.chance(10) ? rng.next() : rng.below(50));
    if (tag == 1 || tag == 2) text(rng.chance(80) ? rng.pick(fragments()) : rustish_text(rng, 3));
    if (tag == 3 || tag == 4)
      out.push_back(static_cast<char>(rng.chance(90) ? "=<>#,:;'"[rng.below(8)] : rng.below(256)));
    if (tag == 5) text(rng.chance(70) ? rng.pick(literal_texts()) : rustish_text(rng, 3));
    // Tags 6 to 9 open a group. The loop after the records closes what is still open but may give
    // up before each end with 10 percent, so some buffers stop inside a group.
    if (tag >= 6 && tag <= 9) ++open;
  }
  while (open-- > 0 && rng.chance(90)) out.push_back(10);
  return out;
}

std::string mutated_buffer(Rng& rng) {
  std::string out = tamro::bridge::encode_tokens(mutated_item(rng));
  const std::size_t edits = 1 + rng.below(4);
  // The emptiness test is needed because a cut at position 0 leaves nothing to edit.
  for (std::size_t i = 0; i < edits && !out.empty(); ++i) {
    const std::size_t at = rng.below(out.size());
    switch (rng.below(5)) {
      case 0: out[at] = static_cast<char>(rng.below(256)); break;
      // A count that reaches beyond the end is cut off there by `erase`.
      case 1: out.erase(at, 1 + rng.below(4)); break;
      case 2: out.insert(at, 1, static_cast<char>(rng.below(256))); break;
      case 3: out.resize(at); break;
      // Copies up to seven bytes from one place to another; `substr` makes its own string, so
      // inserting into the same buffer does no harm.
      case 4: out.insert(at, out.substr(rng.below(out.size()), rng.below(8))); break;
    }
  }
  return out;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, so a byte such as 0xFF gives the digit indexes 15 and 15 and not negative ones.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string bridge_problem(std::uint32_t kind, const std::string& input) {
  // An exactly sized copy, so that the sanitizer sees a read one past the end (a std::string
  // would hide it behind its terminating zero).
  const std::vector<unsigned char> exact(input.begin(), input.end());
  SinkResult result;
  const int status = tamro_engine_expand(kind, exact.data(), exact.size(), collect, &result);
  // The sink must be called exactly once whatever the status is, since the caller gets both tokens
  // and panic text through it.
  if (result.calls != 1) return "sink called " + std::to_string(result.calls) + " times";
  if (status == tamro_status_panicked) {
    // A buffer the Rust half would never write: a bridge panic naming the fault is the answer.
    if (result.bytes.rfind("tamro_derive bridge: ", 0) != 0 && !is_documented_panic(result.bytes)) {
      return "panic: " + result.bytes;
    }
    return {};
  }
  // Any status other than panicked or ok is reported as a failure.
  if (status != tamro_status_ok) return "status " + std::to_string(status);
  // The span table holds every span of the input: anything beyond its largest is out of range.
  const std::string problem = guarded([&] {
    // The status was ok, so the engine has decoded this input; a panic while decoding it again, or
    // while reading the output, counts as a problem.
    const std::uint32_t limit = max_span(tamro::bridge::decode_tokens(input).tokens);
    const std::string p = output_problem(tamro::test::decode_output(result.bytes).tokens, limit);
    if (!p.empty()) tamro::panic(p);
  });
  return problem;
}

TEST(Robustness, bridge_answers_every_byte_buffer_with_a_status_and_a_message) {
  Rng rng(stream_seed(2));
  std::size_t failures = 0;
  const std::uint64_t n = iterations(10000);
  for (std::uint64_t i = 0; i < n && failures < 10; ++i) {
    std::string input;
    // Three kinds of input in equal shares: records built by hand, edited encodings of real items,
    // and up to 63 random bytes.
    switch (rng.below(3)) {
      case 0: input = random_buffer(rng); break;
      case 1: input = mutated_buffer(rng); break;
      case 2:
        for (std::size_t k = rng.below(64); k > 0; --k)
          input.push_back(static_cast<char>(rng.below(256)));
        break;
    }
    // Mostly one of the two kinds 0 and 1; in two percent of the cases an arbitrary number.
    const std::uint32_t kind =
        rng.chance(2) ? static_cast<std::uint32_t>(rng.next()) : rng.below(2);
    const std::string problem = bridge_problem(kind, input);
    if (!problem.empty()) {
      ++failures;
      ADD_FAILURE() << case_label(i) << ": " << problem << "\nkind " << kind
                    << " buffer: " << hex(input);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The lexer on random text

TEST(Robustness, lexer_answers_every_text_with_tokens_or_an_error_inside_it) {
  Rng rng(stream_seed(3));
  std::size_t failures = 0;
  const std::uint64_t n = iterations(20000);
  for (std::uint64_t i = 0; i < n && failures < 10; ++i) {
    std::string source = rng.chance(30) ? rng.pick(literal_texts()) : rustish_text(rng, 30);
    // The position may equal the size, which appends the fragment.
    if (rng.chance(30)) source.insert(rng.below(source.size() + 1), rng.pick(fragments()));
    // The new length never exceeds the old one, so this only shortens, perhaps in the middle of a
    // token or a UTF-8 character.
    if (rng.chance(10)) source.resize(rng.below(source.size() + 1));
    if (rng.chance(20)) {
      for (std::size_t k = rng.below(8); k > 0; --k) {
        source.insert(rng.below(source.size() + 1), 1, static_cast<char>(rng.below(256)));
      }
    }
    // Puts 300 opening brackets of one kind in front, to see how the lexer handles deep nesting.
    if (rng.chance(3)) source = std::string(300, "([{"[rng.below(3)]) + source;
    const std::string problem = guarded([&] {
      const std::vector<char> exact(source.begin(), source.end());  // see bridge_problem
      const std::string_view text(exact.data(), exact.size());
      // Literal text from the bridge reaches the decoders unchecked.
      literal_kind(text);
      // The results are ignored on purpose: these calls only have to return without a panic or a
      // bad read, whatever the text is.
      decode_string_literal(text);
      decode_byte_string_literal(text);
      decode_c_string_literal(text);
      decode_char_literal(text);
      decode_byte_literal(text);
      // Lexed tokens get the span passed in, so an index above 7 in the result would have come
      // from nowhere.
      LexResult lexed = lex(text, Span(7));
      if (lexed) {
        if (max_span(*lexed) > 7) tamro::panic("span out of range");
      } else {
        if (lexed.error().message.empty()) tamro::panic("empty message");
        // An offset equal to the size is allowed, as an error may lie at the very end of the text,
        // for example in an unclosed string.
        if (lexed.error().offset > source.size()) tamro::panic("offset beyond the text");
      }
    });
    if (!problem.empty()) {
      ++failures;
      // Printed in hex because the text may contain control characters and invalid UTF-8.
      ADD_FAILURE() << case_label(i) << ": " << problem << "\nsource: " << hex(source);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Nesting at the parser's bound

// `text` as tokens, its groups as deep as written: the lexer stops at fewer levels than the
// bridge passes on, so it lexes only the runs between brackets (and no bracket is in a string).
TokenSequence deep_tokens(const std::string& text) {
  struct Open {
    Delimiter delimiter;
    TokenSequence tokens;
  };
  std::vector<Open> stack(1);
  std::size_t run = 0;
  const auto lex_run = [&](std::size_t end) {
    LexResult lexed = lex(std::string_view(text).substr(run, end - run));
    if (!lexed) tamro::panic("a run that does not lex: " + text.substr(run, end - run));
    stack.back().tokens.append(std::move(*lexed));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::size_t opener = std::string_view("([{").find(c);
    const std::size_t closer = std::string_view(")]}").find(c);
    if (opener == std::string_view::npos && closer == std::string_view::npos) continue;
    lex_run(i);
    run = i + 1;
    if (opener != std::string_view::npos) {
      const Delimiter delimiters[] = {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::Brace};
      stack.push_back({delimiters[opener], {}});
    } else {
      Open inner = std::move(stack.back());
      stack.pop_back();
      stack.back().tokens.push_group(inner.delimiter, std::move(inner.tokens));
    }
  }
  lex_run(text.size());
  return std::move(stack.front().tokens);
}

// Runs `body` on a thread with the stack rustc runs the derive on, 8 MiB: the sanitized build's
// frames take most of it at the bound, whatever stack the test's own thread has.
template <class F>
void on_derive_stack(F& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::size_t{8} << 20);
  pthread_t thread;
  const auto run = [](void* f) -> void* {
    (*static_cast<F*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// One kind of nesting: `open` ... `leaf` ... `close` repeated is a level each, the leaf one more,
// in place of the `@` of `item`, which puts `outer_levels` around it.
struct DepthCase {
  const char* name;
  const char* item;
  int outer_levels;
  const char* open;
  const char* leaf;
  const char* close;
};

// The item of `c` with `levels` levels in all.
std::string nested_item(const DepthCase& c, int levels) {
  std::string nested;
  const int repeats = levels - c.outer_levels - 1;
  for (int i = 0; i < repeats; ++i) nested += c.open;
  nested += c.leaf;
  for (int i = 0; i < repeats; ++i) nested += c.close;
  std::string item = c.item;
  item.replace(item.find('@'), 1, nested);
  return item;
}

constexpr const char* field_item = "pub struct S<'a, T> { pub f: @, pub g: &'a T }";
constexpr const char* length_item = "pub struct S { pub f: [u8; @] }";

const DepthCase depth_cases[] = {
    {"generic arguments", field_item, 0, "Option<", "T", ">"},
    {"tuples", field_item, 0, "(", "T", ",)"},
    {"arrays", field_item, 0, "[", "T", "; 1]"},
    {"references", field_item, 0, "&'a ", "T", ""},
    {"function pointers", field_item, 0, "fn() -> ", "T", ""},
    {"qualified paths", field_item, 0, "<", "T", " as Tr>::A"},
    {"parentheses", length_item, 1, "(", "1", ")"},
    {"negations", length_item, 1, "-", "1", ""},
    {"right operands", length_item, 1, "1 + (", "1", ")"},
    {"indexed arrays", length_item, 1, "[", "1", "][0]"},
    {"closures", length_item, 1, "|| ", "1", ""},
    {"where-clause bounds", "pub struct S<T> where T: Tr<@> { pub f: T }", 1, "Option<", "u8", ">"},
    {"bound attribute", "#[tamro(bound = \"T: Tr<@>\")] pub struct S<T> { pub f: T }", 1, "Option<",
     "u8", ">"},
    {"attribute values", "#[doc = @] pub struct S { pub f: u8 }", 0, "(", "1", ")"},
};

// Both derives accept every kind of nesting at the bound and reject it one level deeper with the
// message that names the bound; under the sanitizers too, on the stack rustc gives the derive.
TEST(Robustness, nesting_at_the_bound_derives_and_one_level_deeper_is_an_error_naming_it) {
  const std::string message = "nesting too deep: the derive's limit is " +
                              std::to_string(max_nesting_depth) +
                              " levels of types, bounds and expressions inside one another";
  for (const DepthCase& c : depth_cases) {
    for (auto derive : {tamro::derive_serialize, tamro::derive_deserialize}) {
      for (const int levels : {max_nesting_depth, max_nesting_depth + 1}) {
        const TokenSequence input = deep_tokens(nested_item(c, levels));
        std::string problem;
        std::string output;
        auto body = [&] { problem = guarded([&] { output = to_text(derive(input)); }); };
        on_derive_stack(body);
        ASSERT_EQ(problem, "") << c.name << " at " << levels << " levels";
        const bool rejected = output.find(message) != std::string::npos;
        if (levels == max_nesting_depth) {
          EXPECT_EQ(output.find("compile_error"), std::string::npos)
              << c.name << " at " << levels << " levels: " << output.substr(0, 400);
        } else {
          EXPECT_TRUE(rejected) << c.name << " at " << levels
                                << " levels: " << output.substr(0, 400);
        }
      }
    }
  }
}

}  // namespace
