// The copy, move and destroy members of the type nodes (ast.hpp declares them out of line so
// that they are generated once, here).

#include <type_traits>

#include "syntax/ast.hpp"

namespace tamro::syntax {

// Moves stay noexcept, as the implicit ones were, so that vectors of nodes keep moving.
static_assert(std::is_nothrow_move_constructible_v<SyntaxType::Kind> &&
              std::is_nothrow_move_assignable_v<SyntaxType::Kind>);
SyntaxType::SyntaxType(const SyntaxType&) = default;
SyntaxType::SyntaxType(SyntaxType&&) noexcept = default;
SyntaxType& SyntaxType::operator=(const SyntaxType&) = default;
SyntaxType& SyntaxType::operator=(SyntaxType&&) noexcept = default;
SyntaxType::~SyntaxType() = default;

static_assert(std::is_nothrow_move_constructible_v<TypeParamBound::Kind> &&
              std::is_nothrow_move_assignable_v<TypeParamBound::Kind>);
TypeParamBound::TypeParamBound(const TypeParamBound&) = default;
TypeParamBound::TypeParamBound(TypeParamBound&&) noexcept = default;
TypeParamBound& TypeParamBound::operator=(const TypeParamBound&) = default;
TypeParamBound& TypeParamBound::operator=(TypeParamBound&&) noexcept = default;
TypeParamBound::~TypeParamBound() = default;

static_assert(std::is_nothrow_move_constructible_v<GenericArgument::Kind> &&
              std::is_nothrow_move_assignable_v<GenericArgument::Kind>);
GenericArgument::GenericArgument(const GenericArgument&) = default;
GenericArgument::GenericArgument(GenericArgument&&) noexcept = default;
GenericArgument& GenericArgument::operator=(const GenericArgument&) = default;
GenericArgument& GenericArgument::operator=(GenericArgument&&) noexcept = default;
GenericArgument::~GenericArgument() = default;

template class Boxed<SyntaxType>;
template class Boxed<AngleBracketedArgs>;
template class Boxed<ParenthesizedArgs>;

}  // namespace tamro::syntax
