#include <cstddef>
#include <string>
#include <utility>

#include "base/list.hpp"
#include "de/enum_.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"

namespace tamro::de {
namespace {

using internals::Shape;

// The tag and content keys, and what the generated visitor reads and fails with.
struct AdjacentKeys {
  // Both keys are views of the caller's strings, read only while the templates are being filled.
  std::string_view tag;
  std::string_view content;
  bool deny_unknown;
};

// The next key that is the tag or the content, as a `PRIVATE::Option<TagOrContentField>`.
// Under `deny_unknown_fields` every key goes to the strict key visitor; otherwise the values of
// other keys are skipped until one of the two, or the end of the map.
TokenSequence next_relevant_key(const AdjacentKeys& keys) {
  // The strict visitor yields a `TagOrContentField` itself, so the call already has the type that
  // the callers match on and needs no translating loop.
  if (keys.deny_unknown) {
    return gen::quote(R"rs(
        _tamro::de::MapAccess::next_key_seed(
            &mut __map,
            PRIVATE::de::TagOrContentFieldVisitor { tag: #tag, content: #content, })?
    )rs",
                      {{"tag", keys.tag}, {"content", keys.content}});
  }
  // The value of the block is `__rk`. With the keys "t" and "c", the map {"x": 1, "t": "A"} first
  // yields `Other`, so the 1 is read as `IgnoredAny`, and then leaves the loop with `Some(Tag)`.
  // The ignored value has to be consumed before the next key is asked for, as `MapAccess` hands
  // out keys and values in turn. If the map runs out first, `__rk` is still `None`.
  return gen::quote(R"rs(
      {
          let mut __rk: PRIVATE::Option<PRIVATE::de::TagOrContentField> = PRIVATE::None;
          while let PRIVATE::Some(__k) = _tamro::de::MapAccess::next_key_seed(
              &mut __map,
              PRIVATE::de::TagContentOtherFieldVisitor { tag: #tag, content: #content, })?
          {
              match __k {
                  PRIVATE::de::TagContentOtherField::Other => {
                      let _ = _tamro::de::MapAccess::next_value::<_tamro::de::IgnoredAny>(&mut __map)?;
                      continue;
                  },
                  PRIVATE::de::TagContentOtherField::Tag => {
                      __rk = PRIVATE::Some(PRIVATE::de::TagOrContentField::Tag);
                      break;
                  }
                  PRIVATE::de::TagContentOtherField::Content => {
                      __rk = PRIVATE::Some(PRIVATE::de::TagOrContentField::Content);
                      break;
                  }
              }
          }
          __rk
      }
  )rs",
                    {{"tag", keys.tag}, {"content", keys.content}});
}

// A whole `Err` value rather than a `return`, so that it can end a match arm. `__A` is the map
// access type of the generated `visit_map`, so the fragment fits only there.
TokenSequence missing_key(std::string_view key) {
  return gen::quote("PRIVATE::Err(<__A::Error as _tamro::de::Error>::missing_field(#key))",
                    {{"key", key}});
}

TokenSequence duplicate_key(std::string_view key) {
  return gen::quote("PRIVATE::Err(<__A::Error as _tamro::de::Error>::duplicate_field(#key))",
                    {{"key", key}});
}

// After the variant was read: no second tag or content key may follow.
TokenSequence finish(const AdjacentKeys& keys) {
  // Expects the finished value in `__ret`. Asking for one more key also runs the map to its end:
  // without `deny_unknown_fields` trailing foreign entries are skipped, while {"t": "A", "c": 1,
  // "t": "B"} fails with a duplicate "t" instead of dropping the second tag.
  return gen::quote(R"rs(
      match #next_relevant_key {
          PRIVATE::Some(PRIVATE::de::TagOrContentField::Tag) => {
              #duplicate_tag
          }
          PRIVATE::Some(PRIVATE::de::TagOrContentField::Content) => {
              #duplicate_content
          }
          PRIVATE::None => PRIVATE::Ok(__ret),
      }
  )rs",
                    {{"next_relevant_key", next_relevant_key(keys)},
                     {"duplicate_tag", duplicate_key(keys.tag)},
                     {"duplicate_content", duplicate_key(keys.content)}});
}

// The value of a map that ends after the tag: a variant read as a unit needs no content (a
// skipped newtype field is filled as the seed fills it), a newtype variant's field reads the
// absent content as its type does (`None` for an `Option`). A field read by its own function
// may have a type that does not deserialize, so it has no such reading and fails like a tuple or
// struct variant, as a missing struct field with a function does.
TokenSequence missing_content(const DeTarget& target, VariantList variants,
                              const ContainerAttrs& attrs, const AdjacentKeys& keys) {
  List<TokenSequence> arms;
  // Set when a kept variant gets no arm of its own. The generated match then needs a catch-all;
  // without such a variant a catch-all would be unreachable.
  bool some_variant_fails = false;
  // `i` counts skipped variants too: with A, a skipped B and C, the arm for C is named by index 2.
  // The names have to agree with the members of the generated `__Field`.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const Variant& variant = variants[i];
    if (variant.attributes.skips_deserializing()) continue;
    const syntax::Identifier ident = gen::numbered_field_ident(i);
    // Tested before the declared shape, because a newtype variant whose field is skipped reads as
    // a unit and must not reach the branch that deserializes the field's type.
    if (internals::shape_for_deserialize(variant) == Shape::Unit) {
      arms.push_back(
          gen::quote("__Field::#member => PRIVATE::Ok(#value),",
                     {{"member", ident}, {"value", unit_variant_value(target, variant, attrs)}}));
    } else if (variant.shape == Shape::Newtype &&
               variant.attributes.deserialize_with_path() == nullptr &&
               variant.fields.front().attributes.deserialize_with_path() == nullptr) {
      // The field's type is only inferred here: the whole call stands at the variant, so that a
      // field type that does not deserialize is reported there.
      arms.push_back(
          target.quote("__Field::#member => #@variant_span(PRIVATE::de::missing_field(#content))"
                       ".map(#value_path::#variant),",
                       {{"member", ident},
                        {"variant_span", gen::span_of(*variant.source_variant)},
                        {"content", keys.content},
                        {"variant", variant.identifier}}));
    } else {
      some_variant_fails = true;
    }
  }
  // No arm means that an absent content fails for whatever tag was read, so the error stands alone
  // and no match on `__field` is needed.
  if (arms.empty()) return missing_key(keys.content);
  TokenSequence fallthrough;
  if (some_variant_fails) {
    fallthrough = gen::quote("_ => #missing", {{"missing", missing_key(keys.content)}});
  }
  return gen::quote("match __field { #(#arms)* #fallthrough }",
                    {{"arms", std::move(arms)}, {"fallthrough", std::move(fallthrough)}});
}

// Builds the expression that `visit_map` returns. For {"t": "A", "c": 1} the content is read
// straight from the map through the seed; for {"c": 1, "t": "A"} the 1 is first stored by
// `ContentVisitor` and then read through a `ContentDeserializer`. When `has_seed_arms` is false,
// the second order ends in a match without arms, which Rust accepts only on a type without values
// and which fits any result type.
TokenSequence visit_map_body(const DeTarget& target, VariantList variants,
                             const ContainerAttrs& attrs, const AdjacentKeys& keys,
                             bool has_seed_arms) {
  // Spliced in wherever the tag's value is read, whichever key came first, so both orders accept
  // the same names. It needs `__Field` and `VARIANTS` in scope, and its `?` leaves `visit_map` on
  // an unknown variant.
  const TokenSequence tag_value = gen::quote(R"rs(
      _tamro::de::MapAccess::next_value_seed(
          &mut __map,
          PRIVATE::de::AdjacentlyTaggedEnumVariantSeed::<__Field> {
              enum_name: #type_name,
              variants: VARIANTS,
              fields_enum: PRIVATE::PhantomData
          })?
  )rs",
                                             {{"type_name", target.display_name()}});
  // Without a kept variant the tag value has no value at all.
  TokenSequence content_then_tag =
      has_seed_arms ? gen::quote(R"rs(
          let __seed = __Seed {
              variant: #tag_value,
              marker: PRIVATE::PhantomData,
              lifetime: PRIVATE::PhantomData,
          };
          let __deserializer = PRIVATE::de::ContentDeserializer::<__A::Error>::new(__content);
          let __ret = _tamro::de::DeserializeSeed::deserialize(__seed, __deserializer)?;
          #finish
      )rs",
                                 {{"tag_value", tag_value}, {"finish", finish(keys)}})
                    : gen::quote("match #tag_value {}", {{"tag_value", tag_value}});
  // The first relevant key picks the outer arm and the second the inner one. A repeated key fails
  // as soon as it is seen, before its value is read. A map with only the content, {"c": 1}, still
  // buffers the 1 and then reports the tag as missing; one with only the tag goes to
  // `missing_content`, which matches on the `__field` bound just above it.
  return gen::quote(R"rs(
      match #next_relevant_key {
          PRIVATE::Some(PRIVATE::de::TagOrContentField::Tag) => {
              let __field = #tag_value;
              match #next_relevant_key {
                  PRIVATE::Some(PRIVATE::de::TagOrContentField::Tag) => {
                      #duplicate_tag
                  }
                  PRIVATE::Some(PRIVATE::de::TagOrContentField::Content) => {
                      let __ret = _tamro::de::MapAccess::next_value_seed(
                          &mut __map,
                          __Seed {
                              variant: __field,
                              marker: PRIVATE::PhantomData,
                              lifetime: PRIVATE::PhantomData,
                          })?;
                      #finish
                  }
                  PRIVATE::None => #missing_content
              }
          }
          PRIVATE::Some(PRIVATE::de::TagOrContentField::Content) => {
              let __content = _tamro::de::MapAccess::next_value_seed(
                  &mut __map, PRIVATE::de::ContentVisitor::new())?;
              match #next_relevant_key {
                  PRIVATE::Some(PRIVATE::de::TagOrContentField::Tag) => {
                      #content_then_tag
                  }
                  PRIVATE::Some(PRIVATE::de::TagOrContentField::Content) => {
                      #duplicate_content
                  }
                  PRIVATE::None => {
                      #missing_tag
                  }
              }
          }
          PRIVATE::None => {
              #missing_tag
          }
      }
  )rs",
                    {{"next_relevant_key", next_relevant_key(keys)},
                     {"tag_value", tag_value},
                     {"duplicate_tag", duplicate_key(keys.tag)},
                     {"duplicate_content", duplicate_key(keys.content)},
                     {"finish", finish(keys)},
                     {"missing_content", missing_content(target, variants, attrs, keys)},
                     {"content_then_tag", std::move(content_then_tag)},
                     {"missing_tag", missing_key(keys.tag)}});
}

}  // namespace

