#pragma once

// The container model: the one representation of the derived item that both generators read.
// It owns the attribute records and copies of the identifiers, and refers into the parsed item
// for generics, field types and syntax nodes, so it must not outlive that item (and the item
// must not move while the model lives).

#include <cstddef>
#include <utility>

#include "base/choice.hpp"
#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_field.hpp"
#include "internals/attr_variant.hpp"
#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::internals {

class ErrorCollector;

// Which trait is derived; only the transparency check tells them apart.
enum class DeriveKind { Serialize, Deserialize };

// The shape of a field list as declared: named fields, an unnamed list whose count is not
// exactly one (zero included), exactly one unnamed field, or no list at all.
enum class Shape { Struct, Tuple, Newtype, Unit };

// A named field's identifier, or an unnamed field's position in its own list (call-site span).
class FieldMember {
 public:
  static FieldMember named(syntax::Identifier ident) { return FieldMember(std::move(ident)); }
  static FieldMember positional(std::size_t index) { return FieldMember(index); }

  bool is_named() const { return tamro::holds_alternative<syntax::Identifier>(member_); }
  // Only for a named member.
  const syntax::Identifier& identifier() const { return tamro::get<syntax::Identifier>(member_); }
  // Only for a positional member.
  std::size_t index() const { return tamro::get<std::size_t>(member_); }
  syntax::Span span() const { return is_named() ? identifier().span() : syntax::Span::call_site(); }

 private:
  explicit FieldMember(syntax::Identifier ident) : member_(std::move(ident)) {}
  explicit FieldMember(std::size_t index) : member_(index) {}

  Choice<syntax::Identifier, std::size_t> member_;
};

struct Field {
  FieldAttrs attributes;
  FieldMember member;
  const syntax::SyntaxType* type;           // never null; points into the parsed item
  const syntax::SyntaxField* source_field;  // never null; field-level errors are reported on it
};

struct Variant {
  VariantAttrs attributes;
  List<Field> fields;
  syntax::Identifier identifier;
  const syntax::SyntaxVariant* source_variant;  // never null; variant-level errors go here
  Shape shape;
};

class ContainerBody {
 public:
  struct Enum {
    List<Variant> variants;
  };
  struct Struct {
    Shape shape;
    List<Field> fields;
  };

  explicit ContainerBody(Enum body) : body_(std::move(body)) {}
  explicit ContainerBody(Struct body) : body_(std::move(body)) {}

  bool is_enum() const { return tamro::holds_alternative<Enum>(body_); }
  bool is_struct() const { return tamro::holds_alternative<Struct>(body_); }
  // Null when the body is the other kind.
  const Enum* as_enum() const { return tamro::get_if<Enum>(&body_); }
  Enum* as_enum() { return tamro::get_if<Enum>(&body_); }
  const Struct* as_struct() const { return tamro::get_if<Struct>(&body_); }
  Struct* as_struct() { return tamro::get_if<Struct>(&body_); }

  // The struct's fields in order, or the fields of every variant, variant by variant.
  List<const Field*> every_field() const;
  // True when some field has a getter.
  bool any_getter() const;

 private:
  Choice<Enum, Struct> body_;
};

struct Container {
  ContainerAttrs attributes;
  ContainerBody body;
  syntax::Identifier identifier;
  const syntax::GenericParams* generics;  // never null; the item's generics, self type rewritten
  const syntax::ParsedItem* source_item;  // never null; container-level errors are reported on it
};

// Builds and checks the model of `item`, reporting every problem to the collector. The model is
// returned even when problems were reported; only a union gives none. `item` must already have
// been rewritten by `substitute_self_type` and must outlive the model.
Optional<Container> build_container_model(const ErrorCollector& collector,
                                          const syntax::ParsedItem& item, DeriveKind kind,
                                          const syntax::Identifier& private_ident);

// The shape a variant is written as: a newtype variant whose only field is skipped on that side
// counts as unit.
Shape shape_for_serialize(const Variant& variant);
Shape shape_for_deserialize(const Variant& variant);

}  // namespace tamro::internals
