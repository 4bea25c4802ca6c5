#pragma once

// Walking the parenthesised argument list of an attribute, `#[path(item, item = value, ...)]`,
// one item at a time.

#include "base/function_ref.hpp"
#include "base/optional.hpp"
#include "syntax/ast.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/parser.hpp"

namespace tamro::syntax {

// One item of the list: its path (any identifiers, keywords such as `crate` included, no
// generic arguments) and the stream positioned right after the path, up to the end of the list.
// The callback reads what belongs to the item (`= value`, a nested group) from `input`.
struct NestedAttribute {
  SyntaxPath path;
  ParseStream& input;
};

// Returns an error to stop the walk; nothing to go on. A reference to the caller's callable
// (a lambda passed straight to the walk), alive for the walk only.
using NestedAttributeCallback = FunctionRef<Optional<CompileError>(NestedAttribute&)>;

// Walks the arguments of a list-form attribute with parentheses. Items are separated by `,`
// and a trailing `,` is allowed; after each callback the item must be followed by `,` or the
// end of the list ("expected `,`"). The first error ends the walk and is returned.
// Other forms fail at once:
// - the path alone, `#[tamro]`: "expected attribute arguments in parentheses: #[tamro(...)]",
//   spanning the path;
// - `#[tamro = ...]`: "expected parentheses: #[tamro(...)]", spanning the `=`;
// - `#[tamro[...]]` or `#[tamro{...}]`: "expected parentheses: #[tamro(...)]", spanning the
//   delimiter.
// (`#!` instead of `#` for an inner attribute.)
Optional<CompileError> walk_attribute_args(const Attribute& attribute,
                                           NestedAttributeCallback callback);

// The same walk over a nested list: the current token of `input` must be a parenthesised group
// ("expected parentheses" otherwise); the group is consumed and its items walked.
Optional<CompileError> walk_nested_args(ParseStream& input, NestedAttributeCallback callback);

}  // namespace tamro::syntax
