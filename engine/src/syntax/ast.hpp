#pragma once

// Syntax tree of one struct, enum or union definition and of the pieces that helper attributes
// spell out (types, paths, expressions, where-predicates, lifetimes).
//
// Every node keeps every token it was parsed from (keywords, punctuation, delimiters) with its
// span, so that printing a node (printer.hpp) gives back exactly the tokens it came from.
// Nodes are plain values with public members: the self-type rewriter and the bound builder edit
// them in place, and copying a node copies the whole subtree.
//
// Conventions:
// - Keywords (`struct`, `pub`, `dyn`, `as`, `where`, `mut`, ...) are kept as `Identifier`s.
// - A node that may be absent and would need indirection is a null `Boxed`; everything else that
//   may be absent is an `Optional`.
// - Lists with separators are `Punctuated`: `separators[i]` follows `items[i]`; there is one
//   separator fewer than items, or as many when the list ends with a trailing separator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/arena.hpp"
#include "base/choice.hpp"
#include "base/hot_inline.hpp"
#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {

// ---------------------------------------------------------------------------------------------
// Tokens kept inside nodes

// One operator of one to three punctuation characters (`=`, `::`, `->`, `..=`), each character
// with the spacing and span it was lexed with. A `&&` written in a type is two `&` references,
// so each of them is a one-character `Punct`.
//
// Packed into 16 bytes (the length and the spacings share a byte): nearly every node and every
// separator of a list holds one.
class Punct {
 public:
  // A program-made operator: every character at `span`, joint except the last one.
  static Punct make(std::string_view text, Span span = Span::call_site());

  TAMRO_HOT_INLINE std::size_t size() const { return bits_ & length_mask; }
  char ch(std::size_t i) const { return chars_[i]; }
  Spacing spacing(std::size_t i) const {
    return (bits_ & joint_bit(i)) != 0 ? Spacing::Joint : Spacing::Alone;
  }
  Span span(std::size_t i) const { return spans_[i]; }
  // Adds a character after the ones so far (three at most).
  TAMRO_HOT_INLINE void push(char c, Spacing spacing, Span span) {
    const std::size_t i = size();
    chars_[i] = c;
    spans_[i] = span;
    bits_ = static_cast<std::uint8_t>((bits_ & ~length_mask) | (i + 1) |
                                      (spacing == Spacing::Joint ? joint_bit(i) : 0));
  }

  std::string text() const;
  bool is(std::string_view text) const;
  Span span() const { return spans_[0]; }
  Span last_span() const { return size() == 0 ? spans_[0] : spans_[size() - 1]; }

 private:
  static constexpr unsigned length_mask = 3;
  TAMRO_HOT_INLINE static constexpr unsigned joint_bit(std::size_t i) { return 4u << i; }

  // Plain arrays: the derive's build calls `std::array`'s subscript out of line, and every
  // punctuation token the parser takes is written through it.
  Span spans_[3]{};
  char chars_[3]{};
  std::uint8_t bits_ = 0;  // the length, then one joint flag per character
};

// The delimiter of a group the parser stepped into, with the group's span.
struct Delim {
  Delimiter delimiter = Delimiter::Parenthesis;
  Span span;
};

