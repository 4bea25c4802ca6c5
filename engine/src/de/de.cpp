#include "de/de.hpp"

#include <utility>

#include "internals/ast.hpp"
#include "internals/attr_types.hpp"
#include "internals/checked_model.hpp"
#include "internals/ctxt.hpp"
#include "lib.hpp"
#include "syntax/ast.hpp"

namespace tamro::de {
namespace {

using internals::Container;
using internals::ErrorCollector;
using internals::LifetimeSet;

bool is_static_lifetime(const syntax::LifetimeName& lifetime) {
  return lifetime.text() == "'static";
}

// How the implementation binds the deserializer lifetime: `'de` outliving every lifetime the
// value borrows from the input, or `'static` when some field borrows `'static`.
class BorrowMode {
 public:
  static BorrowMode of_container(const Container& container) {
    LifetimeSet borrowed;
    // Only the field's own skip counts: the fields of a skipped variant still borrow.
    for (const internals::Field* field : container.body.every_field()) {
      if (field->attributes.skips_deserializing()) continue;
      for (const syntax::LifetimeName& lifetime : field->attributes.borrowed_lifetime_set()) {
        borrowed.insert(lifetime);
      }
    }
    bool is_static = false;
    for (const syntax::LifetimeName& lifetime : borrowed) {
      if (is_static_lifetime(lifetime)) is_static = true;
    }
    return BorrowMode(std::move(borrowed), is_static);
  }

  bool is_static() const { return static_; }
  const LifetimeSet& lifetimes() const { return lifetimes_; }

 private:
  BorrowMode(LifetimeSet lifetimes, bool is_static)
      : lifetimes_(std::move(lifetimes)), static_(is_static) {}

  LifetimeSet lifetimes_;
  bool static_;
};

void reject_unsized_struct(const ErrorCollector& collector, const Container& container) {
  const internals::ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr || body->fields.empty()) return;
  if (internals::strip_type_groups(*body->fields.back().type).is<syntax::TypeSlice>()) {
    collector.report_spanned(*container.source_item,
                             "cannot deserialize a dynamically sized struct");
  }
}

// The generated implementation declares its own `'de`.
void reject_de_named_lifetime(const ErrorCollector& collector, const Container& container) {
  if (BorrowMode::of_container(container).is_static()) return;
  for (const syntax::GenericParam& param : container.generics->params) {
    const syntax::LifetimeParam* lifetime = param.as<syntax::LifetimeParam>();
    if (lifetime != nullptr && lifetime->lifetime.text() == "'de") {
      collector.report_spanned(lifetime->lifetime,
                               "cannot deserialize when there is a lifetime parameter called 'de");
      return;
    }
  }
}

void check_de_preconditions(const ErrorCollector& collector, const Container& container) {
  reject_unsized_struct(collector, container);
  reject_de_named_lifetime(collector, container);
}

}  // namespace

syntax::Result<syntax::TokenSequence> build_deserialize_impl(
    syntax::ParsedItem& item) {
  const syntax::Identifier private_ident = private_runtime_ident();
  syntax::Result<Container> model = internals::build_checked_model(
      item, internals::DeriveKind::Deserialize, private_ident, check_de_preconditions);
  if (!model) return std::move(model).error();
  // The implementation itself is generated from here on.
  return syntax::TokenSequence();
}

}  // namespace tamro::de
