#pragma once

// The steps both generator entries take before generating anything: rewrite `Self` in the item,
// build the container model, run the entry's own preconditions, and finish the collector.

#include "base/result.hpp"
#include "internals/ast.hpp"
#include "syntax/compile_error.hpp"

namespace tamro::syntax {
class Identifier;
struct ParsedItem;
}  // namespace tamro::syntax

namespace tamro::internals {

class ErrorCollector;

// A generator's own checks on a model that the front end accepted so far; they report to the
// collector.
using Preconditions = void (*)(const ErrorCollector& collector, const Container& container);

// The checked model of `item` (rewritten in place), or one error holding every problem found,
// in report order. The model refers into `item`.
Result<Container> build_checked_model(syntax::ParsedItem& item, DeriveKind kind,
                                      const syntax::Identifier& private_ident,
                                      Preconditions preconditions);

}  // namespace tamro::internals
