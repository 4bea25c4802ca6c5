#pragma once

// Pieces the parser's source files share; not for use outside the parser.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/optional.hpp"
#include "syntax/parser.hpp"

// Evaluates a Result into `var`, returning its error from the enclosing function.
#define TRY(var, expr) \
  auto var = (expr);   \
  if (!var) return std::move(var.error())

namespace tamro::syntax::parse_support {

// Room for `count` entries in `list`, allocated where the nodes of `in` keep their lists. A list
// still without storage takes the stream's arena first.
template <class List>
TAMRO_HOT_INLINE void reserve(const ParseStream& in, List& list, std::size_t count) {
  if (list.capacity() == 0 && list.arena() != in.arena()) list = List(in.arena());
  list.reserve(count);
}

// Appends to a list of the tree, starting it with room for one entry: most lists (generic
// arguments, bounds, path segments) hold one, and the tree's memory, not the work of growing the
// rare longer ones, is what large items pay for (every byte is fresh from the system and past the
// caches).
template <class List, class Value>
TAMRO_HOT_INLINE void append(const ParseStream& in, List& list, Value&& value) {
  if (list.capacity() == 0) reserve(in, list, 1);
  list.push_back(std::forward<Value>(value));
}

// A node moved into a box where the nodes of `in` keep theirs.
template <class T>
requires(!std::is_lvalue_reference_v<T>) Boxed<T> boxed(const ParseStream& in, T&& value) {
  return Boxed<T>(in.arena(), std::move(value));
}

// Room for the items of a comma-separated list that fills the rest of `input`: one more than the
// commas among its remaining tokens, not counting a trailing one, commas inside groups or those
// between angle brackets (generic arguments). Reserving it saves regrowing lists of large nodes
// (fields, variants), which moves every node parsed so far, and an exact count keeps the tree
// small. A `<` that compares or shifts (in a discriminant) hides the commas after it: the list
// then grows as it is parsed.
struct ListCapacity {
  std::size_t items;
  std::size_t separators;  // the commas counted, the trailing one included
};
ListCapacity list_capacity(const ParseStream& input);

// Holds one level of nesting of a stream for the duration of a recursive parse.
class Nesting {
 public:
  // Inline, on the depth alone, and the error made only when it is needed: every level of every
  // type and expression passes here, and the derive's build paid calls for an optional error's
  // making, testing and destruction on each.
  TAMRO_HOT_INLINE explicit Nesting(ParseStream& input)
      : input_(input), entered_(input.try_enter()) {}
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  TAMRO_HOT_INLINE ~Nesting() {
    if (entered_) input_.leave();
  }
  // True when the level could not be entered; `error()` then says so here.
  TAMRO_HOT_INLINE bool failed() const { return !entered_; }
  CompileError error() const { return input_.too_deep(); }

 private:
  ParseStream& input_;
  bool entered_;
};

// Levels that a loop adds to the tree it builds: each postfix operator or cast of `x.0[1](2)` or
// `x as u8 as u16` wraps the expression so far one level deeper although the parser does not
// recurse (binary operators extend a flat chain instead, see `ExprBinary`). Copying,
// printing and destroying that tree do recurse, so these levels count against the same bound;
// they are left again when the guard goes out of scope.
class ChainNesting {
 public:
  explicit ChainNesting(ParseStream& input) : input_(input) {}
  ChainNesting(const ChainNesting&) = delete;
  ChainNesting& operator=(const ChainNesting&) = delete;
  ~ChainNesting() {
    for (; levels_ > 0; --levels_) input_.leave();
  }
  // The error of `ParseStream::too_deep` when one more level would pass the bound.
  Optional<CompileError> deepen() {
    Optional<CompileError> error = input_.enter();
    if (!error) ++levels_;
    return error;
  }

 private:
  ParseStream& input_;
  int levels_ = 0;
};

// Length in characters of the operator the compiler would lex at the current token (0 when the
// current token is no punctuation).
std::size_t operator_length(const ParseStream& input);

// Takes the first character of the current punctuation as a one-character operator, splitting
// `&&`, `>>`, `>=`, `<<`, `||` the way the compiler does where one character is expected.
Punct take_first_char(ParseStream& input);
// The current token is punctuation whose first character is `ch` (whatever follows it).
inline bool peek_char(const ParseStream& input, char ch) {
  const FlatToken* t = input.peek();
  return t != nullptr && t->is_punct(ch);
}

// `ParseStream::parse_type` into `out`, a type already where it stays (a plain path type is then
// built in place).
Optional<CompileError> parse_type_into(ParseStream& input, SyntaxType& out);

// Bounds separated by `+` (a trailing `+` allowed). `allow_plus` false takes one bound;
// `allow_empty` accepts none at all (`T:` in a where clause).
Result<Bounds> parse_bounds(ParseStream& input, bool allow_plus, bool allow_empty);
bool can_start_bound(const ParseStream& input);
// Lifetimes separated by `+` (a trailing `+` allowed), possibly none.
Result<Punctuated<LifetimeName, Separator::Plus>> parse_lifetime_bounds(ParseStream& input);

// A const argument or const-parameter default: a literal, `-` literal, a block, `true`/`false`,
// or (for defaults) a path.
Result<SyntaxExpr> parse_const_value(ParseStream& input);

// `#[...]` attributes at the current position.
Result<List<Attribute>> parse_outer_attributes(ParseStream& input);

}  // namespace tamro::syntax::parse_support
