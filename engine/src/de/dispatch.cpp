#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "internals/attr_types.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

using internals::Shape;

bool is_transparent_field(const Field& field) { return field.attributes.is_transparent(); }

// Looks at the last path segment alone, so `PhantomData<T>` and `std::marker::PhantomData<T>` both
// match, while an alias under another name does not. A type that is no path, such as a tuple,
// gives false.
bool is_phantom_data_type(const syntax::SyntaxType& type) {
  const auto* path = internals::strip_type_groups(type).as<syntax::TypePath>();
  return path != nullptr && !path->path.segments.empty() &&
         path->path.segments.back().ident == "PhantomData";
}

// The fields are compared by address, so `transparent_field` must refer to an element of the same
// list as `field`; a copy would match nothing and leave the value that was read unused.
TokenSequence transparent_member_init(const Field& field, const Field& transparent_field) {
  const syntax::TokenTree member = gen::call_site_member_token(field.member);
  if (&field == &transparent_field) {
    return gen::quote("#member: __transparent", {{"member", member}});
  }
  const internals::FieldDefault& default_kind = field.attributes.default_kind();
  if (default_kind.is_type_default()) {
    return gen::quote("#member: PRIVATE::Default::default()", {{"member", member}});
  }
  if (const syntax::ExpressionPath* path = default_kind.path()) {
    return gen::quote("#member: #call", {{"member", member}, {"call", default_path_call(*path)}});
  }
  // A skipped field under a container default: the container value is not built here, so a
  // field other than a marker takes its type's default.
  if (is_phantom_data_type(*field.type)) {
    return gen::quote("#member: PRIVATE::PhantomData", {{"member", member}});
  }
  return gen::quote("#member: PRIVATE::Default::default()", {{"member", member}});
}

// For `struct W { inner: T, mark: PhantomData<U> }` with `inner` transparent and no default on
// `mark`, the closure builds `W { inner: __transparent, mark: PRIVATE::PhantomData }`. The first
// field marked transparent is the one read.
CodeFragment de_transparent_body(const Container& container, const DeTarget& target) {
  const internals::ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr) unreachable();
  const Field* transparent = nullptr;
  for (const Field& field : body->fields) {
    if (is_transparent_field(field)) {
      transparent = &field;
      break;
    }
  }
  if (transparent == nullptr) unreachable("no transparent field");

  // A `deserialize_with` function can be called directly, without a wrapper type, since it
  // receives the whole deserializer. The trait call carries the field's span, so a compile error
  // about a missing `Deserialize` points at the field.
  TokenSequence path;
  if (const syntax::ExpressionPath* with = transparent->attributes.deserialize_with_path()) {
    path = syntax::to_tokens(*with);
  } else {
    path = gen::quote("#@field_span(_tamro::Deserialize::deserialize)",
                      {{"field_span", gen::span_of(*transparent->source_field)}});
  }
  List<TokenSequence> inits;
  inits.reserve(body->fields.size());
  for (const Field& field : body->fields)
    inits.push_back(transparent_member_init(field, *transparent));
  // With getters the foreign type's fields may be private: the value is built as the local
  // mirror and converted, as the other bodies do.
  TokenSequence value =
      into_container_type(target, gen::quote("#constructor { #(#inits),* }",
                                             {{"constructor", body_constructor(target, nullptr)},
                                              {"inits", std::move(inits)}}));
  return CodeFragment::statement_block(
      gen::quote("PRIVATE::Result::map(#path(__deserializer), |__transparent| #value)",
                 {{"path", std::move(path)}, {"value", std::move(value)}}));
}

CodeFragment de_from_body(const syntax::SyntaxType& from_type) {
  return CodeFragment::statement_block(gen::quote(R"rs(
      PRIVATE::Result::map(
          <#from as _tamro::Deserialize>::deserialize(__deserializer),
          PRIVATE::From::from)
  )rs",
                                                  {{"from", from_type}}));
}

// Uses `and_then` where `from` uses `map`, because the conversion can fail too. `Error::custom`
// turns its error into the deserializer's own type, so both failures leave as one.
CodeFragment de_try_from_body(const syntax::SyntaxType& try_from_type) {
  return CodeFragment::statement_block(gen::quote(R"rs(
      PRIVATE::Result::and_then(
          <#try_from as _tamro::Deserialize>::deserialize(__deserializer),
          |v| PRIVATE::TryFrom::try_from(v).map_err(_tamro::de::Error::custom))
  )rs",
                                                  {{"try_from", try_from_type}}));
}

}  // namespace

CodeFragment de_container_body(const Container& container, const DeTarget& target) {
  const ContainerAttrs& attrs = container.attributes;
  if (attrs.is_transparent()) return de_transparent_body(container, target);
  if (const syntax::SyntaxType* from = attrs.from_type()) return de_from_body(*from);
  if (const syntax::SyntaxType* try_from = attrs.try_from_type())
    return de_try_from_body(*try_from);
  // Must come before the plain enum test: a declared identifier is an enum as well and would
  // otherwise be read as a tagged or untagged one.
  if (attrs.identifier_kind() != internals::IdentifierKind::NotIdentifier) {
    const internals::ContainerBody::Enum* body = container.body.as_enum();
    if (body == nullptr) unreachable("checked in tamro_derive_internals");
    return de_declared_identifier_body(target, body->variants, attrs);
  }
  if (const internals::ContainerBody::Enum* body = container.body.as_enum()) {
    return de_enum_body(target, body->variants, attrs);
  }
  const internals::ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr) unreachable();
  // A newtype shares the tuple generator, which gets the same top-level site for both shapes.
  switch (body->shape) {
    case Shape::Struct: return de_struct_body(target, body->fields, attrs, StructSite::top_level());
    case Shape::Tuple:
    case Shape::Newtype: return de_tuple_body(target, body->fields, attrs, TupleSite::top_level());
    case Shape::Unit: return de_unit_struct_body(target, container);
  }
  unreachable();
}

}  // namespace tamro::de
