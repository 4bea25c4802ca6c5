#pragma once

// Self-type substitution: field types and bounds of the item are copied into generated code,
// where `Self` would name the wrong type (a visitor, a wrapper). Before anything reads the item,
// every `Self` in a field type, a type parameter's bounds and a where-clause type predicate is
// replaced by the item's identifier with its type arguments, at the span of that `Self`.

namespace tamro::syntax {
struct ParsedItem;
}

namespace tamro::internals {

class ContainerAttrs;
class ContainerBody;

// Rewrites the item in place. Macro types, helper-attribute strings and forms not understood
// are left as written; no input makes it fail.
void substitute_self_type(syntax::ParsedItem& item);

// The function paths of the helper attributes (`serialize_with`, `deserialize_with`, `with`,
// `skip_serializing_if`, `default`, `getter`) are called, and their `bound` predicates copied,
// inside hidden helper types too, where `Self` names the helper. A path that starts with `Self`
// gets the container type in its place, as a field type would (`Self::f` becomes `<S<T>>::f`),
// and so does every `Self` a bound predicate names as a type; that is what `Self` means in the
// container's own implementations, so every site reads it the same. Everything else is left as
// it is.
void substitute_self_in_attributes(const syntax::ParsedItem& item, ContainerAttrs& attributes,
                                   ContainerBody& body);

}  // namespace tamro::internals
