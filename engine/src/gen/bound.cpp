/*
 * Computes the generics and paths for generated impls: which where predicates they need, how the
 * container is named as a type or in an expression, and how an extra lifetime is added. Functions
 * that change generics copy them and return the copy, so calls can be chained and the container's
 * own generics stay as they are. Inferred bounds come from a walk over the chosen field types that
 * notes which declared type parameters occur in them.
 */
#include "gen/bound.hpp"

#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "gen/quote.hpp"
#include "internals/attr_types.hpp"
#include "syntax/parser.hpp"

namespace tamro::gen {

using internals::BoundList;
using internals::Container;
using internals::Field;
using internals::Variant;
using syntax::GenericParams;
using syntax::SyntaxPath;
using syntax::SyntaxType;

namespace {

// `TYPE: BOUND`, a copy of the bound path as its one trait bound.
syntax::BoundPredicate type_bound_predicate(SyntaxType type, const SyntaxPath& bound) {
  // Built member by member and not parsed, so the colon has to be set by hand.
  syntax::PredicateType predicate;
  predicate.bounded_type = std::move(type);
  predicate.colon = syntax::Punct::make(":");
  syntax::TraitBound trait;
  trait.path = bound;
  predicate.bounds.push(syntax::TypeParamBound(std::move(trait)));
  return syntax::BoundPredicate(std::move(predicate));
}

// Compares the identifiers and not their addresses: a parameter in the generics and its use in a
// field type are separate objects.
bool contains(const List<const syntax::Identifier*>& set, const syntax::Identifier& ident) {
  for (const syntax::Identifier* member : set) {
    if (*member == ident) return true;
  }
  return false;
}

// Which declared type parameters the field types use as a whole one-segment path, and which
// field types are associated paths of a declared parameter (`T::Value`).
class TypeParamUsageFinder {
 public:
  // Only type parameters are collected, so a lifetime or const parameter never counts as used. The
  // finder keeps pointers into the generics and the scanned types, and both must outlive it.
  explicit TypeParamUsageFinder(const GenericParams& generics) {
    for (const syntax::GenericParam& param : generics.params) {
      if (const auto* type = param.as<syntax::TypeParam>())
        declared_params_.push_back(&type->ident);
    }
  }

  // Only a field type that is itself `T::Value` is recorded as an associated path; inside
  // `Vec<T::Value>` it is not. The test looks through invisible groups, because a type passed in
  // by a macro would otherwise not be seen as a path.
  void scan_field_type(const SyntaxType& type) {
    const SyntaxType& unwrapped = internals::strip_type_groups(type);
    if (const auto* path = tamro::get_if<syntax::TypePath>(&unwrapped.kind)) {
      if (path->path.segments.size() >= 2 &&
          contains(declared_params_, path->path.segments[0].ident)) {
        // Bounded as written, in the invisible group a macro's `$ty` arrived in.
        associated_paths_.push_back(&type);
      }
    }
    // Runs for associated paths as well, to find parameters in their arguments. `T::Value` does
    // not mark `T` as used, since its path has two segments.
    scan_type(type);
  }

  bool is_used(const syntax::Identifier& ident) const { return contains(used_params_, ident); }
  const List<const SyntaxType*>& associated_paths() const { return associated_paths_; }

 private:
  // Each kind of type node is sent to the scan overload for it, so a new kind needs an overload of
  // its own.
  void scan_type(const SyntaxType& type) {
    tamro::visit([this](const auto& node) { scan(node); }, type.kind);
  }

