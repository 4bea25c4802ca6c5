#include "internals/checked_model.hpp"

#include <utility>

#include "base/optional.hpp"
#include "base/panic.hpp"
#include "internals/ctxt.hpp"
#include "internals/receiver.hpp"
#include "syntax/ast.hpp"

namespace tamro::internals {

Result<Container> build_checked_model(syntax::ParsedItem& item, DeriveKind kind,
                                      const syntax::Identifier& private_ident,
                                      Preconditions preconditions) {
  substitute_self_type(item);
  ErrorCollector collector = ErrorCollector::start();
  Optional<Container> container = build_container_model(collector, item, kind, private_ident);
  if (!container) {
    Optional<syntax::CompileError> errors = std::move(collector).finish();
    if (!errors) panic("internal error: no container model and no error reported");
    return std::move(*errors);
  }
  preconditions(collector, *container);
  if (Optional<syntax::CompileError> errors = std::move(collector).finish()) {
    return std::move(*errors);
  }
  return std::move(*container);
}

}  // namespace tamro::internals
