// The copy, move and destroy members of the expression nodes (ast.hpp declares them out of line
// so that they are generated once, here).

#include <type_traits>

#include "syntax/ast.hpp"

namespace tamro::syntax {

// Moves stay noexcept, as the implicit ones were, so that vectors of nodes keep moving.
static_assert(std::is_nothrow_move_constructible_v<SyntaxExpr::Kind> &&
              std::is_nothrow_move_assignable_v<SyntaxExpr::Kind>);
SyntaxExpr::SyntaxExpr(const SyntaxExpr&) = default;
SyntaxExpr::SyntaxExpr(SyntaxExpr&&) noexcept = default;
SyntaxExpr& SyntaxExpr::operator=(const SyntaxExpr&) = default;
SyntaxExpr& SyntaxExpr::operator=(SyntaxExpr&&) noexcept = default;
SyntaxExpr::~SyntaxExpr() = default;

template class Boxed<SyntaxExpr>;

}  // namespace tamro::syntax