// A copyable owning pointer: the recursion points of the tree. Null only where the member's
// comment says the node is optional. The node lives on the heap or in an arena (base/arena.hpp);
// either way the box destroys it, and a copy is made on the heap.
//
// It owns a plain pointer rather than a `std::unique_ptr`: `<memory>` would add about half a
// second of header parsing to every source that includes this one. The pointer's lowest bit
// (nodes are at least two-aligned) says that the node's storage belongs to an arena.
//
// The members that copy, build or destroy a `T` are defined out of class and, for the node
// types of this header, instantiated once (see the `extern template` list at the end). Inline,
// each of them would pull in the special members of the whole subtree below it in every file
// that copies or destroys a node.
template <class T>
class Boxed {
 public:
  Boxed() = default;
  // A pair rather than one by-value parameter, which would move every boxed node once more on
  // its way into the box.
  explicit Boxed(const T& value);
  explicit Boxed(T&& value);
  // The node moved into storage of `arena` (the heap when null).
  Boxed(Arena* arena, T&& value);
  Boxed(const Boxed& other);
  // Inline, with the test for an empty box, for the same reason as `Punctuated`'s moves: most
  // optional parts of a node are empty, and each would cost the derive's build two calls.
  TAMRO_HOT_INLINE Boxed(Boxed&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  Boxed& operator=(const Boxed& other);
  Boxed& operator=(Boxed&& other) noexcept;
  Boxed& operator=(const T& value);
  Boxed& operator=(T&& value);
  TAMRO_HOT_INLINE ~Boxed() {
    if (bits_ != 0) release(bits_);
  }

  explicit operator bool() const { return bits_ != 0; }
  T& operator*() { return *get(); }
  const T& operator*() const { return *get(); }
  T* operator->() { return get(); }
  const T* operator->() const { return get(); }
  T* get() { return reinterpret_cast<T*>(bits_ & ~in_arena); }
  const T* get() const { return reinterpret_cast<const T*>(bits_ & ~in_arena); }
  void reset();

 private:
  static constexpr std::uintptr_t in_arena = 1;

  static std::uintptr_t heap(T* node) { return reinterpret_cast<std::uintptr_t>(node); }
  // Destroys the node and, unless the arena owns it, frees its storage.
  static void release(std::uintptr_t bits);

  std::uintptr_t bits_ = 0;
};

template <class T>
Boxed<T>::Boxed(const T& value) : bits_(heap(new T(value))) {}
template <class T>
Boxed<T>::Boxed(T&& value) : bits_(heap(new T(std::move(value)))) {}
template <class T>
Boxed<T>::Boxed(Arena* arena, T&& value) {
  if (arena == nullptr) {
    bits_ = heap(new T(std::move(value)));
  } else {
    T* node = new (arena->allocate(sizeof(T), alignof(T))) T(std::move(value));
    bits_ = reinterpret_cast<std::uintptr_t>(node) | in_arena;
  }
}
template <class T>
Boxed<T>::Boxed(const Boxed& other) : bits_(other ? heap(new T(*other)) : 0) {}
template <class T>
Boxed<T>& Boxed<T>::operator=(const Boxed& other) {
  if (this != &other) {
    const std::uintptr_t copy = other ? heap(new T(*other)) : 0;
    release(bits_);
    bits_ = copy;
  }
  return *this;
}
template <class T>
Boxed<T>& Boxed<T>::operator=(Boxed&& other) noexcept {
  // Taken before the old node goes: `other` may live inside it (`a = std::move(a->elem)`).
  const std::uintptr_t taken = other.bits_;
  other.bits_ = 0;
  release(bits_);
  bits_ = taken;
  return *this;
}
template <class T>
Boxed<T>& Boxed<T>::operator=(const T& value) {
  const std::uintptr_t copy = heap(new T(value));
  release(bits_);
  bits_ = copy;
  return *this;
}
template <class T>
Boxed<T>& Boxed<T>::operator=(T&& value) {
  const std::uintptr_t moved = heap(new T(std::move(value)));
  release(bits_);
  bits_ = moved;
  return *this;
}
template <class T>
void Boxed<T>::reset() {
  release(bits_);
  bits_ = 0;
}
template <class T>
void Boxed<T>::release(std::uintptr_t bits) {
  static_assert(alignof(T) > 1, "the lowest bit of a node's address must be free");
  T* node = reinterpret_cast<T*>(bits & ~in_arena);
  if ((bits & in_arena) != 0) {
    node->~T();
  } else {
    delete node;
  }
}

// The separator a `Punctuated` list makes when the program appends to it.
enum class Separator : std::uint8_t { Comma, Plus, PathSep };

template <class T, Separator Sep = Separator::Comma>
struct Punctuated {
  List<T> items;
  List<Punct> separators;

  // Spelled out to force them inline: every path and bound moves its list a few times on the
  // way into its node, and the derive's build would make each implicit move and destruction a
  // call of its own.
  Punctuated() = default;
  Punctuated(const Punctuated&) = default;
  Punctuated& operator=(const Punctuated&) = default;
  TAMRO_HOT_INLINE Punctuated(Punctuated&& other) noexcept
      : items(std::move(other.items)), separators(std::move(other.separators)) {}
  TAMRO_HOT_INLINE Punctuated& operator=(Punctuated&& other) noexcept {
    items = std::move(other.items);
    separators = std::move(other.separators);
    return *this;
  }
  TAMRO_HOT_INLINE ~Punctuated() {}

  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }
  T& operator[](std::size_t i) { return items[i]; }
  const T& operator[](std::size_t i) const { return items[i]; }
  T& front() { return items.front(); }
  const T& front() const { return items.front(); }
  T& back() { return items.back(); }
  const T& back() const { return items.back(); }
  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  bool has_trailing_separator() const {
    return !items.empty() && separators.size() == items.size();
  }

