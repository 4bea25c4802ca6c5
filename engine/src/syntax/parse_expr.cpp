// Expressions: attribute values, discriminants, array lengths and const arguments.

#include <array>

#include "syntax/parse_support.hpp"
#include "syntax/parser.hpp"

namespace tamro::syntax {

using namespace parse_support;

namespace {

// Ranges bind looser than every operator in the table, so no table entry has this level.
// parse_expr and range_end read range operands with a minimum of 3, the level of `||`, which makes
// `a || b..c` a range from `a || b`.
constexpr int range_precedence = 2;
// One above `*`, whose right operand is read with a minimum of 12: `a * b as T` therefore casts
// `b` alone.
constexpr int cast_precedence = 12;

struct BinaryOperator {
  std::string_view text;
  int precedence;
};

// A higher number binds tighter. The search takes the first entry that matches, and `<` stands
// before `<<`, so it relies on peek_punct to refuse `<` at a `<<`. Plain `=` has no entry, so
// assoc_of stops in front of it.
constexpr std::array<BinaryOperator, 18> binary_operators = {{
    {"||", 3},
    {"&&", 4},
    {"==", 5},
    {"!=", 5},
    {"<=", 5},
    {">=", 5},
    {"<", 5},
    {">", 5},
    {"|", 6},
    {"^", 7},
    {"&", 8},
    {"<<", 9},
    {">>", 9},
    {"+", 10},
    {"-", 10},
    {"*", 11},
    {"/", 11},
    {"%", 11},
}};

// The binary operator at the current token, as the compiler lexes it.
const BinaryOperator* peek_binary_operator(const ParseStream& in) {
  // Null at the end of the stream and at anything that is not punctuation. Otherwise the result
  // points into the constant table, so it stays valid after the stream advances.
  const FlatToken* t = in.peek();
  if (t == nullptr || !t->is_punct()) return nullptr;
  for (const BinaryOperator& op : binary_operators) {
    if (in.peek_punct(op.text)) return &op;
  }
  return nullptr;
}

// Decides for range_end whether an operand follows `..`. It is a cheap look at one token, not a
// promise: what passes here can still fail in primary_of.
bool can_start_expr(const ParseStream& in) {
  const FlatToken* t = in.peek();
  if (t == nullptr) return false;
  if (t->is_group() || t->is_literal()) return true;
  // Only these two words leave a range open. Any other word is taken as the start of an operand,
  // and an unsuitable keyword then becomes an error in primary_of.
  if (t->is_ident()) return t->text() != "as" && t->text() != "else";
  switch (t->punct) {
    case '-':
    case '!':
    case '*':
    case '&':
    case '<':
    case '|':
    case '\'':
    case '.': return true;
    // A single `:` ends the expression; only the `::` of a global path can begin one.
    case ':': return in.peek_punct("::");
    default: return false;
  }
}

Result<SyntaxExpr> assoc_of(ParseStream& in, int min_precedence);
Result<SyntaxExpr> unary_of(ParseStream& in);

// Comma-separated expressions filling a whole group.
Optional<CompileError> expr_list(ParseStream& inner, Punctuated<SyntaxExpr>& list) {
  // A trailing comma is accepted because the loop tests for the end again after each separator.
  // Filling an empty list from `a, b` gives two items and one separator, and from `a, b,` two of
  // each. Callers may pass a list that already holds a first item and its comma. An absent result
  // means success.
  while (!inner.is_empty()) {
    Result<SyntaxExpr> e = inner.parse_expr();
    if (!e) return e.error();
    append(inner, list.items, std::move(*e));
    if (inner.is_empty()) break;
    Result<Punct> comma = inner.parse_punct(",");
    if (!comma) return comma.error();
    append(inner, list.separators, *comma);
  }
  return std::nullopt;
}

// Skips tokens up to (not including) the next brace group at this level.
void skip_to_brace(ParseStream& in) {
  while (!in.is_empty() && !in.peek_group(Delimiter::Brace)) in.advance();
}

// An absent result means the group was there and is now behind the stream; otherwise the stream
// has not moved.
Optional<CompileError> skip_brace(ParseStream& in) {
  if (!in.peek_group(Delimiter::Brace)) return in.expected("curly braces");
  in.advance();
  return std::nullopt;
}

// The contents of the brace group at the current token, when they were read from a string
// literal: rustc never parsed them, so they must parse here, as the expression statements the
// parser knows (`{ 1 }`, `{ f(); N }`). An item's blocks are kept as written.
Optional<CompileError> check_string_block(const ParseStream& in) {
  if (!in.reads_string_contents()) return std::nullopt;
  ParseStream ahead = in;
  Result<std::pair<Delim, ParseStream>> group = ahead.parse_group(Delimiter::Brace);
  if (!group) return group.error();
  ParseStream& inner = group->second;
  while (!inner.is_empty()) {
    if (inner.consume_punct(";")) continue;
    Result<SyntaxExpr> statement = inner.parse_expr();
    if (!statement) return statement.error();
    if (!inner.is_empty() && !inner.consume_punct(";")) return inner.expected("`;`");
  }
  return std::nullopt;
}

// `if`, `match`, `while`, `for`, `loop`, closures, labelled blocks: consumed up to their end and
// kept as tokens.
Result<SyntaxExpr> verbatim_of(ParseStream& in) {
  const ParseStream::CopyingOnly copying(in);
  const std::size_t start = in.position();
  if (in.peek_lifetime()) {
    in.advance(in.peek()->is_group() ? 1 : 2);
    // A lone lifetime is no expression, but keeping it lets an attribute reader say that the
    // value should have been a string rather than fail on the missing `:` of a label.
    if (!in.peek_punct(":")) return SyntaxExpr{ExprVerbatim{in.tokens_since(start)}};
    TRY(colon, in.parse_punct(":"));
    if (!in.peek_ident("loop") && !in.peek_ident("while") && !in.peek_ident("for") &&
        !in.peek_group(Delimiter::Brace)) {
      return in.expected("block or loop");
    }
    TRY(rest, verbatim_of(in));
  } else if (in.peek_ident("if")) {
    while (true) {
      in.advance();  // `if`
      skip_to_brace(in);
      if (auto error = skip_brace(in)) return *error;
      if (!in.consume_keyword("else")) break;
      if (!in.peek_ident("if")) {
        if (auto error = skip_brace(in)) return *error;
        break;
      }
    }
  } else if (in.peek_ident("match") || in.peek_ident("while") || in.peek_ident("for")) {
    in.advance();
    skip_to_brace(in);
    if (auto error = skip_brace(in)) return *error;
  } else if (in.peek_ident("loop") || in.peek_ident("async")) {
    in.advance();
    in.consume_keyword("move");
    if (auto error = skip_brace(in)) return *error;
  } else {
    // A closure: `move |params| body`, `|| body`, `|params| -> T { body }`.
    in.consume_keyword("move");
    if (in.peek_punct("||")) {
      in.advance(2);
    } else {
      TRY(open, in.parse_punct("|"));
      while (!in.is_empty() && !peek_char(in, '|')) in.advance();
      TRY(close, in.parse_punct("|"));
    }
    if (in.consume_punct("->")) {
      TRY(ty, in.parse_type_without_plus());
      if (auto error = skip_brace(in)) return *error;
    } else {
      TRY(body, in.parse_expr());
    }
  }
  return SyntaxExpr{ExprVerbatim{in.tokens_since(start)}};
}

// A verbatim expression of an item's tokens; in a string's contents, which rustc never parsed, the
// tokens the parser does not look into would reach rustc unchecked, so they are refused there.
Result<SyntaxExpr> verbatim_or_error(ParseStream& in) {
  if (in.reads_string_contents()) return in.expected("expression");
  return verbatim_of(in);
}

// The caller must have seen the `!`, since the consumed token is dereferenced unchecked. The
// arguments stay unparsed tokens, and a group without visible delimiters is refused.
Result<SyntaxExpr> macro_after_path(ParseStream& in, SyntaxPath path) {
  Punct bang = *in.consume_punct("!");
  const FlatToken* g = in.peek();
  if (g == nullptr || !g->is_group() || g->delimiter == Delimiter::None) {
    return in.expected("parentheses");
  }
  in.advance();
  return SyntaxExpr{ExprMacro{
      MacroCall{std::move(path), bang, Delim{g->delimiter, g->span}, in.group_tokens(*g)}}};
}

Result<SyntaxExpr> group_expr(ParseStream& in, Delimiter delimiter) {
  TRY(group, in.parse_group(delimiter));
  const Delim delim = group->first;
  ParseStream& inner = group->second;
  switch (delimiter) {
    // An invisible group must hold exactly one expression. It keeps its own node, so `1 + 2`
    // inside one remains a single operand of a `* 3` that follows.
    case Delimiter::None: {
      TRY(e, inner.parse_expr());
      if (auto error = inner.expect_end()) return *error;
      return SyntaxExpr{ExprGroup{delim, boxed(in, std::move(*e))}};
    }
    case Delimiter::Brace: {
      const std::size_t start = inner.position();
      while (!inner.is_empty()) inner.advance();
      return SyntaxExpr{ExprBlock{std::nullopt, delim, inner.tokens_since(start)}};
    }
    // The first expression is read before the form is known: a `;` after it makes `[0; 4]` a
    // repeat, and a comma or the end makes a list. The item already read is therefore appended by
    // hand before expr_list takes the rest.
    case Delimiter::Bracket: {
      if (inner.is_empty()) return SyntaxExpr{ExprArray{delim, {}}};
      TRY(first, inner.parse_expr());
      if (Optional<Punct> semi = inner.consume_punct(";")) {
        TRY(len, inner.parse_expr());
        if (auto error = inner.expect_end()) return *error;
        return SyntaxExpr{
            ExprRepeat{delim, boxed(in, std::move(*first)), *semi, boxed(in, std::move(*len))}};
      }
      ExprArray array{delim, {}};
      append(in, array.elems.items, std::move(*first));
      if (!inner.is_empty()) {
        TRY(comma, inner.parse_punct(","));
        append(in, array.elems.separators, *comma);
        if (auto error = expr_list(inner, array.elems)) return *error;
      }
      return SyntaxExpr{std::move(array)};
    }
    // The comma decides: `()` is an empty tuple, `(a)` a parenthesized expression, and `(a,)` a
    // tuple with one item and one separator.
    case Delimiter::Parenthesis: {
      if (inner.is_empty()) return SyntaxExpr{ExprTuple{delim, {}}};
      TRY(first, inner.parse_expr());
      if (inner.is_empty()) return SyntaxExpr{ExprParen{delim, boxed(in, std::move(*first))}};
      ExprTuple tuple{delim, {}};
      append(in, tuple.elems.items, std::move(*first));
      TRY(comma, inner.parse_punct(","));
      append(in, tuple.elems.separators, *comma);
      if (auto error = expr_list(inner, tuple.elems)) return *error;
      return SyntaxExpr{std::move(tuple)};
    }
  }
  return in.expected("expression");
}

Result<SyntaxExpr> primary_of(ParseStream& in) {
  const FlatToken* t = in.peek();
  if (t == nullptr) return in.expected("expression");
  if (t->is_literal()) {
    in.advance();
    if (Optional<StringLiteral> lit = string_literal_from_token(in, *t)) {
      return SyntaxExpr{ExprStr{std::move(*lit)}};
    }
    return SyntaxExpr{ExprLit{Literal{in.shared_text(*t), t->span}}};
  }
  if (t->is_group()) {
    if (t->delimiter == Delimiter::Brace) {
      if (auto error = check_string_block(in)) return *error;
      in.advance();
      return SyntaxExpr{
          ExprBlock{std::nullopt, Delim{Delimiter::Brace, t->span}, in.group_tokens(*t)}};
    }
    return group_expr(in, t->delimiter);
  }
  if (t->is_ident()) {
    const std::string_view w = t->text();
    if (w == "true" || w == "false") {
      in.advance();
      return SyntaxExpr{
          ExpressionPath{{}, SyntaxPath::from_ident(Identifier(in.shared_text(*t), t->span))}};
    }
    if ((w == "unsafe" || w == "const") && in.peek(1) != nullptr &&
        in.peek(1)->is_group(Delimiter::Brace)) {
      const FlatToken* block = in.peek(1);
      in.advance();
      if (auto error = check_string_block(in)) return *error;
      in.advance();
      return SyntaxExpr{ExprBlock{Identifier(in.shared_text(*t), t->span),
                                  Delim{Delimiter::Brace, block->span}, in.group_tokens(*block)}};
    }
    if (w == "if" || w == "match" || w == "while" || w == "for" || w == "loop" || w == "move" ||
        w == "async") {
      return verbatim_or_error(in);
    }
  }
  if (in.peek_lifetime() || in.peek_punct("|") || in.peek_punct("||")) {
    return verbatim_or_error(in);
  }
  if (!t->is_ident() && !peek_char(in, '<') && !in.peek_punct("::")) {
    return in.expected("expression");
  }
  if (t->is_ident() && is_keyword(t->text()) && t->text() != "self" && t->text() != "Self" &&
      t->text() != "super" && t->text() != "crate") {
    return in.expected("expression");
  }
  TRY(path, in.parse_expression_path());
  if (!path->qself && in.peek_punct("!")) return macro_after_path(in, std::move(path->path));
  if (!path->qself && in.peek_group(Delimiter::Brace)) {
    // The fields are kept as tokens, which a string's contents cannot be (see verbatim_or_error).
    if (in.reads_string_contents()) return in.expected("expression");
    const FlatToken* fields = in.peek();
    in.advance();
    return SyntaxExpr{ExprStruct{std::move(*path), Delim{Delimiter::Brace, fields->span},
                                 in.group_tokens(*fields)}};
  }
  return SyntaxExpr{std::move(*path)};
}

// Wraps the expression from the inside out: `a.b(c)?` starts as the path `a`, becomes a method
// call, then an ExprTry around that call.
Result<SyntaxExpr> postfix_of(ParseStream& in) {
  TRY(e, primary_of(in));
  SyntaxExpr expr = std::move(*e);
  // The loop does not recurse, yet each suffix makes the tree one level deeper, so a long chain
  // has to be counted separately from Nesting.
  ChainNesting chain(in);
  // Every pass after the first has wrapped the expression once more.
  for (bool wrapped = false;; wrapped = true) {
    if (wrapped) {
      if (auto error = chain.deepen()) return *error;
    }
    if (in.peek_punct("?")) {
      expr = SyntaxExpr{ExprTry{boxed(in, std::move(expr)), *in.consume_punct("?")}};
    } else if (in.peek_punct(".")) {
      Punct dot = *in.consume_punct(".");
      const FlatToken* t = in.peek();
      // The `0` of `pair.0` arrives as a literal token, not a name, so it is kept as a Literal
      // member.
      if (t != nullptr && t->is_literal()) {
        in.advance();
        expr = SyntaxExpr{
            ExprField{boxed(in, std::move(expr)), dot, Literal{in.shared_text(*t), t->span}}};
        continue;
      }
      TRY(name, in.parse_any_ident());
      Boxed<AngleBracketedArgs> turbofish;
      if (in.peek_punct("::")) {
        TRY(args, in.parse_angle_bracketed_args());
        turbofish = boxed(in, std::move(*args));
      }
      if (in.peek_group(Delimiter::Parenthesis)) {
        TRY(group, in.parse_group(Delimiter::Parenthesis));
        ExprMethodCall call{boxed(in, std::move(expr)), dot,          *name,
                            std::move(turbofish),       group->first, {}};
        if (auto error = expr_list(group->second, call.args)) return *error;
        expr = SyntaxExpr{std::move(call)};
      } else if (turbofish) {
        // Generic arguments are valid only on a method call, so `a.b::<T>` without parentheses is
        // an error, not a field access.
        return in.expected("parentheses");
      } else {
        expr = SyntaxExpr{ExprField{boxed(in, std::move(expr)), dot, *name}};
      }
    } else if (in.peek_group(Delimiter::Parenthesis)) {
      TRY(group, in.parse_group(Delimiter::Parenthesis));
      ExprCall call{boxed(in, std::move(expr)), group->first, {}};
      if (auto error = expr_list(group->second, call.args)) return *error;
      expr = SyntaxExpr{std::move(call)};
    } else if (in.peek_group(Delimiter::Bracket)) {
      TRY(group, in.parse_group(Delimiter::Bracket));
      TRY(index, group->second.parse_expr());
      if (auto error = group->second.expect_end()) return *error;
      expr = SyntaxExpr{
          ExprIndex{boxed(in, std::move(expr)), group->first, boxed(in, std::move(*index))}};
    } else {
      return expr;
    }
  }
}

// Prefix operators recurse here and suffixes are read below, in postfix_of, so `-a.b()` negates
// the result of the call. Casts and binary operators are left to assoc_of, so `-a as T` casts the
// negated value.
Result<SyntaxExpr> unary_of(ParseStream& in) {
  Nesting nesting(in);
  if (nesting.failed()) return nesting.error();
  if (peek_char(in, '&') && !in.peek_punct("&=")) {
    ExprReference ref;
    // Takes one `&` even from `&&`: the recursive call takes the other, and `&&x` becomes a
    // reference to a reference.
    ref.ampersand = take_first_char(in);
    ref.mut_token = in.consume_keyword("mut");
    TRY(operand, unary_of(in));
    ref.expr = boxed(in, std::move(*operand));
    return SyntaxExpr{std::move(ref)};
  }
  if (in.peek_punct("-") || in.peek_punct("!") || in.peek_punct("*")) {
    Punct op = take_first_char(in);
    TRY(operand, unary_of(in));
    return SyntaxExpr{ExprUnary{op, boxed(in, std::move(*operand))}};
  }
  return postfix_of(in);
}

Result<SyntaxExpr> assoc_of(ParseStream& in, int min_precedence) {
  TRY(first, unary_of(in));
  SyntaxExpr lhs = std::move(*first);
  // Casts come first: an operator's right side takes every cast after it. Their levels are left
  // again before the operators, whose right sides they do not hold.
  {
    ChainNesting casts(in);
    while (cast_precedence >= min_precedence && in.peek_ident("as")) {
      if (auto error = casts.deepen()) return *error;
      Identifier as_token = *in.consume_keyword("as");
      TRY(ty, in.parse_type_without_plus());
      lhs = SyntaxExpr{
          ExprCast{boxed(in, std::move(lhs)), std::move(as_token), boxed(in, std::move(*ty))}};
    }
  }
  // Operators of one precedence extend the chain they continue; a lower one starts a chain that
  // holds the one so far as its first operand. The right side of each takes the operators that
  // bind tighter, so the precedence only falls along the loop: the tree built here is as deep as
  // the number of precedences, whatever the length of the chains.
  int chain_precedence = 0;  // that of `lhs` when it is a chain built here
  while (const BinaryOperator* op = peek_binary_operator(in)) {
    if (op->precedence < min_precedence) break;
    Punct punct = *in.consume_punct(op->text);
    TRY(rhs, assoc_of(in, op->precedence + 1));
    if (op->precedence != chain_precedence) {
      ExprBinary chain;
      reserve(in, chain.operands.items, 2);
      chain.operands.items.push_back(std::move(lhs));
      lhs = SyntaxExpr{std::move(chain)};
      chain_precedence = op->precedence;
    }
    Punctuated<SyntaxExpr>& operands = lhs.as<ExprBinary>()->operands;
    append(in, operands.separators, punct);
    operands.items.push_back(std::move(*rhs));
  }
  return lhs;
}

bool peek_range(const ParseStream& in) { return in.peek_punct("..") || in.peek_punct("..="); }

// The end of `a..` / `..`: absent at a top-level `,`, the end of the group, and so on.
Result<Boxed<SyntaxExpr>> range_end(ParseStream& in) {
  // An empty box stands for an open end. A single `.` passes can_start_expr, so it is excluded
  // here.
  if (!can_start_expr(in) || in.peek_punct(".")) return Boxed<SyntaxExpr>();
  TRY(end, assoc_of(in, range_precedence + 1));
  return boxed(in, std::move(*end));
}

}  // namespace

namespace parse_support {

Result<SyntaxExpr> parse_const_value(ParseStream& in) {
  Nesting nesting(in);
  if (nesting.failed()) return nesting.error();
  if (in.peek_punct("-")) {
    Punct minus = *in.consume_punct("-");
    const FlatToken* t = in.peek();
    // A macro's `$literal` after the sign arrives in an invisible group.
    if (t != nullptr && t->is_group(Delimiter::None)) {
      TRY(value, primary_of(in));
      return SyntaxExpr{ExprUnary{minus, boxed(in, std::move(*value))}};
    }
    if (t == nullptr || !t->is_literal()) return in.expected("literal");
    in.advance();
    return SyntaxExpr{
        ExprUnary{minus, boxed(in, SyntaxExpr{ExprLit{Literal{in.shared_text(*t), t->span}}})}};
  }
  const FlatToken* t = in.peek();
  // A macro's `$literal`, `$block` or `$expr` arrives in an invisible group, read through as
  // an expression: the compiler takes any that its fragment could hold.
  if (t != nullptr && (t->is_literal() || t->is_group(Delimiter::Brace) || t->is_ident("true") ||
                       t->is_ident("false") || t->is_group(Delimiter::None))) {
    return primary_of(in);
  }
  if (t != nullptr && t->is_ident()) {
    TRY(path, in.parse_expression_path());
    return SyntaxExpr{std::move(*path)};
  }
  return in.expected("const expression");
}

}  // namespace parse_support

// Unguarded: every way on to a nested expression passes `unary_of`, which counts the level.
Result<SyntaxExpr> ParseStream::parse_expr() {
  if (peek_range(*this)) {
    ExprRange range;
    range.limits = *consume_punct(peek_punct("..=") ? "..=" : "..");
    TRY(end, range_end(*this));
    range.end = std::move(*end);
    return SyntaxExpr{std::move(range)};
  }
  TRY(lhs, assoc_of(*this, range_precedence + 1));
  if (!peek_range(*this)) return std::move(*lhs);
  ExprRange range;
  range.start = boxed(*this, std::move(*lhs));
  range.limits = *consume_punct(peek_punct("..=") ? "..=" : "..");
  TRY(end, range_end(*this));
  range.end = std::move(*end);
  return SyntaxExpr{std::move(range)};
}

}  // namespace tamro::syntax
