#pragma once

// What the enum generators share: the variant identifier of the tagged representations, the
// generators of each tagging mode, and the untagged attempts that the internally and adjacently
// tagged generators reuse for one variant.
//
// Variant lists are spans of the enum's variants that start at its first variant, so that a
// variant's index in the span is its position in the enum: `__field{i}` names the same variant
// in every part of the generated code.

#include <span>
#include <string>
#include <string_view>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "de/de_target.hpp"

namespace tamro::de {

using VariantList = std::span<const Variant>;

// The `VARIANTS` constant of the kept variants' names and the `__Field` identifier enum.
struct VariantIdentifierParts {
  TokenSequence names_const;
  CodeFragment identifier_enum_code;
};
VariantIdentifierParts de_variant_identifier(VariantList variants);

// The container's `expecting` text, or `what` and the type's name: "enum E".
std::string enum_expecting(const DeTarget& target, const ContainerAttrs& attrs,
                           std::string_view what);

// What one kept variant reads: a variant case of a tagged body, or an untagged attempt.
using VariantCase = CodeFragment (*)(const DeTarget& target, const Variant& variant,
                                     const ContainerAttrs& attrs);

// `PATTERN => CASE` for every kept variant in order: PATTERN is the template `pattern` with
// `#member` the variant's `__Field` member, CASE what `case_of` reads, placed as a match arm.
List<TokenSequence> kept_variant_arms(const DeTarget& target, VariantList variants,
                                      const ContainerAttrs& attrs, std::string_view pattern,
                                      VariantCase case_of);

CodeFragment de_enum_body_by_tagging(const DeTarget& target, VariantList variants,
                                     const ContainerAttrs& attrs);

CodeFragment de_externally_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs);
CodeFragment de_internally_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs, std::string_view tag);
CodeFragment de_adjacently_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs, std::string_view tag,
                                       std::string_view content);

// The variants tried one after another against the input buffered as content; `first_attempt`
// (the tagged variants of a mixed enum) runs before them, against the same buffer.
CodeFragment de_untagged_body(const DeTarget& target, VariantList variants,
                              const ContainerAttrs& attrs, Optional<TokenSequence> first_attempt);

// One variant read from the local `__deserializer`, whose value is a `Result` of the container.
CodeFragment untagged_variant_attempt(const DeTarget& target, const Variant& variant,
                                      const ContainerAttrs& attrs);
// A variant read from `__deserializer` by its `deserialize_with` function.
CodeFragment variant_deserialize_with_attempt(const DeTarget& target, const Variant& variant,
                                              const syntax::ExpressionPath& path);
// The one field of a newtype variant read from `__deserializer` and wrapped in the variant.
CodeFragment untagged_newtype_attempt(const syntax::Identifier& variant_ident,
                                      const DeTarget& target, const Field& field);

// `VALUE_PATH::VARIANT` of a variant read as a unit, followed by `(ABSENT)` for the skipped
// field of a newtype variant, filled as the input did not hold it.
TokenSequence unit_variant_value(const DeTarget& target, const Variant& variant,
                                 const ContainerAttrs& attrs);

}  // namespace tamro::de
