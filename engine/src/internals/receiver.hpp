#pragma once

// Self-type substitution: field types and bounds of the item are copied into generated code,
// where `Self` would name the wrong type (a visitor, a wrapper). Before anything reads the item,
// every `Self` in a field type, a type parameter's bounds and a where-clause type predicate is
// replaced by the item's identifier with its type arguments, at the span of that `Self`.

namespace tamro::syntax {
struct ParsedItem;
}

namespace tamro::internals {

// Rewrites the item in place. Macro types, helper-attribute strings and forms not understood
// are left as written; no input makes it fail.
void substitute_self_type(syntax::ParsedItem& item);

}  // namespace tamro::internals