CodeFragment de_adjacently_tagged_body(const DeTarget& target, VariantList variants,
                                       const ContainerAttrs& attrs, std::string_view tag,
                                       std::string_view content) {
  const AdjacentKeys keys{tag, content, attrs.denies_unknown_fields()};
  VariantIdentifierParts identifier = de_variant_identifier(variants);
  // One arm for each kept variant, matched against `self.variant` in the seed. With the tag
  // already known, the arm has to read only the variant's own value, hence the generator shared
  // with untagged enums.
  List<TokenSequence> seed_arms =
      kept_variant_arms(target, variants, attrs, "__Field::#member", untagged_variant_attempt);
  const std::string expecting = enum_expecting(target, attrs, "adjacently tagged enum");
  // Has to come before `seed_arms` is moved into the `__Seed` template below, as it asks whether
  // there are any arms.
  TokenSequence visit_map = visit_map_body(target, variants, attrs, keys, !seed_arms.empty());

  // The order of the pieces matters at the end only: the items come first and the
  // `deserialize_struct` call last, since it is the tail expression whose value the block returns.
  TokenSequence out = std::move(identifier.identifier_enum_code).as_statements();
  out.append(std::move(identifier.names_const));
  // The seed is declared with the impl's generics, `'de` included unless the mode is static. Rust
  // rejects a type parameter or lifetime that no field uses, so `marker` uses those of the enum
  // and `lifetime` uses `'de`.
  out.append(target.quote(R"rs(
      #[doc(hidden)]
      struct __Seed #impl_generics #where_clause {
          variant: __Field,
          marker: PRIVATE::PhantomData<#type>,
          lifetime: PRIVATE::PhantomData<&#de ()>,
      }

      #[automatically_derived]
      impl #impl_generics _tamro::de::DeserializeSeed<#de> for __Seed #type_generics_de #where_clause {
          type Value = #type;

          fn deserialize<__D>(self, __deserializer: __D) -> PRIVATE::Result<Self::Value, __D::Error>
          where
              __D: _tamro::Deserializer<#de>,
          {
              match self.variant {
                  #(#seed_arms)*
              }
          }
      }
  )rs",
                          {{"seed_arms", std::move(seed_arms)}}));
  // `visit_seq` goes by position: ["A", 1] gives the tag and then the content. An empty sequence
  // fails with length 0 and ["A"] with length 1, even for a unit variant, whereas a map may leave
  // out the content of a unit. Here the tag is read through the `Deserialize` of `__Field`, a type
  // inferred from the seed's `variant`, not through the seed that the map path uses.
  out.append(visitor_frame(target, expecting,
                           target.quote(R"rs(
      fn visit_map<__A>(self, mut __map: __A) -> PRIVATE::Result<Self::Value, __A::Error>
      where
          __A: _tamro::de::MapAccess<#de>,
      {
          #visit_map
      }

      fn visit_seq<__A>(self, mut __seq: __A) -> PRIVATE::Result<Self::Value, __A::Error>
      where
          __A: _tamro::de::SeqAccess<#de>,
      {
          match _tamro::de::SeqAccess::next_element(&mut __seq) {
              PRIVATE::Ok(PRIVATE::Some(__variant)) => {
                  match _tamro::de::SeqAccess::next_element_seed(
                      &mut __seq,
                      __Seed {
                          variant: __variant,
                          marker: PRIVATE::PhantomData,
                          lifetime: PRIVATE::PhantomData,
                      },
                  ) {
                      PRIVATE::Ok(PRIVATE::Some(__ret)) => PRIVATE::Ok(__ret),
                      PRIVATE::Ok(PRIVATE::None) => {
                          PRIVATE::Err(_tamro::de::Error::invalid_length(1, &self))
                      }
                      PRIVATE::Err(__err) => PRIVATE::Err(__err),
                  }
              }
              PRIVATE::Ok(PRIVATE::None) => {
                  PRIVATE::Err(_tamro::de::Error::invalid_length(0, &self))
              }
              PRIVATE::Err(__err) => PRIVATE::Err(__err),
          }
      }
  )rs",
                                        {{"visit_map", std::move(visit_map)}})));
  // `FIELDS` names the tag before the content, the same order in which `visit_seq` takes its
  // elements, so a format that writes structs as plain sequences lines up with it. `#visitor`
  // comes from the target's frame and builds the `__Visitor` declared above.
  out.append(target.quote(R"rs(
      #[doc(hidden)]
      const FIELDS: &'static [&'static str] = &[#tag, #content];
      _tamro::Deserializer::deserialize_struct(__deserializer, #name, FIELDS, #visitor,)
  )rs",
                          {{"tag", tag},
                           {"content", content},
                           {"name", gen::name_literal(attrs.naming().name_when_deserializing())}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
