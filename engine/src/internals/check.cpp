/*
 * Checks the rules that involve several attributes of a container, or an attribute together with
 * the shape it sits on. `validate_container` runs the passes one after another, and each reports
 * its problems to the collector and leaves the following passes to run regardless. The passes
 * share nothing but the container and the collector. Only the transparent pass changes the
 * container: it flags the one field it chose.
 */
#include "internals/check.hpp"

#include <string>
#include <string_view>

#include "base/optional.hpp"
#include "internals/attr_types.hpp"
#include "internals/ctxt.hpp"

namespace tamro::internals {
namespace {

using TaggingKind = EnumTagging::Kind;

// A tuple struct is deserialized positionally: once a field may be missing, every later field
// may be missing too, so each needs a default of its own.
void validate_tuple_defaults(const ErrorCollector& collector, const Container& container) {
  // A default on the container itself ends the check, whatever the fields carry.
  if (!container.attributes.default_kind().is_absent()) return;
  const ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr || body->shape != Shape::Tuple) return;
  Optional<std::size_t> first_defaulted;
  for (std::size_t position = 0; position < body->fields.size(); ++position) {
    const Field& field = body->fields[position];
    // A skipped field neither starts the run of defaults nor needs one, but it still counts in
    // `position`, so the number in the message is the declared index.
    if (field.attributes.skips_deserializing()) continue;
    if (!field.attributes.default_kind().is_absent()) {
      // Only the first default is remembered. With fields 0 plain, 1 defaulted, 2 and 3 plain,
      // both 2 and 3 are reported, and both messages name field 1.
      if (!first_defaulted) first_defaulted = position;
    } else if (first_defaulted) {
      collector.report_spanned(*field.type,
                               "field must have #[tamro(default)] because previous field " +
                                   std::to_string(*first_defaulted) + " has #[tamro(default)]");
    }
  }
}

// The generated code names the remote type with the item's own type arguments.
void reject_generic_remote_path(const ErrorCollector& collector, const Container& container) {
  const syntax::SyntaxPath* remote = container.attributes.remote_path();
  // The `segments.empty()` test also guards the `back()` call below. A container without generic
  // parameters passes here, so its remote path may carry arguments.
  if (remote == nullptr || container.generics->params.empty() || remote->segments.empty()) return;
  // Only the arguments of the last segment count; those on earlier segments are not looked at.
  if (!remote->segments.back().arguments.is_none()) {
    collector.report_spanned(*remote, "remove generic parameters from this path");
  }
}

void validate_getter_use(const ErrorCollector& collector, const Container& container) {
  if (!container.body.any_getter()) return;
  // The enum case comes first, so an enum with a getter is rejected even when it names a remote
  // type. A struct needs the remote path. Either way the report covers the whole item and appears
  // once, however many getters there are.
  if (container.body.is_enum()) {
    collector.report_spanned(*container.source_item,
                             "#[tamro(getter = \"...\")] is not allowed in an enum");
  } else if (container.attributes.remote_path() == nullptr) {
    collector.report_spanned(*container.source_item,
                             "#[tamro(getter = \"...\")] can only be used in structs that have "
                             "#[tamro(remote = \"...\")]");
  }
}

// Rejects by the shape that directly holds the field: the struct's own, or that of the enclosing
// variant. Fields of any other shape pass without a report.
void reject_flatten_in_tuple_shape(const ErrorCollector& collector, const Field& field,
                                   Shape shape) {
  if (!field.attributes.is_flattened()) return;
  if (shape == Shape::Tuple) {
    collector.report_spanned(*field.source_field,
                             "#[tamro(flatten)] cannot be used on tuple structs");
  } else if (shape == Shape::Newtype) {
    collector.report_spanned(*field.source_field,
                             "#[tamro(flatten)] cannot be used on newtype structs");
  }
}

void validate_flatten_placement(const ErrorCollector& collector, const Container& container) {
  if (const ContainerBody::Struct* body = container.body.as_struct()) {
    for (const Field& field : body->fields) {
      reject_flatten_in_tuple_shape(collector, field, body->shape);
    }
  } else if (const ContainerBody::Enum* body = container.body.as_enum()) {
    // Each variant is judged by its own shape, so flattening in a struct variant is accepted even
    // when a sibling is a tuple variant.
    for (const Variant& variant : body->variants) {
      for (const Field& field : variant.fields) {
        reject_flatten_in_tuple_shape(collector, field, variant.shape);
      }
    }
  }
}

// The message for one variant of an enum, by identifier kind, `other` and shape; absent when
// the variant is fine.
Optional<std::string> identifier_variant_problem(const Container& container, const Variant& variant,
                                                 bool is_last) {
  const IdentifierKind kind = container.attributes.identifier_kind();
  const bool other = variant.attributes.is_other_variant();
  const Shape shape = variant.shape;
  // Tests run from the enum as a whole down to the single variant, and the first match wins. An
  // `other` newtype variant of an untagged enum is therefore told about the untagged enum, not
  // about its shape. This branch always returns, so the tests after it see only variants without
  // `other`.
  if (other) {
    if (kind == IdentifierKind::VariantIdentifier) {
      return "#[tamro(other)] may not be used on a variant identifier";
    }
    // The tagging matters only for an ordinary enum; a field identifier goes straight on to the
    // shape and position tests.
    if (kind == IdentifierKind::NotIdentifier &&
        container.attributes.tagging().kind() == TaggingKind::Untagged) {
      return "#[tamro(other)] cannot appear on untagged enum";
    }
    if (shape != Shape::Unit) return "#[tamro(other)] must be on a unit variant";
    if (!is_last) return "#[tamro(other)] must be on the last variant";
    return std::nullopt;
  }
  if (kind == IdentifierKind::NotIdentifier || shape == Shape::Unit) return std::nullopt;
  if (kind == IdentifierKind::FieldIdentifier) {
    if (shape == Shape::Newtype) {
      // A field identifier may hold one newtype variant, in last place. With variants A, B(T), C
      // the message names B; with A, C, B(T) nothing is reported.
      if (is_last) return std::nullopt;
      return "`" + variant.identifier.text().str() + "` must be the last variant";
    }
    return "#[tamro(field_identifier)] may only contain unit variants";
  }
  return "#[tamro(variant_identifier)] may only contain unit variants";
}

void validate_identifier_variants(const ErrorCollector& collector, const Container& container) {
  const ContainerBody::Enum* body = container.body.as_enum();
  if (body == nullptr) return;
  const std::size_t count = body->variants.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Variant& variant = body->variants[i];
    // `i + 1 == count` marks the last variant. At most one problem is reported per variant, but
    // the loop goes on, so several variants can each get their own.
    if (Optional<std::string> problem =
            identifier_variant_problem(container, variant, i + 1 == count)) {
      collector.report_spanned(*variant.source_variant, std::move(*problem));
    }
  }
}

