#pragma once

// The two derive entries.

#include "syntax/token_buffer.hpp"
#include "syntax/tokens.hpp"

namespace tamro {

// The item's tokens in; the generated code, or one compile-error invocation per problem, out.
syntax::TokenSequence derive_serialize(syntax::TokenSequence input);
syntax::TokenSequence derive_deserialize(syntax::TokenSequence input);
// The same for tokens in the parser's flat form (the bridge's decoded input). The output's texts
// may view the buffer's, so the buffer and the text it views must outlive the output.
syntax::TokenSequence derive_serialize_from_buffer(const syntax::TokenBuffer& input);
syntax::TokenSequence derive_deserialize_from_buffer(const syntax::TokenBuffer& input);

}  // namespace tamro
