/*
 * Takes one Serialize derive from the parsed item to the finished impl. The entry function builds
 * a checked model, derives a SerTarget from it, has the body generated against that target, wraps
 * the body in a method and passes both head and method on for final assembly. Templates here are
 * quoted through the target's frame, so the bounded generics are computed first, then the frame is
 * filled, and only then is code quoted. The bounds are settled here as well: explicit lists on
 * fields and variants are added first, and inference runs only when the container has no list of
 * its own.
 */
#include "ser/ser.hpp"

#include <utility>

#include "gen/bound.hpp"
#include "gen/const_block.hpp"
#include "gen/quote.hpp"
#include "internals/checked_model.hpp"
#include "internals/ctxt.hpp"
#include "internals/private_path.hpp"
#include "ser/ser_target.hpp"
#include "syntax/generics.hpp"
#include "syntax/printer.hpp"

namespace tamro::ser {

using internals::Container;
using internals::FieldAttrs;
using internals::Shape;
using internals::VariantAttrs;
using syntax::TokenSequence;

namespace {

using internals::ErrorCollector;
using internals::IdentifierKind;

// Identifier enums only exist to be deserialized.
void check_ser_preconditions(const ErrorCollector& collector, const Container& container) {
  // Runs as a callback of build_checked_model and reports into its collector instead of returning
  // a failure, so checking can go on after a report.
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

// A setting on the variant speaks for all its fields: a skip, a function or a bound list there
// stops inference from each of them, whatever their own attributes say.
bool variant_allows_serialize_bound(const VariantAttrs& variant) {
  if (variant.skips_serializing()) return false;
  if (variant.serialize_with_path() != nullptr) return false;
  return variant.ser_bound_list() == nullptr;
}

// A field whose value the serializer never sees, or sees through a function or a bound of its
// own, says nothing about what the type parameters need.
bool wants_serialize_bound(const FieldAttrs& field, const VariantAttrs* variant) {
  if (field.skips_serializing()) return false;
  if (field.serialize_with_path() != nullptr) return false;
  if (field.ser_bound_list() != nullptr) return false;
  // A null variant means there is no enclosing variant to consult, so the field's own attributes
  // have already decided.
  return variant == nullptr || variant_allows_serialize_bound(*variant);
}

// The newtype body serializes its one field even when it is skipped (the wire form both sides
// agree on), so there the skip does not take the field's bound away.
bool wants_serialize_bound_of_newtype_field(const FieldAttrs& field, const VariantAttrs*) {
  // The unnamed variant parameter only keeps the signature equal to that of the other filter,
  // since either one may be stored in the same FieldBoundFilter. This one is picked for structs
  // alone.
  if (field.serialize_with_path() != nullptr) return false;
  return field.ser_bound_list() == nullptr;
}

// A transparent newtype, or one converted through another type, answers false and gets the
// ordinary filter, so a skip on its field does remove the bound. An enum has no struct body and
// answers false too.
bool serializes_through_newtype_body(const Container& container) {
  const auto* body = container.body.as_struct();
  return body != nullptr && body->shape == Shape::Newtype &&
         !container.attributes.is_transparent() && container.attributes.into_type() == nullptr;
}

// `fn serialize` of the trait, or for a `remote` derive the inherent function on the foreign
// type, the usage markers first.
TokenSequence serialize_method(const Container& container, const SerTarget& target,
                               TokenSequence body) {
  if (container.attributes.remote_path() == nullptr) {
    return target.quote(R"rs(
      fn serialize<__S>(&self, __serializer: __S) -> PRIVATE::Result<__S::Ok, __S::Error>
      where
          __S: _tamro::Serializer,
      {
          #body
      }
    )rs",
                        {{"body", std::move(body)}});
  }
  // The value comes in as an ordinary parameter, because a self receiver cannot refer to an
  // unrelated type. The markers stand before the body since the body ends in the expression the
  // function returns.
  return target.quote(R"rs(
    #vis fn serialize<__S>(__self: &#remote #type_generics, __serializer: __S)
        -> PRIVATE::Result<__S::Ok, __S::Error>
    where
        __S: _tamro::Serializer,
    {
        #markers
        #body
    }
  )rs",
                      {{"vis", container.source_item->vis},
                       {"remote", *container.attributes.remote_path()},
                       {"markers", gen::remote_usage_markers(container, target.packed_layout)},
                       {"body", std::move(body)}});
}

}  // namespace