  void scan(const syntax::TypeArray& node) { scan_type(*node.elem); }
  void scan(const syntax::TypeBareFn& node) {
    for (const syntax::BareFnArg& arg : node.inputs) scan_type(*arg.type);
    if (node.output) scan_type(*node.output->type);
  }
  void scan(const syntax::TypeGroup& node) { scan_type(*node.elem); }
  void scan(const syntax::TypeParen& node) { scan_type(*node.elem); }
  void scan(const syntax::TypeSlice& node) { scan_type(*node.elem); }
  void scan(const syntax::TypePtr& node) { scan_type(*node.elem); }
  void scan(const syntax::TypeReference& node) { scan_type(*node.elem); }
  void scan(const syntax::TypeImplTrait& node) { scan_bounds(node.bounds); }
  void scan(const syntax::TypeTraitObject& node) { scan_bounds(node.bounds); }
  // In `<T as Trait>::Value` the parameter stands in the qualified self type, so that is scanned
  // besides the path.
  void scan(const syntax::TypePath& node) {
    if (node.qself) scan_type(*node.qself->type);
    scan_path(node.path);
  }
  void scan(const syntax::TypeTuple& node) {
    for (const SyntaxType& elem : node.elems) scan_type(elem);
  }
  // Tokens inside a macro type are not looked into, so a parameter that occurs only there gets no
  // inferred bound.
  void scan(const syntax::TypeMacro&) {}
  void scan(const syntax::TypeInfer&) {}
  void scan(const syntax::TypeNever&) {}
  void scan(const syntax::TypeVerbatim&) {}

  // Bounds that are not traits, such as lifetimes, name no type and are passed over.
  void scan_bounds(const syntax::Bounds& bounds) {
    for (const syntax::TypeParamBound& bound : bounds) {
      if (const syntax::TraitBound* trait = bound.trait()) scan_path(trait->path);
    }
  }

  void scan_path(const SyntaxPath& path) {
    if (path.segments.empty()) return;
    // PhantomData holds no value of its argument, so `PhantomData<T>` must not put a bound on `T`.
    // The last segment is compared, which covers `std::marker::PhantomData<T>` too, and the return
    // skips the arguments.
    if (path.segments.back().ident == "PhantomData") return;
    // A parameter is always a single segment without leading colons. The last test keeps each name
    // in the list once, however many fields use it.
    if (!path.leading_colon && path.segments.size() == 1 &&
        contains(declared_params_, path.segments[0].ident) &&
        !contains(used_params_, path.segments[0].ident)) {
      used_params_.push_back(&path.segments[0].ident);
    }
    // The arguments of each segment are searched, so `Vec<Option<T>>` reaches `T` in two steps.
    for (const syntax::PathSegment& segment : path.segments) scan_arguments(segment.arguments);
  }

  // Covers `Map<K, V>`, bindings such as `Iterator<Item = T>`, and the parenthesized form `Fn(T)
  // -> U` with its result. Other generic arguments, lifetimes among them, are ignored.
  void scan_arguments(const syntax::PathArguments& arguments) {
    if (const syntax::AngleBracketedArgs* angle = arguments.angle_bracketed()) {
      for (const syntax::GenericArgument& arg : angle->args) {
        if (const auto* type = tamro::get_if<SyntaxType>(&arg.kind)) {
          scan_type(*type);
        } else if (const auto* binding = tamro::get_if<syntax::AssocType>(&arg.kind)) {
          scan_type(*binding->type);
        }
      }
    } else if (const syntax::ParenthesizedArgs* paren = arguments.parenthesized()) {
      for (const SyntaxType& input : paren->inputs) scan_type(input);
      if (paren->output) scan_type(*paren->output->type);
    }
  }

