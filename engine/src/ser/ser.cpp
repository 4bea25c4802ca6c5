#include "ser/ser.hpp"

#include <optional>
#include <utility>

#include "internals/ast.hpp"
#include "internals/ctxt.hpp"
#include "internals/receiver.hpp"
#include "lib.hpp"
#include "panic.hpp"
#include "syntax/ast.hpp"

namespace tamro::ser {
namespace {

using internals::Container;
using internals::ErrorCollector;
using internals::IdentifierKind;

// Identifier enums only exist to be deserialized.
void check_ser_preconditions(const ErrorCollector& collector, const Container& container) {
  switch (container.attributes.identifier_kind()) {
    case IdentifierKind::FieldIdentifier:
      collector.report_spanned(*container.source_item, "field identifiers cannot be serialized");
      break;
    case IdentifierKind::VariantIdentifier:
      collector.report_spanned(*container.source_item, "variant identifiers cannot be serialized");
      break;
    case IdentifierKind::NotIdentifier: break;
  }
}

}  // namespace

std::variant<syntax::TokenSequence, syntax::CompileError> build_serialize_impl(
    syntax::ParsedItem& item) {
  internals::substitute_self_type(item);
  ErrorCollector collector = ErrorCollector::start();
  const syntax::Identifier private_ident = private_runtime_ident();
  std::optional<Container> container = internals::build_container_model(
      collector, item, internals::DeriveKind::Serialize, private_ident);
  if (!container) {
    std::optional<syntax::CompileError> errors = std::move(collector).finish();
    if (!errors) panic("internal error: no container model and no error reported");
    return std::move(*errors);
  }
  check_ser_preconditions(collector, *container);
  if (std::optional<syntax::CompileError> errors = std::move(collector).finish()) {
    return std::move(*errors);
  }
  // The implementation itself is generated from here on.
  return syntax::TokenSequence();
}

}  // namespace tamro::ser