  // Appends a value, first adding a call-site separator when the last item has none.
  void push(T value) {
    if (!items.empty() && separators.size() < items.size()) separators.push_back(make_separator());
    items.push_back(std::move(value));
  }
  // Appends a value after `separator` (the separator that follows the current last item).
  void push(T value, Punct separator) {
    if (!items.empty() && separators.size() < items.size())
      separators.push_back(std::move(separator));
    items.push_back(std::move(value));
  }
  // Removes the first item; returns the separator that followed it, if any.
  Optional<Punct> erase_front() {
    Optional<Punct> sep;
    if (!separators.empty()) {
      sep = std::move(separators.front());
      separators.erase(separators.begin());
    }
    items.erase(items.begin());
    return sep;
  }

  static Punct make_separator() {
    switch (Sep) {
      case Separator::Comma: return Punct::make(",");
      case Separator::Plus: return Punct::make("+");
      case Separator::PathSep: return Punct::make("::");
    }
    return Punct::make(",");
  }
};

// True when `K` is one of the alternatives of the choice `V`: the converting constructor of the
// node types below takes exactly the values their brace initialisation took.
template <class K, class V>
inline constexpr bool is_node_alternative = false;
template <class K, class... Ts>
inline constexpr bool is_node_alternative<K, Choice<Ts...>> =
    (std::is_same_v<std::remove_cvref_t<K>, Ts> || ...);

// The choice-holding node types declare their copy, move and destroy members here and default
// them in ast.cpp, ast_type_nodes.cpp and ast_expr_nodes.cpp: generated inline, every file that
// copies or drops a node would instantiate the copy, move and destroy code of all its alternatives
// again. `as<K>()` is the alternative K, or null.
#define TAMRO_NODE_SPECIAL_MEMBERS(Node)                                                  \
  Node() = default;                                                                       \
  template <class K>                                                                      \
  requires is_node_alternative<K, Kind> Node(K&& alternative)                             \
      : kind(std::in_place_type<std::remove_cvref_t<K>>, std::forward<K>(alternative)) {} \
  Node(const Node& other);                                                                \
  Node(Node&& other) noexcept;                                                            \
  Node& operator=(const Node& other);                                                     \
  Node& operator=(Node&& other) noexcept;                                                 \
  template <class K>                                                                      \
  K* as() {                                                                               \
    return tamro::get_if<K>(&kind);                                                       \
  }                                                                                       \
  template <class K>                                                                      \
  const K* as() const {                                                                   \
    return tamro::get_if<K>(&kind);                                                       \
  }                                                                                       \
  ~Node()

// ---------------------------------------------------------------------------------------------
// Literals and lifetimes

// A lifetime: the apostrophe and the identifier after it. `text()` is written with the
// apostrophe ("'de"); lifetimes compare and order by that text, spans and group ignored.
struct LifetimeName {
  Span apostrophe;
  // The invisible group a macro's `$lifetime` arrives in, when it did: printed around the
  // lifetime again wherever it goes.
  Optional<Span> group;
  Identifier ident;  // the name without the apostrophe

  LifetimeName() = default;
  LifetimeName(Span apostrophe_span, Identifier name)
      : apostrophe(apostrophe_span), ident(std::move(name)) {}
  // `text` with or without the leading apostrophe ("'de" or "de"); both tokens get `span`.
  static LifetimeName from_text(std::string_view text, Span span = Span::call_site());

  std::string text() const { return "'" + ident.text().str(); }
  Span span() const { return apostrophe; }

  friend bool operator==(const LifetimeName& a, const LifetimeName& b) {
    return a.ident.text() == b.ident.text();
  }
  friend bool operator<(const LifetimeName& a, const LifetimeName& b) {
    return a.ident.text() < b.ident.text();
  }
};

// A string literal (`"..."` or a raw string `r#"..."#`), decoded. The texts as written share
// their token's text, as identifiers do.
struct StringLiteral {
  std::string value;  // the decoded contents
  TokenText suffix;   // text right after the closing quote ("" for none)
  Span span;
  TokenText token_text;  // the literal exactly as written, printed back

