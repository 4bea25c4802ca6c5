// The copy, move and destroy members of the type nodes (ast.hpp declares them out of line so
// that they are generated once, here).

#include "syntax/ast.hpp"
#include "syntax/ast_node_members.hpp"

namespace tamro::syntax {

TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(SyntaxType);

TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(TypeParamBound);

TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(GenericArgument);

template class Boxed<SyntaxType>;
template class Boxed<QSelf>;
template class Boxed<AngleBracketedArgs>;
template class Boxed<ParenthesizedArgs>;

}  // namespace tamro::syntax