syntax::GenericParams bounded_ser_generics(const Container& container) {
  // Rust does not accept type parameter defaults on an impl, so struct W<T = u8> has to become
  // impl<T>.
  syntax::GenericParams generics = gen::strip_param_defaults(*container.generics);
  generics = gen::append_field_bound_predicates(container, generics, &FieldAttrs::ser_bound_list);
  generics =
      gen::append_variant_bound_predicates(container, generics, &VariantAttrs::ser_bound_list);
  // Only the presence of the list counts: a non-null list without predicates still returns here
  // and turns inference off. The field and variant predicates added above are kept either way.
  if (const internals::BoundList* bounds = container.attributes.ser_bound_list()) {
    return gen::append_where_predicates(generics, *bounds);
  }
  // With fields a: T and a skipped b: U, the ordinary filter lets only a ask for a bound, so T
  // gets Serialize and U does not. In a newtype body the skipped field would still ask for one.
  const gen::FieldBoundFilter filter = serializes_through_newtype_body(container)
                                           ? wants_serialize_bound_of_newtype_field
                                           : wants_serialize_bound;
  return gen::bound_used_type_params(container, generics, filter,
                                     gen::parse_bound_path("_tamro::Serialize"));
}

SerTarget SerTarget::from_container(const Container& container) {
  const bool remote = container.attributes.remote_path() != nullptr;
  SerTarget target;
  // The name must match the parameter in the signature serialize_method writes, because body
  // templates reach the value through it.
  target.self_binding =
      syntax::Identifier(std::string(remote ? "__self" : "self"), syntax::Span::call_site());
  target.type_path = gen::container_type_path(container);
  target.value_path = gen::container_value_path(container);
  target.packed_layout = container.attributes.has_packed_repr();
  target.bounded_generics = bounded_ser_generics(container);
  target.remote_derive = remote;

  const syntax::SplitGenerics split = syntax::split_generics(target.bounded_generics);
  TokenSequence type_generics = syntax::to_tokens(split.type_args);
  TokenSequence type = syntax::to_tokens(target.type_path);
  // Done before type_generics is moved into the frame below. For a plain struct S<T>, type becomes
  // S<T> while type_path stays S.
  type.append(type_generics);
  // The base frame has to be assigned first, as a later assignment would drop the bindings added
  // after it.
  target.frame_ = gen::base_frame();
  target.frame_.bind("impl_generics", syntax::to_tokens(split.impl_params));
  target.frame_.bind("type_generics", std::move(type_generics));
  target.frame_.bind("where_clause", syntax::to_tokens(split.where_clause));
  target.frame_.bind("type_path", syntax::to_tokens(target.type_path));
  target.frame_.bind("type", std::move(type));
  target.frame_.bind("value_path", syntax::to_tokens(target.value_path));
  target.frame_.bind("this", syntax::to_tokens(target.self_binding));
  target.frame_.bind("cs", syntax::Span::call_site());
  return target;
}

// Needs a path with at least one segment.
std::string SerTarget::display_name() const { return type_path.segments.back().ident.text().str(); }

Result<TokenSequence> build_serialize_impl(syntax::ParsedItem& item) {
  const syntax::Identifier private_ident = internals::private_runtime_ident();
  Result<Container> model = internals::build_checked_model(item, internals::DeriveKind::Serialize,
                                                           private_ident, check_ser_preconditions);
  if (!model) return std::move(model).error();
  // Refers into model, which must therefore stay alive until the expansion is finished.
  const Container& container = model.value();

  const SerTarget target = SerTarget::from_container(container);
  TokenSequence body = ser_container_body(container, target).as_statements();
  // Split from the same generics the frame was filled from, so the impl head agrees with the
  // parameters used inside the body.
  const syntax::SplitGenerics split = syntax::split_generics(target.bounded_generics);
  gen::ImplHead head{syntax::to_tokens(split.impl_params), syntax::to_tokens(split.type_args),
                     syntax::to_tokens(split.where_clause), target.quote("_tamro::Serialize")};
  TokenSequence method = serialize_method(container, target, std::move(body));
  return gen::finish_expansion(container, item, std::move(head), std::move(method));
}

}  // namespace tamro::ser
