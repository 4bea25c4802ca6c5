/*
 * Makes the module identifier from a borrowed string literal, whose static storage outlives every
 * token.
 */
#include "internals/private_path.hpp"

#include <string>

namespace tamro::internals {

syntax::Identifier private_runtime_ident() {
  return syntax::Identifier(syntax::TokenText::borrowed("__private229"), syntax::Span::call_site());
}

}  // namespace tamro::internals