// "variant `V` cannot have both #[tamro(WITH)] and #[tamro(SKIP)]"
std::string variant_with_and_skip(const std::string& variant, std::string_view with,
                                  std::string_view skip) {
  std::string out = "variant `" + variant + "` cannot have both #[tamro(";
  out.append(with).append(")] and #[tamro(").append(skip).append(")]");
  return out;
}

// "variant `V` cannot have both #[tamro(WITH)] and a field F marked with #[tamro(SKIP)]"
std::string variant_with_and_field_skip(const std::string& variant, std::string_view with,
                                        const FieldMember& field, std::string_view skip) {
  std::string out = "variant `" + variant + "` cannot have both #[tamro(";
  out.append(with).append(")] and a field ").append(describe_field_member(field));
  out.append(" marked with #[tamro(").append(skip).append(")]");
  return out;
}

// A with-function handles the whole variant, so it cannot honour the variant's or its fields'
// skip attributes.
void validate_variant_with_skips(const ErrorCollector& collector, const Container& container) {
  const ContainerBody::Enum* body = container.body.as_enum();
  if (body == nullptr) return;
  for (const Variant& variant : body->variants) {
    const VariantAttrs& attrs = variant.attributes;
    const std::string name = variant.identifier.text().str();
    // Every report of this pass is placed on the variant, including those caused by a field; the
    // message text tells which field is meant.
    const syntax::SyntaxVariant& node = *variant.source_variant;
    if (attrs.serialize_with_path() != nullptr) {
      if (attrs.skips_serializing()) {
        collector.report_spanned(node,
                                 variant_with_and_skip(name, "serialize_with", "skip_serializing"));
      }
      // All fields are visited without stopping at the first conflict. A field carrying both skip
      // attributes yields two reports, as the two tests are independent.
      for (const Field& field : variant.fields) {
        if (field.attributes.skips_serializing()) {
          collector.report_spanned(node,
                                   variant_with_and_field_skip(name, "serialize_with", field.member,
                                                               "skip_serializing"));
        }
        if (field.attributes.skip_serializing_if_path() != nullptr) {
          collector.report_spanned(node,
                                   variant_with_and_field_skip(name, "serialize_with", field.member,
                                                               "skip_serializing_if"));
        }
      }
    }
    // The deserializing side is checked apart from the serializing side, so a variant with both
    // functions can collect reports from each. `skip_serializing_if` plays no part here.
    if (attrs.deserialize_with_path() != nullptr) {
      if (attrs.skips_deserializing()) {
        collector.report_spanned(
            node, variant_with_and_skip(name, "deserialize_with", "skip_deserializing"));
      }
      for (const Field& field : variant.fields) {
        if (field.attributes.skips_deserializing()) {
          collector.report_spanned(
              node, variant_with_and_field_skip(name, "deserialize_with", field.member,
                                                "skip_deserializing"));
        }
      }
    }
  }
}

