#include "de/de.hpp"

#include <utility>

#include "de/de_target.hpp"
#include "gen/bound.hpp"
#include "gen/const_block.hpp"
#include "gen/quote.hpp"
#include "internals/attr_types.hpp"
#include "internals/checked_model.hpp"
#include "internals/ctxt.hpp"
#include "internals/private_path.hpp"
#include "syntax/ast.hpp"
#include "syntax/generics.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

using internals::ErrorCollector;
using internals::FieldAttrs;
using internals::LifetimeSet;
using internals::VariantAttrs;
using syntax::GenericParams;

bool is_static_lifetime(const syntax::LifetimeName& lifetime) {
  return lifetime.text() == "'static";
}

void reject_unsized_struct(const ErrorCollector& collector, const Container& container) {
  // Only the last field is examined, since Rust allows an unsized type nowhere else in a struct.
  // Groups around the type are stripped first so that they do not hide a slice.
  const internals::ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr || body->fields.empty()) return;
  if (internals::strip_type_groups(*body->fields.back().type).is<syntax::TypeSlice>()) {
    collector.report_spanned(*container.source_item,
                             "cannot deserialize a dynamically sized struct");
  }
}

// The generated implementation declares its own `'de`.
void reject_de_named_lifetime(const ErrorCollector& collector, const Container& container) {
  // A static mode declares no `'de`, so an item's own parameter of that name collides with
  // nothing.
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

// Both checks only report to the collector and neither stops the other, so an item that breaks
// both rules gets both messages.
void check_de_preconditions(const ErrorCollector& collector, const Container& container) {
  reject_unsized_struct(collector, container);
  reject_de_named_lifetime(collector, container);
}

bool variant_allows_deserialize_bound(const VariantAttrs& variant) {
  return !variant.skips_deserializing() && variant.deserialize_with_path() == nullptr &&
         variant.de_bound_list() == nullptr;
}

// Decides whether the type parameters used by a field need `Deserialize`. A field that is skipped,
// read by its own function or given explicit bounds does not ask for it, and neither does any
// field of a variant marked in one of these ways. `variant` is null for a field outside an enum.
bool wants_deserialize_bound(const FieldAttrs& field, const VariantAttrs* variant) {
  return !field.skips_deserializing() && field.deserialize_with_path() == nullptr &&
         field.de_bound_list() == nullptr &&
         (variant == nullptr || variant_allows_deserialize_bound(*variant));
}

// Skipping plays no part here: a field that is read but falls back to its type's default needs the
// bound as well. The unused parameter gives it the same signature as the other predicates, which
// are passed to `bound_used_type_params` in its place.
bool wants_default_bound(const FieldAttrs& field, const VariantAttrs* /*variant*/) {
  return field.default_kind().is_type_default();
}

// A transparent container fills a skipped field without a default of its own with its type's
// default (there is no container value to take it from), so that type needs the bound too.
bool wants_transparent_default_bound(const FieldAttrs& field, const VariantAttrs* variant) {
  return wants_default_bound(field, variant) ||
         (field.skips_deserializing() && field.default_kind().is_absent());
}

// `Self::Value` of a `remote` item, which its container default builds: the foreign type path
// with the item's parameters as arguments (as the visitor's `Value` writes it), not the item.
syntax::SyntaxType remote_value_type(const Container& container) {
  syntax::SyntaxPath path = gen::container_type_path(container);
  // For a remote `other::Pair` described by a local `PairDef<T>`, the arguments `<T>` are taken
  // from the local type and put on the last segment, giving `other::Pair<T>`. Without parameters
  // the path is complete as it stands.
  if (!container.generics->params.empty()) {
    syntax::SyntaxType local = gen::container_type_with_params(container);
    path.segments.back().arguments =
        std::move(local.as<syntax::TypePath>()->path.segments[0].arguments);
  }
  return syntax::SyntaxType(syntax::TypePath{{}, std::move(path)});
}

GenericParams bounded_de_generics(const Container& container, const BorrowMode& mode) {
  const ContainerAttrs& attrs = container.attributes;
  // Rust does not accept parameter defaults in the generics of an impl.
  GenericParams generics = gen::strip_param_defaults(*container.generics);
  generics = gen::append_field_bound_predicates(container, generics, &FieldAttrs::de_bound_list);
  generics =
      gen::append_variant_bound_predicates(container, generics, &VariantAttrs::de_bound_list);
  // Explicit bounds on the container replace all the inferred ones below. Those written on fields
  // and variants have already been added and are kept.
  if (const internals::BoundList* bounds = attrs.de_bound_list()) {
    return gen::append_where_predicates(generics, *bounds);
  }
  const syntax::SyntaxPath default_path = gen::parse_bound_path("PRIVATE::Default");
  // A container default builds the whole value and takes the missing fields from it, so the type
  // itself must be `Default`, not just its parameters.
  if (attrs.default_kind().is_type_default()) {
    generics = attrs.remote_path() == nullptr
                   ? gen::bound_container_type(container, generics, default_path)
                   : gen::bound_type(generics, remote_value_type(container), default_path);
  }
  // The lifetime has to be the one that the impl head uses: in static mode no `'de` is declared
  // that a bound could name.
  const syntax::SyntaxPath deserialize_path = gen::parse_bound_path(
      mode.is_static() ? "_tamro::Deserialize<'static>" : "_tamro::Deserialize<'de>");
  generics =
      gen::bound_used_type_params(container, generics, wants_deserialize_bound, deserialize_path);
  // The wider predicate matters only when the container has a default; otherwise the fields' own
  // defaults decide. A parameter `T` used by a read field with a type default goes through both
  // passes and so can gain both `Deserialize` and `Default`.
  const bool transparent_fills_defaults =
      attrs.is_transparent() && !attrs.default_kind().is_absent();
  return gen::bound_used_type_params(
      container, generics,
      transparent_fills_defaults ? wants_transparent_default_bound : wants_default_bound,
      default_path);
}

TokenSequence deserialize_method(const Container& container, const syntax::ParsedItem& item,
                                 const DeTarget& target, CodeFragment body) {
  // A remote type belongs to another crate, where the trait cannot be implemented for it. The
  // function therefore carries the item's visibility and returns the foreign type, while the
  // ordinary form is the trait's method and returns `Self`.
  const syntax::SyntaxPath* remote = container.attributes.remote_path();
  if (remote == nullptr) {
    return target.quote(R"rs(
        fn deserialize<__D>(__deserializer: __D) -> PRIVATE::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<#de>,
        {
            #body
        }
    )rs",
                        {{"body", std::move(body).as_statements()}});
  }
  return target.quote(R"rs(
      #vis fn deserialize<__D>(__deserializer: __D) -> PRIVATE::Result<#remote #type_generics, __D::Error>
      where
          __D: _tamro::Deserializer<#de>,
      {
          #markers
          #body
      }
  )rs",
                      {{"vis", item.vis},
                       {"remote", *remote},
                       {"markers", gen::remote_usage_markers(container, target.packed_layout)},
                       {"body", std::move(body).as_statements()}});
}

}  // namespace

