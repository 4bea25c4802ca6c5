#pragma once

// The two derive entries and the identifier of the framework's private helper module.

#include "syntax/tokens.hpp"

namespace tamro {

// The item's tokens in; the generated code, or one compile-error invocation per problem, out.
syntax::TokenSequence derive_serialize(syntax::TokenSequence input);
syntax::TokenSequence derive_deserialize(syntax::TokenSequence input);

// `__private229` at the call site, made fresh for every use.
syntax::Identifier private_runtime_ident();

}  // namespace tamro