// Tests the two directions separately, because a field skipped in one can still collide in the
// other. Serializing compares the single output name, while deserializing searches the alias set.
// With tag `type`, a field serialized as `type` clashes; if it skips serializing, it clashes only
// when `type` is among its aliases. A skip on the variant counts for all of its fields.
bool internal_tag_clashes(const Variant& variant, std::string_view tag) {
  for (const Field& field : variant.fields) {
    const FieldAttrs& attrs = field.attributes;
    const bool serialized = !attrs.skips_serializing() && !variant.attributes.skips_serializing();
    if (serialized && attrs.naming().name_when_serializing().text == tag) return true;
    const bool deserialized =
        !attrs.skips_deserializing() && !variant.attributes.skips_deserializing();
    if (deserialized && attrs.alias_names().contains(tag)) return true;
  }
  return false;
}

// The tag key and the fields of a struct variant share one map.
void validate_internal_tag_clash(const ErrorCollector& collector, const Container& container) {
  const ContainerBody::Enum* body = container.body.as_enum();
  const EnumTagging& tagging = container.attributes.tagging();
  if (body == nullptr || tagging.kind() != TaggingKind::InternallyTagged) return;
  for (const Variant& variant : body->variants) {
    // Only struct variants are examined, and a variant marked untagged is left out even though the
    // enum itself is internally tagged.
    if (variant.shape != Shape::Struct || variant.attributes.is_untagged()) continue;
    if (internal_tag_clashes(variant, tagging.tag())) {
      collector.report_spanned(
          *container.source_item,
          "variant field name `" + std::string(tagging.tag()) + "` conflicts with internal tag");
      // One report is enough: the message names just the tag and sits on the whole item, so a
      // second clash would repeat it word for word.
      return;
    }
  }
}

void validate_adjacent_tag_names(const ErrorCollector& collector, const Container& container) {
  const EnumTagging& tagging = container.attributes.tagging();
  // The kind is tested first, so the two names are compared only for adjacent tagging. Equality is
  // exact: `t` and `T` do not conflict.
  if (tagging.kind() == TaggingKind::AdjacentlyTagged && tagging.tag() == tagging.content()) {
    collector.report_spanned(*container.source_item,
                             "enum tags `" + std::string(tagging.tag()) +
                                 "` for type and content conflict with each other");
  }
}

// Matches on the last path segment alone, so `PhantomData<T>` and `std::marker::PhantomData<T>`
// both qualify, also inside invisible groups. The name is compared as written, without resolving
// it.
bool is_phantom_data(const syntax::SyntaxType& type) {
  const syntax::TypePath* path = strip_type_groups(type).as<syntax::TypePath>();
  return path != nullptr && !path->path.segments.empty() &&
         path->path.segments.back().ident == "PhantomData";
}