  // A program-made literal with `value` escaped as needed, no suffix.
  static StringLiteral make(std::string_view value, Span span = Span::call_site());
};

// Any other literal token (numbers, chars, byte strings, C strings), kept as written.
struct Literal {
  TokenText text;
  Span span;
};

// ---------------------------------------------------------------------------------------------
// Paths

struct SyntaxType;
struct SyntaxExpr;
struct GenericArgument;
struct TypeParamBound;
struct Attribute;

// `::<` args `>` / `<` args `>`. `turbofish` is the `::` before `<` when written.
struct AngleBracketedArgs {
  Optional<Punct> turbofish;
  Punct lt;
  Punctuated<GenericArgument> args;
  Punct gt;
};

// `-> Type`
struct ReturnType {
  Punct arrow;
  Boxed<SyntaxType> type;  // never null
};

// Function-style arguments of a path segment: `Fn(A, B) -> C`.
struct ParenthesizedArgs {
  Delim paren;
  Punctuated<SyntaxType> inputs;
  Optional<ReturnType> output;
};

// None, `<...>` or `(...) -> T`. Boxed so that the common segment without arguments stays small;
// read and write through the accessors.
struct PathArguments {
  Choice<Absent, Boxed<AngleBracketedArgs>, Boxed<ParenthesizedArgs>> kind;

  bool is_none() const { return kind.index() == 0; }
  AngleBracketedArgs* angle_bracketed() {
    auto* args = tamro::get_if<1>(&kind);
    return args != nullptr ? args->get() : nullptr;
  }
  const AngleBracketedArgs* angle_bracketed() const {
    const auto* args = tamro::get_if<1>(&kind);
    return args != nullptr ? args->get() : nullptr;
  }
  ParenthesizedArgs* parenthesized() {
    auto* args = tamro::get_if<2>(&kind);
    return args != nullptr ? args->get() : nullptr;
  }
  const ParenthesizedArgs* parenthesized() const {
    const auto* args = tamro::get_if<2>(&kind);
    return args != nullptr ? args->get() : nullptr;
  }
  void set(AngleBracketedArgs args) { kind = Boxed<AngleBracketedArgs>(std::move(args)); }
  void set(ParenthesizedArgs args) { kind = Boxed<ParenthesizedArgs>(std::move(args)); }
  void clear() { kind = Absent{}; }
};

struct PathSegment {
  Identifier ident;
  PathArguments arguments;
};

// A path: optional leading `::`, segments separated by `::`.
struct SyntaxPath {
  Optional<Punct> leading_colon;
  Punctuated<PathSegment, Separator::PathSep> segments;

  // A one-segment path of `ident`, without arguments.
  static SyntaxPath from_ident(Identifier ident);
};

// The qualifier of `<T as Trait>::Name` / `<T>::Name`. The trait's segments are the first
// `position` segments of the path it qualifies; the `::` after `>` is the separator that follows
// segment `position - 1`, or the path's leading `::` when `position` is 0.
struct QSelf {
  Punct lt;
  Boxed<SyntaxType> type;  // never null
  std::size_t position = 0;
  Optional<Identifier> as_token;
  Punct gt;
  // The invisible group around the trait when a macro wrote it from a `$path`.
  Optional<Span> trait_group;
};

// A path in expression position (generic arguments need a turbofish), possibly qualified.
struct ExpressionPath {
  Boxed<QSelf> qself;  // null when unqualified (nearly always: boxed to keep paths small)
  SyntaxPath path;
};

// `path ! (tokens)`, with any delimiter.
struct MacroCall {
  SyntaxPath path;
  Punct bang;
  Delim delimiter;
  TokenSequence tokens;
};

// ---------------------------------------------------------------------------------------------
// Attributes

enum class AttrStyle : std::uint8_t { Outer, Inner };

// `path(tokens)`, `path[tokens]`, `path{tokens}`.
struct MetaList {
  Delim delimiter;
  TokenSequence tokens;
};

// `path = value`
struct MetaNameValue {
  Punct eq;
  Boxed<SyntaxExpr> value;  // never null
};

// `#[meta]` or `#![meta]`; a doc comment arrives as `#[doc = "..."]`.
struct Attribute {
  Punct pound;
  Optional<Punct> bang;  // present for the inner style
  Delim brackets;
  SyntaxPath path;
  Choice<Absent, MetaList, MetaNameValue> meta;  // Absent: the path alone
  // The invisible group around the meta when a macro wrote `#[$meta]`.
  Optional<Delim> meta_group;

