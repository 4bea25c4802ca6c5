#pragma once

// The small values that templates interpolate, each returned ready to pass as a `QuoteArg`:
// names as string literals at their spans, field members, unsuffixed integers, printed nodes and
// the spans of nodes.

#include <cstdint>

#include "internals/ast.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::gen {

// The name as one string literal carrying the name's span.
syntax::TokenTree name_literal(const internals::SpannedName& name);

// A named member as its identifier (raw prefix kept), a positional one as the unsuffixed
// integer of its position at the call site: `a`, `r#type`, `0`.
syntax::TokenTree member_token(const internals::FieldMember& member);

// The same member at the call site, for the uses the derive makes of a field (building the
// value, reading a container default, the usage markers): rustc reports a use of a
// `#[deprecated]` field by the use's span, and at the field's own span inside a `macro_rules!`
// item it reports every such use.
syntax::TokenTree call_site_member_token(const internals::FieldMember& member);

// `0`, `1`, ... without suffix.
syntax::TokenTree unsuffixed_lit(std::uint64_t value,
                                 syntax::Span span = syntax::Span::call_site());

// The span of a node's first token (the call site for a node that prints to nothing).
syntax::Span span_of(const syntax::SyntaxField& node);
syntax::Span span_of(const syntax::SyntaxVariant& node);
syntax::Span span_of(const syntax::SyntaxType& node);
syntax::Span span_of(const syntax::SyntaxPath& node);
syntax::Span span_of(const syntax::ExpressionPath& node);

}  // namespace tamro::gen
