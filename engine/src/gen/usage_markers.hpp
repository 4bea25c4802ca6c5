#pragma once

// Statements that make every field of a `remote` mirror count as read and every variant as
// built, without ever running: `match` expressions on a constant `None`.

#include "internals/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::gen {

// The field markers (one statement; none for a unit struct), then for an enum one statement per
// variant. `packed` selects the form that reaches fields through `addr_of!` (structs only).
syntax::TokenSequence generate_usage_markers(const internals::Container& container, bool packed);

}  // namespace tamro::gen
