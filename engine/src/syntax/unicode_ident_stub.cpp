// Temporary until the Unicode tables land.
#include "syntax/tokens.hpp"
namespace tamro::syntax {
bool is_valid_identifier(std::string_view text) { return !text.empty(); }
}  // namespace tamro::syntax