  AttrStyle style() const { return bang ? AttrStyle::Inner : AttrStyle::Outer; }
  const MetaList* list() const { return tamro::get_if<MetaList>(&meta); }
  const MetaNameValue* name_value() const { return tamro::get_if<MetaNameValue>(&meta); }
};

// ---------------------------------------------------------------------------------------------
// Visibility

struct VisInherited {};
struct VisPublic {
  Identifier pub_token;
};
// `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`.
// Its parts after `pub` are boxed: every field and variant holds a visibility, and few are
// restricted.
struct VisRestricted {
  Identifier pub_token;
  Delim paren;
  Boxed<Identifier> in_token;  // null when absent
  Boxed<SyntaxPath> path;      // never null
  Optional<Span> path_group;   // the invisible group of a macro's `$path` after `in`
};

struct Visibility {
  Choice<VisInherited, VisPublic, VisRestricted> kind;
  // The invisible group a macro's `$vis` arrives in, when it did (possibly empty).
  Optional<Delim> group;

  bool is_inherited() const { return tamro::holds_alternative<VisInherited>(kind); }
};

// ---------------------------------------------------------------------------------------------
// Generics and bounds

// `'a: 'b + 'c` (the bounds of a lifetime parameter).
struct LifetimeParam {
  List<Attribute> attrs;
  LifetimeName lifetime;
  Optional<Punct> colon;
  Punctuated<LifetimeName, Separator::Plus> bounds;
};

// `for<'a, 'b>`
struct BoundLifetimes {
  Identifier for_token;
  Punct lt;
  Punctuated<LifetimeParam> lifetimes;
  Punct gt;
};

// `?Sized`, `for<'a> Fn(&'a u8)`, `(Trait)`.
struct TraitBound {
  Optional<Delim> paren;            // parentheses, or the invisible group of a macro's `$bound`
  Optional<Punct> question;         // `?`
  Boxed<BoundLifetimes> lifetimes;  // null when absent
  SyntaxPath path;
  // The invisible group around the path alone, when a macro wrote it from a `$path` after `?`
  // or `for<..>`.
  Optional<Span> path_group;
};

// `use<'a, T>` precise capturing, kept as tokens after `use`.
struct PreciseCapture {
  Identifier use_token;
  Punct lt;
  TokenSequence args;
  Punct gt;
};

struct TypeParamBound {
  using Kind = Choice<TraitBound, LifetimeName, PreciseCapture>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(TypeParamBound);

  TraitBound* trait() { return tamro::get_if<TraitBound>(&kind); }
  const TraitBound* trait() const { return tamro::get_if<TraitBound>(&kind); }
  const LifetimeName* lifetime() const { return tamro::get_if<LifetimeName>(&kind); }
};

using Bounds = Punctuated<TypeParamBound, Separator::Plus>;

// ---------------------------------------------------------------------------------------------
// Types

// `[T; N]`
struct TypeArray {
  Delim bracket;
  Boxed<SyntaxType> elem;  // never null
  Punct semi;
  Boxed<SyntaxExpr> len;  // never null
};

// `name:` of a bare function argument (`_` included).
struct BareFnArgName {
  Identifier name;
  Punct colon;
  // The invisible group around the name when a macro wrote it from a `$pattern`.
  Optional<Span> group;
};

struct BareFnArg {
  List<Attribute> attrs;
  Optional<BareFnArgName> name;
  Boxed<SyntaxType> type;  // never null
};

// `...` after the last argument, with an optional trailing `,`.
struct BareVariadic {
  List<Attribute> attrs;
  Optional<BareFnArgName> name;
  Punct dots;
  Optional<Punct> comma;
};

// `extern "C"` / `extern`
struct Abi {
  Identifier extern_token;
  Optional<StringLiteral> name;
};

// `for<'a> unsafe extern "C" fn(a: u8, ...) -> T`
// The rarely written parts are boxed to keep every `SyntaxType` small.
struct TypeBareFn {
  Boxed<BoundLifetimes> lifetimes;  // null when absent
  Boxed<Identifier> unsafe_token;   // null when absent
  Boxed<Abi> abi;                   // null when absent
  Identifier fn_token;
  Delim paren;
  Punctuated<BareFnArg> inputs;
  Boxed<BareVariadic> variadic;  // null when absent
  Boxed<ReturnType> output;      // null when absent
};

