#pragma once

// The entry of the Serialize generator.

#include "base/result.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/tokens.hpp"

namespace tamro::syntax {
struct ParsedItem;
}

namespace tamro::ser {

// Rewrites `Self` in the item in place, builds and checks its model, and returns the generated
// implementation, or one error holding every problem found, in report order.
Result<syntax::TokenSequence> build_serialize_impl(syntax::ParsedItem& item);

}  // namespace tamro::ser