  List<const SyntaxType*> associated_paths_;
  List<const syntax::Identifier*> declared_params_;
  List<const syntax::Identifier*> used_params_;
};

// Keeps the bare name and drops the bounds: `T: Clone` becomes `T`. A const parameter ends in a
// panic.
syntax::GenericArgument type_argument_of(const syntax::GenericParam& param) {
  if (const auto* lifetime = param.as<syntax::LifetimeParam>()) {
    return syntax::GenericArgument(lifetime->lifetime);
  }
  if (const auto* type = param.as<syntax::TypeParam>()) {
    return syntax::GenericArgument(SyntaxType::from_ident(type->ident));
  }
  panic("Tamro does not support const generics yet");
}

}  // namespace

// Rust allows `T = u8` in a type definition but not in an impl header. The equals sign and the
// type are removed together, as one without the other would not parse.
GenericParams strip_param_defaults(const GenericParams& generics) {
  GenericParams out = generics;
  for (syntax::GenericParam& param : out.params) {
    if (auto* type = param.as<syntax::TypeParam>()) {
      type->eq.reset();
      type->default_type.reset();
    }
  }
  return out;
}

// Adds the predicates attached to single fields, chosen by the accessor. A null list means that
// the field has none and adds nothing.
GenericParams append_field_bound_predicates(const Container& container,
                                            const GenericParams& generics,
                                            FieldBoundAccessor accessor) {
  GenericParams out = generics;
  syntax::WhereClause& where = out.make_where_clause();
  for (const Field* field : container.body.every_field()) {
    if (const BoundList* list = (field->attributes.*accessor)()) {
      for (const syntax::BoundPredicate& predicate : *list) where.predicates.push(predicate);
    }
  }
  return out;
}

GenericParams append_variant_bound_predicates(const Container& container,
                                              const GenericParams& generics,
                                              VariantBoundAccessor accessor) {
  GenericParams out = generics;
  const internals::ContainerBody::Enum* body = container.body.as_enum();
  // A struct has no variants, so its generics are returned before a where clause is made.
  if (body == nullptr) return out;
  syntax::WhereClause& where = out.make_where_clause();
  for (const Variant& variant : body->variants) {
    if (const BoundList* list = (variant.attributes.*accessor)()) {
      for (const syntax::BoundPredicate& predicate : *list) where.predicates.push(predicate);
    }
  }
  return out;
}

GenericParams append_where_predicates(const GenericParams& generics, const BoundList& predicates) {
  GenericParams out = generics;
  syntax::WhereClause& where = out.make_where_clause();
  for (const syntax::BoundPredicate& predicate : predicates) where.predicates.push(predicate);
  return out;
}

// Bounds the used type parameters in declaration order, then the associated paths. With fields
// `Vec<T>` and `U::Item` the result is `where T: Bound, U::Item: Bound`, and `U` itself gets no
// bound. The filter decides which fields count; it receives a null variant for a struct and the
// variant's attributes for an enum.
GenericParams bound_used_type_params(const Container& container, const GenericParams& generics,
                                     FieldBoundFilter filter, const SyntaxPath& bound) {
  TypeParamUsageFinder finder(generics);
  if (const internals::ContainerBody::Struct* body = container.body.as_struct()) {
    for (const Field& field : body->fields) {
      if (filter(field.attributes, nullptr)) finder.scan_field_type(*field.type);
    }
  } else if (const internals::ContainerBody::Enum* body = container.body.as_enum()) {
    for (const Variant& variant : body->variants) {
      for (const Field& field : variant.fields) {
        if (filter(field.attributes, &variant.attributes)) finder.scan_field_type(*field.type);
      }
    }
  }
  // The finder still points into `generics` and the field types, so the predicates go into a copy.
  GenericParams out = generics;
  syntax::WhereClause& where = out.make_where_clause();
  for (const syntax::GenericParam& param : generics.params) {
    const auto* type = param.as<syntax::TypeParam>();
    if (type != nullptr && finder.is_used(type->ident)) {
      where.predicates.push(type_bound_predicate(SyntaxType::from_ident(type->ident), bound));
    }
  }
  for (const SyntaxType* path : finder.associated_paths()) {
    where.predicates.push(type_bound_predicate(*path, bound));
  }
  return out;
}

GenericParams bound_type(const GenericParams& generics, SyntaxType type, const SyntaxPath& bound) {
  GenericParams out = generics;
  out.make_where_clause().predicates.push(type_bound_predicate(std::move(type), bound));
  return out;
}

GenericParams bound_container_type(const Container& container, const GenericParams& generics,
                                   const SyntaxPath& bound) {
  return bound_type(generics, container_type_with_params(container), bound);
}

// Gives the container's own name with its parameters as arguments: `Foo<'a, T: Clone>` becomes
// `Foo<'a, T>`. It ignores a remote path and panics on a const parameter through type_argument_of.
SyntaxType container_type_with_params(const Container& container) {
  syntax::AngleBracketedArgs args;
  args.lt = syntax::Punct::make("<");
  args.gt = syntax::Punct::make(">");
  for (const syntax::GenericParam& param : container.generics->params) {
    args.args.push(type_argument_of(param));
  }
  SyntaxPath path = SyntaxPath::from_ident(container.identifier);
  path.segments[0].arguments.set(std::move(args));
  return SyntaxType(syntax::TypePath{{}, std::move(path)});
}

// With `'de` added, `<'a, T: Clone>` becomes `<'de, 'a: 'de, T: Clone + 'de>`. The new lifetime
// goes first because Rust wants lifetimes ahead of type parameters, and the others must outlive
// it.
GenericParams add_lifetime_to_params(const GenericParams& generics, std::string_view lifetime) {
  const syntax::LifetimeName added = syntax::LifetimeName::from_text(lifetime);
  GenericParams out;
  out.lt = generics.lt;
  out.gt = generics.gt;
  out.where_clause = generics.where_clause;
  syntax::LifetimeParam first;
  first.lifetime = added;
  out.params.push(syntax::GenericParam(std::move(first)));
  for (const syntax::GenericParam& param : generics.params) {
    syntax::GenericParam copy = param;
    if (auto* lifetime_param = copy.as<syntax::LifetimeParam>()) {
      // A parameter that already has bounds keeps its colon, and the new bound joins the list.
      if (!lifetime_param->colon) lifetime_param->colon = syntax::Punct::make(":");
      lifetime_param->bounds.push(added);
    } else if (auto* type = copy.as<syntax::TypeParam>()) {
      if (!type->colon) type->colon = syntax::Punct::make(":");
      type->bounds.push(syntax::TypeParamBound(added));
    }
    out.params.push(std::move(copy));
  }
  return out;
}

namespace {

bool has_lifetime_argument(const syntax::AngleBracketedArgs& args) {
  for (const syntax::GenericArgument& arg : args.args) {
    if (tamro::holds_alternative<syntax::LifetimeName>(arg.kind)) return true;
  }
  return false;
}

}  // namespace

// Gives the path for use in expressions and patterns, where `Foo<T>` would read as a comparison
// and has to be `Foo::<T>`. Without a remote path it is the plain container name.
SyntaxPath container_value_path(const Container& container) {
  const SyntaxPath* remote = container.attributes.remote_path();
  if (remote == nullptr) return SyntaxPath::from_ident(container.identifier);
  SyntaxPath out = *remote;
  for (syntax::PathSegment& segment : out.segments) {
    syntax::AngleBracketedArgs* args = segment.arguments.angle_bracketed();
    if (args == nullptr) continue;
    // An enum's path only ever leads to a variant. rustc rejects arguments on the enum of a
    // struct variant's path when the enum has lifetime parameters: written, the lifetimes are
    // "not allowed on variant"; left out, the enum "takes 1 lifetime argument". Every variant
    // path stands where its type is known (a matched value, a declared return type), so it
    // goes without them.
    if (container.body.is_enum() && has_lifetime_argument(*args)) {
      segment.arguments.clear();
      continue;
    }
    if (!args->turbofish) args->turbofish = syntax::Punct::make("::", args->lt.span());
  }
  return out;
}

// The counterpart for type positions: `Foo::<T>` becomes `Foo<T>`. Unlike the value path it keeps
// an enum's arguments, lifetimes included.
SyntaxPath container_type_path(const Container& container) {
  const SyntaxPath* remote = container.attributes.remote_path();
  if (remote == nullptr) return SyntaxPath::from_ident(container.identifier);
  SyntaxPath out = *remote;
  for (syntax::PathSegment& segment : out.segments) {
    if (syntax::AngleBracketedArgs* args = segment.arguments.angle_bracketed()) {
      args->turbofish.reset();
    }
  }
  return out;
}

// For bound texts written by the generator itself, so one that does not parse is an internal error
// and panics instead of being reported to the user.
SyntaxPath parse_bound_path(std::string_view text) {
  Result<SyntaxPath> path = syntax::parse_path(quote(text));
  if (!path) panic("internal error: a generated bound is no path: " + std::string(text));
  return std::move(path).value();
}

}  // namespace tamro::gen