// A type inside an invisible (`Delimiter::None`) group, as macro expansion makes them.
struct TypeGroup {
  Delim group;
  Boxed<SyntaxType> elem;  // never null
};

struct TypeImplTrait {
  Identifier impl_token;
  Bounds bounds;
};

// `_`
struct TypeInfer {
  Identifier underscore;
};

struct TypeMacro {
  MacroCall mac;
};

// `!`
struct TypeNever {
  Punct bang;
};

// `(T)`
struct TypeParen {
  Delim paren;
  Boxed<SyntaxType> elem;  // never null
};

struct TypePath {
  Boxed<QSelf> qself;  // null when unqualified (see ExpressionPath)
  SyntaxPath path;
};

// `*const T` / `*mut T`
struct TypePtr {
  Punct star;
  Optional<Identifier> const_token;
  Optional<Identifier> mut_token;
  Boxed<SyntaxType> elem;  // never null
};

// `&'a mut T`
struct TypeReference {
  Punct ampersand;
  Optional<LifetimeName> lifetime;
  Optional<Identifier> mut_token;
  Boxed<SyntaxType> elem;  // never null
};

// `[T]`
struct TypeSlice {
  Delim bracket;
  Boxed<SyntaxType> elem;  // never null
};

// `dyn A + B + 'a`, or the same without `dyn` (2015 edition).
struct TypeTraitObject {
  Optional<Identifier> dyn_token;
  Bounds bounds;
};

// `()`, `(T,)`, `(A, B)`
struct TypeTuple {
  Delim paren;
  Punctuated<SyntaxType> elems;
};

struct TypeVerbatim {
  TokenSequence tokens;
};

struct SyntaxType {
  using Kind = Choice<TypeArray, TypeBareFn, TypeGroup, TypeImplTrait, TypeInfer, TypeMacro,
                      TypeNever, TypeParen, TypePath, TypePtr, TypeReference, TypeSlice,
                      TypeTraitObject, TypeTuple, TypeVerbatim>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(SyntaxType);

  template <class K>
  bool is() const {
    return tamro::holds_alternative<K>(kind);
  }

  // A path type of one identifier segment.
  static SyntaxType from_ident(Identifier ident);
};

// ---------------------------------------------------------------------------------------------
// Generic arguments (after `SyntaxType`, which they hold by value)

// `Name<..> = Type`
struct AssocType {
  Identifier ident;
  Boxed<AngleBracketedArgs> generics;  // null when absent
  Punct eq;
  Boxed<SyntaxType> type;  // never null; boxed, since a generic argument is mostly a type
};

// `Name<..> = const-expr`
struct AssocConst {
  Identifier ident;
  Boxed<AngleBracketedArgs> generics;  // null when absent
  Punct eq;
  Boxed<SyntaxExpr> value;  // never null
};

// `Name<..>: Bounds`
struct Constraint {
  Identifier ident;
  Boxed<AngleBracketedArgs> generics;  // null when absent
  Punct colon;
  Bounds bounds;
};

// A const argument: a literal, a negated literal or a block (a lone path is a type argument).
struct ConstArg {
  Boxed<SyntaxExpr> value;  // never null
};

struct GenericArgument {
  using Kind = Choice<LifetimeName, SyntaxType, ConstArg, AssocType, AssocConst, Constraint>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(GenericArgument);
};

// ---------------------------------------------------------------------------------------------
// Expressions (attribute values, discriminants, array lengths, const arguments)

// `[a, b]`
struct ExprArray {
  Delim bracket;
  Punctuated<SyntaxExpr> elems;
};

// `[x; n]`
struct ExprRepeat {
  Delim bracket;
  Boxed<SyntaxExpr> expr;  // never null
  Punct semi;
  Boxed<SyntaxExpr> len;  // never null
};

// `a op b op c ...`: operators of one precedence, each applying to what is left of it
// (`a - b + c` is `(a - b) + c`), as written (`+`, `<<`, `&&`, `==`, ...); the operands bind
// tighter. A chain is written flat and kept flat: however long, it is one level of the tree
// that copying, printing and destroying recurse over.
struct ExprBinary {
  Punctuated<SyntaxExpr> operands;  // two or more; `separators` holds the operators
};