// Decides whether a field can stand for the whole struct. A default rules a field out only when
// deserializing, so the answer can differ between the two derives. For fields `a` and a defaulted
// `b`, deserializing has the single candidate `a`, while serializing has two and is reported as
// ambiguous.
bool is_transparent_candidate(const Field& field, DeriveKind kind) {
  if (is_phantom_data(*field.type)) return false;
  if (kind == DeriveKind::Serialize) return !field.attributes.skips_serializing();
  return !field.attributes.skips_deserializing() && field.attributes.default_kind().is_absent();
}

void choose_transparent_field(const ErrorCollector& collector, Container& container,
                              DeriveKind kind) {
  const ContainerAttrs& attrs = container.attributes;
  if (!attrs.is_transparent()) return;
  const syntax::ParsedItem& item = *container.source_item;
  // The three conversion conflicts do not end the pass: each one present gets its own report, and
  // the field search still follows.
  if (attrs.from_type() != nullptr) {
    collector.report_spanned(item,
                             "#[tamro(transparent)] is not allowed with #[tamro(from = \"...\")]");
  }
  if (attrs.try_from_type() != nullptr) {
    collector.report_spanned(
        item, "#[tamro(transparent)] is not allowed with #[tamro(try_from = \"...\")]");
  }
  if (attrs.into_type() != nullptr) {
    collector.report_spanned(item,
                             "#[tamro(transparent)] is not allowed with #[tamro(into = \"...\")]");
  }
  ContainerBody::Struct* body = container.body.as_struct();
  if (body == nullptr) {
    collector.report_spanned(item, "#[tamro(transparent)] is not allowed on an enum");
    return;
  }
  // Returning here keeps a unit struct from also getting the message about a missing candidate.
  if (body->shape == Shape::Unit) {
    collector.report_spanned(item, "#[tamro(transparent)] is not allowed on a unit struct");
    return;
  }
  Field* chosen = nullptr;
  for (Field& field : body->fields) {
    if (!is_transparent_candidate(field, kind)) continue;
    if (chosen != nullptr) {
      collector.report_spanned(
          item, "#[tamro(transparent)] requires struct to have at most one transparent field");
      // Leaving at the second candidate means no field is flagged, since flagging waits until the
      // loop has seen every field.
      return;
    }
    chosen = &field;
  }
  // `chosen` points into the container's own field list, so the flag lands on the real field and
  // not on a copy. With no candidate, the message depends on the derive, because a default
  // excludes a field only when deserializing.
  if (chosen != nullptr) {
    chosen->attributes.flag_as_transparent();
  } else if (kind == DeriveKind::Serialize) {
    collector.report_spanned(item,
                             "#[tamro(transparent)] requires at least one field that is not "
                             "skipped");
  } else {
    collector.report_spanned(item,
                             "#[tamro(transparent)] requires at least one field that is neither "
                             "skipped nor has a default");
  }
}

void validate_from_conversions(const ErrorCollector& collector, const Container& container) {
  if (container.attributes.from_type() != nullptr &&
      container.attributes.try_from_type() != nullptr) {
    collector.report_spanned(
        *container.source_item,
        "#[tamro(from = \"...\")] and #[tamro(try_from = \"...\")] conflict with each other");
  }
}

}  // namespace

// A named field gives its identifier in backquotes, such as `x`, and a positional one its index,
// such as #0. `variant_with_and_field_skip` puts the result into its messages.
std::string describe_field_member(const FieldMember& member) {
  if (member.is_named()) return "`" + member.identifier().text().str() + "`";
  return "#" + std::to_string(member.index());
}

// The call order is the order in which problems reach the collector. No pass relies on an earlier
// one having succeeded: each tests for the body or attributes it needs and returns when they are
// missing. `kind` affects only the choice of the transparent field, which is also why the
// container is not const.
void validate_container(const ErrorCollector& collector, Container& container, DeriveKind kind) {
  validate_tuple_defaults(collector, container);
  reject_generic_remote_path(collector, container);
  validate_getter_use(collector, container);
  validate_flatten_placement(collector, container);
  validate_identifier_variants(collector, container);
  validate_variant_with_skips(collector, container);
  validate_internal_tag_clash(collector, container);
  validate_adjacent_tag_names(collector, container);
  choose_transparent_field(collector, container, kind);
  validate_from_conversions(collector, container);
}

}  // namespace tamro::internals
