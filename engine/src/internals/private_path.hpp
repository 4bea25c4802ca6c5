#pragma once

// How generated code reaches the framework: through the alias `_tamro` that the const-block
// frame declares, and, for its private helpers, through the versioned module `__private229`.
// A leaf header of the lowest layer that names these (the front end defaults a borrowed
// `Cow` field to a private helper), so that every layer above can include it.

#include <string_view>

#include "syntax/tokens.hpp"

namespace tamro::internals {

// The alias the const block gives the framework's crate.
inline constexpr std::string_view framework_alias = "_tamro";

// `__private229` at the call site, made fresh for every use.
syntax::Identifier private_runtime_ident();

}  // namespace tamro::internals