// `{ ... }`, `unsafe { ... }`, `const { ... }`: the statements are kept as tokens.
struct ExprBlock {
  Optional<Identifier> keyword;
  Delim brace;
  TokenSequence tokens;
};

struct ExprCall {
  Boxed<SyntaxExpr> func;  // never null
  Delim paren;
  Punctuated<SyntaxExpr> args;
};

// `expr as Type`
struct ExprCast {
  Boxed<SyntaxExpr> expr;  // never null
  Identifier as_token;
  Boxed<SyntaxType> type;  // never null
};

// `base.name` or `base.0` (a tuple index is the literal as lexed, `0.1` included).
struct ExprField {
  Boxed<SyntaxExpr> base;  // never null
  Punct dot;
  Choice<Identifier, Literal> member;
};

// A value inside an invisible group.
struct ExprGroup {
  Delim group;
  Boxed<SyntaxExpr> expr;  // never null
};

struct ExprIndex {
  Boxed<SyntaxExpr> base;  // never null
  Delim bracket;
  Boxed<SyntaxExpr> index;  // never null
};

// A literal other than a string literal (and `true`/`false`, which are paths here).
struct ExprLit {
  Literal lit;
};

// A string literal.
struct ExprStr {
  StringLiteral lit;
};

struct ExprMacro {
  MacroCall mac;
};

// `receiver.method::<T>(args)`
struct ExprMethodCall {
  Boxed<SyntaxExpr> receiver;  // never null
  Punct dot;
  Identifier method;
  Boxed<AngleBracketedArgs> turbofish;  // null when absent
  Delim paren;
  Punctuated<SyntaxExpr> args;
};

struct ExprParen {
  Delim paren;
  Boxed<SyntaxExpr> expr;  // never null
};

// `a..b`, `a..`, `..b`, `..`, `a..=b`
struct ExprRange {
  Boxed<SyntaxExpr> start;  // null when absent
  Punct limits;
  Boxed<SyntaxExpr> end;  // null when absent
};

// `&x`, `&mut x`
struct ExprReference {
  Punct ampersand;
  Optional<Identifier> mut_token;
  Boxed<SyntaxExpr> expr;  // never null
};

// `Path { fields }`: the fields are kept as tokens.
struct ExprStruct {
  ExpressionPath path;
  Delim brace;
  TokenSequence tokens;
};

// `expr?`
struct ExprTry {
  Boxed<SyntaxExpr> expr;  // never null
  Punct question;
};

// `()`, `(a,)`, `(a, b)`
struct ExprTuple {
  Delim paren;
  Punctuated<SyntaxExpr> elems;
};

// `-x`, `!x`, `*x`
struct ExprUnary {
  Punct op;
  Boxed<SyntaxExpr> expr;  // never null
};

// Control flow and closures (`if`, `match`, loops, `|x| ...`, labelled blocks): kept as tokens.
struct ExprVerbatim {
  TokenSequence tokens;
};

struct SyntaxExpr {
  using Kind =
      Choice<ExprArray, ExprRepeat, ExprBinary, ExprBlock, ExprCall, ExprCast, ExprField, ExprGroup,
             ExprIndex, ExprLit, ExprStr, ExprMacro, ExprMethodCall, ExprParen, ExpressionPath,
             ExprRange, ExprReference, ExprStruct, ExprTry, ExprTuple, ExprUnary, ExprVerbatim>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(SyntaxExpr);

  template <class K>
  bool is() const {
    return tamro::holds_alternative<K>(kind);
  }
};

// ---------------------------------------------------------------------------------------------
// Generic parameters and where clauses

// `T: Bound + 'a = Default`
struct TypeParam {
  List<Attribute> attrs;
  Identifier ident;
  Optional<Punct> colon;
  Bounds bounds;
  Optional<Punct> eq;
  Boxed<SyntaxType> default_type;  // null when absent
};

// `const N: usize = 3`
struct ConstParam {
  List<Attribute> attrs;
  Identifier const_token;
  Identifier ident;
  Punct colon;
  SyntaxType type;
  Optional<Punct> eq;
  Boxed<SyntaxExpr> default_value;  // null when absent
};

struct GenericParam {
  using Kind = Choice<LifetimeParam, TypeParam, ConstParam>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(GenericParam);
};