// Gathers the lifetimes borrowed by the fields into one set, so that a lifetime shared by several
// fields yields one bound. A single `'static` among them makes the whole mode static, as data
// borrowed for `'static` can only come from input that lives as long.
BorrowMode BorrowMode::of_container(const Container& container) {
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

syntax::LifetimeName BorrowMode::impl_lifetime() const {
  return syntax::LifetimeName::from_text(static_ ? "'static" : "'de");
}

// Fields that borrow `'a` and `'b` give `'de: 'a + 'b`, so the input outlives whatever points into
// it; without borrowing it is a bare `'de` and no colon. Static mode has no parameter at all,
// because `'static` cannot be declared.
Optional<syntax::LifetimeParam> BorrowMode::impl_lifetime_param() const {
  if (static_) return std::nullopt;
  syntax::LifetimeParam param;
  param.lifetime = syntax::LifetimeName::from_text("'de");
  if (!lifetimes_.empty()) param.colon = syntax::Punct::make(":");
  for (const syntax::LifetimeName& lifetime : lifetimes_) param.bounds.push(lifetime);
  return param;
}

namespace {

// The generics with `param` as their first parameter.
GenericParams with_first_param(const GenericParams& generics, syntax::LifetimeParam param) {
  GenericParams result = generics;
  auto& params = result.params;
  // Must look at the list before the new item goes in. For `<T>` one comma is added along with the
  // item, giving `<'de, T>`; for an empty list a comma would have nothing to separate. Going first
  // also keeps lifetimes ahead of type parameters, as Rust requires.
  if (!params.items.empty())
    params.separators.insert(params.separators.begin(), syntax::Punct::make(","));
  params.items.insert(params.items.begin(), syntax::GenericParam(std::move(param)));
  return result;
}

}  // namespace

void ImplParamsWithDe::emit(TokenSequence& out) const {
  Optional<syntax::LifetimeParam> de = target->borrow_mode.impl_lifetime_param();
  if (!de) {
    syntax::to_tokens(syntax::split_generics(target->bounded_generics).impl_params, out);
    return;
  }
  const GenericParams generics = with_first_param(target->bounded_generics, std::move(*de));
  syntax::to_tokens(syntax::split_generics(generics).impl_params, out);
}

// The counterpart of `ImplParamsWithDe` for argument position, so `'de` is added here without its
// bounds. Both have to include or leave out `'de` together, or the generated helper types would be
// used with the wrong number of arguments.
void TypeArgsWithDe::emit(TokenSequence& out) const {
  if (target->borrow_mode.is_static()) {
    syntax::to_tokens(syntax::split_generics(target->bounded_generics).type_args, out);
    return;
  }
  syntax::LifetimeParam de;
  de.lifetime = syntax::LifetimeName::from_text("'de");
  const GenericParams generics = with_first_param(target->bounded_generics, std::move(de));
  syntax::to_tokens(syntax::split_generics(generics).type_args, out);
}

// Reads only `borrow_mode` and `bounded_generics` of the target, which lets the constructor call
// it before the frame is filled. The plain `type_generics` are the item's own arguments, without
// `'de`.
DeGenericsSplit de_generics_split(const DeTarget& target) {
  DeGenericsSplit split;
  ImplParamsWithDe{&target}.emit(split.impl_generics);
  TypeArgsWithDe{&target}.emit(split.type_generics_de);
  const syntax::SplitGenerics plain = syntax::split_generics(target.bounded_generics);
  syntax::to_tokens(plain.type_args, split.type_generics);
  syntax::to_tokens(plain.where_clause, split.where_clause);
  return split;
}

// `bounded_generics` is computed from the member `borrow_mode`, as `mode` has been moved from by
// then. Members are initialized in the order of their declaration, so `borrow_mode` has to stay
// declared ahead of it.
DeTarget::DeTarget(const Container& container, BorrowMode mode)
    : input_ident(container.identifier),
      type_path(gen::container_type_path(container)),
      value_path(gen::container_value_path(container)),
      borrow_mode(std::move(mode)),
      bounded_generics(bounded_de_generics(container, borrow_mode)),
      uses_getters(container.body.any_getter()),
      packed_layout(container.attributes.has_packed_repr()),
      frame(gen::base_frame()) {
  DeGenericsSplit split = de_generics_split(*this);
  TokenSequence type = syntax::to_tokens(type_path);
  type.append(split.type_generics);
  frame.bind("impl_generics", std::move(split.impl_generics));
  frame.bind("type_generics", std::move(split.type_generics));
  frame.bind("type_generics_de", std::move(split.type_generics_de));
  frame.bind("where_clause", std::move(split.where_clause));
  frame.bind("de", syntax::to_tokens(borrow_mode.impl_lifetime()));
  frame.bind("type", std::move(type));
  frame.bind("value_path", syntax::to_tokens(value_path));
  frame.bind("ident", syntax::to_tokens(input_ident));
  // Bound last, because its own template already looks up `#type` in the frame.
  frame.bind("visitor", quote(R"rs(
      __Visitor {
          marker: PRIVATE::PhantomData::<#type>,
          lifetime: PRIVATE::PhantomData,
      }
  )rs"));
}

DeTarget DeTarget::from_container(const Container& container) {
  return DeTarget(container, BorrowMode::of_container(container));
}

// Only the last segment is used, so a remote `other::Pair` is shown as "Pair".
std::string DeTarget::display_name() const { return type_path.segments.back().ident.text().str(); }

TokenSequence DeTarget::quote(std::string_view tmpl, syntax::QuoteArgs args) const {
  return syntax::quote(frame, tmpl, args);
}

// A flattened field that is skipped takes nothing from the input, so it does not count.
bool any_flattened_field(const List<Field>& fields) {
  for (const Field& field : fields) {
    if (field.attributes.is_flattened() && !field.attributes.skips_deserializing()) return true;
  }
  return false;
}

Result<TokenSequence> build_deserialize_impl(syntax::ParsedItem& item) {
  const syntax::Identifier private_ident = internals::private_runtime_ident();
  Result<Container> model = internals::build_checked_model(item, internals::DeriveKind::Deserialize,
                                                           private_ident, check_de_preconditions);
  if (!model) return std::move(model).error();
  const Container& container = *model;

  const DeTarget target = DeTarget::from_container(container);
  DeGenericsSplit split = de_generics_split(target);
  TokenSequence method =
      deserialize_method(container, item, target, de_container_body(container, target));
  gen::ImplHead head{std::move(split.impl_generics), std::move(split.type_generics),
                     std::move(split.where_clause), target.quote("_tamro::Deserialize<#de>")};
  return gen::finish_expansion(container, item, std::move(head), std::move(method));
}

}  // namespace tamro::de
