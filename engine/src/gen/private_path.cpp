/*
 * Makes the `__private229` identifier from a borrowed literal, with a call-site span.
 */
#include "gen/private_path.hpp"

#include <string>

namespace tamro::gen {

syntax::Identifier private_runtime_ident() {
  return syntax::Identifier(syntax::TokenText::borrowed("__private229"), syntax::Span::call_site());
}

}  // namespace tamro::gen