// `for<'a> Type: Bounds`
struct PredicateType {
  Optional<BoundLifetimes> lifetimes;
  SyntaxType bounded_type;
  Punct colon;
  Bounds bounds;
};

// `'a: 'b + 'c`
struct PredicateLifetime {
  LifetimeName lifetime;
  Punct colon;
  Punctuated<LifetimeName, Separator::Plus> bounds;
};

struct BoundPredicate {
  using Kind = Choice<PredicateType, PredicateLifetime>;
  Kind kind;

  TAMRO_NODE_SPECIAL_MEMBERS(BoundPredicate);

  PredicateType* type_predicate() { return tamro::get_if<PredicateType>(&kind); }
  const PredicateType* type_predicate() const { return tamro::get_if<PredicateType>(&kind); }
};

struct WhereClause {
  Identifier where_token;
  Punctuated<BoundPredicate> predicates;
};

// `<...>` with the where clause that belongs to the same item. `lt`/`gt` are absent when the
// item has no angle brackets; printing makes call-site brackets for parameters added later.
// The where clause prints separately (to_tokens(WhereClause)), because a tuple struct writes it
// after its fields.
struct GenericParams {
  Optional<Punct> lt;
  Punctuated<GenericParam> params;
  Optional<Punct> gt;
  Optional<WhereClause> where_clause;

  // The where clause, created with a call-site `where` when there is none.
  WhereClause& make_where_clause();
};

// ---------------------------------------------------------------------------------------------
// Items

struct SyntaxField {
  List<Attribute> attrs;
  Visibility vis;
  Optional<Identifier> ident;  // absent for a tuple field
  Optional<Punct> colon;
  SyntaxType type;
};

enum class FieldListKind : std::uint8_t { Named, Unnamed, Unit };

// `{ a: A, b: B }`, `(A, B)` or nothing. A unit list has no delimiter and prints to nothing.
struct FieldList {
  FieldListKind kind = FieldListKind::Unit;
  Delim delimiter;  // meaningless for `Unit`
  Punctuated<SyntaxField> fields;
};

// `= expr`
struct Discriminant {
  Punct eq;
  SyntaxExpr expr;
};

struct SyntaxVariant {
  List<Attribute> attrs;
  Visibility vis;  // rustc accepts it here and rejects it after expansion
  Identifier ident;
  FieldList fields;
  Boxed<Discriminant> discriminant;  // null when absent
};

struct StructBody {
  FieldList fields;
  Optional<Punct> semi;  // after a tuple or unit struct
};

struct EnumBody {
  Delim brace;
  Punctuated<SyntaxVariant> variants;
};

struct UnionBody {
  FieldList fields;  // always `Named`
};

enum class ItemKind : std::uint8_t { Struct, Enum, Union };

struct ParsedItem {
  // The storage of the parsed tree; first, so that it goes after every node that uses it.
  ArenaOwner arena;
  List<Attribute> attrs;
  Visibility vis;
  Identifier keyword;  // `struct`, `enum` or `union`
  Identifier ident;
  GenericParams generics;
  Choice<StructBody, EnumBody, UnionBody> body;

  ItemKind kind() const { return static_cast<ItemKind>(body.index()); }
  StructBody* struct_body() { return tamro::get_if<StructBody>(&body); }
  const StructBody* struct_body() const { return tamro::get_if<StructBody>(&body); }
  EnumBody* enum_body() { return tamro::get_if<EnumBody>(&body); }
  const EnumBody* enum_body() const { return tamro::get_if<EnumBody>(&body); }
  UnionBody* union_body() { return tamro::get_if<UnionBody>(&body); }
  const UnionBody* union_body() const { return tamro::get_if<UnionBody>(&body); }
};

// Instantiated in ast.cpp, ast_type_nodes.cpp and ast_expr_nodes.cpp.
extern template class Boxed<AngleBracketedArgs>;
extern template class Boxed<ParenthesizedArgs>;
extern template class Boxed<SyntaxExpr>;
extern template class Boxed<SyntaxType>;
extern template class Boxed<QSelf>;
extern template class Boxed<BoundLifetimes>;
extern template class Boxed<Abi>;
extern template class Boxed<BareVariadic>;
extern template class Boxed<Identifier>;
extern template class Boxed<ReturnType>;
extern template class Boxed<SyntaxPath>;
extern template class Boxed<Discriminant>;

#undef TAMRO_NODE_SPECIAL_MEMBERS

}  // namespace tamro::syntax
