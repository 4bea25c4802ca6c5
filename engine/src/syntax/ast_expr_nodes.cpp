// The copy, move and destroy members of the expression nodes (ast.hpp declares them out of line
// so that they are generated once, here).

#include "syntax/ast.hpp"
#include "syntax/ast_node_members.hpp"

namespace tamro::syntax {

TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(SyntaxExpr);

template class Boxed<SyntaxExpr>;

}  // namespace tamro::syntax
