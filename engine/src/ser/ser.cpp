#include "ser/ser.hpp"

#include <utility>

#include "internals/ast.hpp"
#include "internals/checked_model.hpp"
#include "internals/ctxt.hpp"
#include "lib.hpp"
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

syntax::Result<syntax::TokenSequence> build_serialize_impl(
    syntax::ParsedItem& item) {
  const syntax::Identifier private_ident = private_runtime_ident();
  syntax::Result<Container> model = internals::build_checked_model(
      item, internals::DeriveKind::Serialize, private_ident, check_ser_preconditions);
  if (!model) return std::move(model).error();
  // The implementation itself is generated from here on.
  return syntax::TokenSequence();
}

}  // namespace tamro::ser
