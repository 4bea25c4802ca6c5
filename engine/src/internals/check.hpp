#pragma once

// Semantic checks: the rules that no single attribute can enforce alone, comparing attributes
// of the container, its variants and its fields with each other and with the shapes.

#include <string>

#include "internals/ast.hpp"

namespace tamro::internals {

class ErrorCollector;

// Runs every check, in a fixed order, whatever earlier ones reported. The transparency check
// also marks the one field a transparent container forwards to.
void validate_container(const ErrorCollector& collector, Container& container, DeriveKind kind);

// "#0" for a positional field, "`name`" for a named one.
std::string describe_field_member(const FieldMember& member);

}  // namespace tamro::internals
