#include <cstddef>
#include <utility>

#include "base/list.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

// The three predicates split the fields without overlap into skipped, flattened and keyed;
// skipping wins when a field is both skipped and flattened.
bool is_skipped_field(const Field& field) { return field.attributes.skips_deserializing(); }
bool flatten_field_filter(const Field& field) {
  return field.attributes.is_flattened() && !is_skipped_field(field);
}
bool is_keyed_field(const Field& field) {
  return !is_skipped_field(field) && !field.attributes.is_flattened();
}

// None means that the key has not been seen yet, which both the duplicate check and
// slot_extract_stmt rely on.
TokenSequence slot_decl_stmt(const Field& field, const syntax::Identifier& binding) {
  return gen::quote("let mut #binding: PRIVATE::Option<#ty> = PRIVATE::None;",
                    {{"binding", binding}, {"ty", *field.type}});
}

// The numbered binding is also the `__Field` member in the pattern, so that enum must be built
// with the same numbering.
TokenSequence map_key_arm(const DeTarget& target, const Field& field,
                          const syntax::Identifier& binding) {
  TokenSequence value;
  if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    DeserializeWithWrapper wrapper =
        make_field_deserialize_with_wrapper(target, *field.type, *path);
    // next_value is told a type and not a function, so the value is read as the declared wrapper
    // type and then taken out of its `value` member.
    value = gen::quote(R"rs(
        {
            #declaration
            match _tamro::de::MapAccess::next_value::<#wrapper_type>(&mut __map) {
                PRIVATE::Ok(__wrapper) => __wrapper.value,
                PRIVATE::Err(__err) => {
                    return PRIVATE::Err(__err);
                }
            }
        }
    )rs",
                       {{"declaration", std::move(wrapper.declaration)},
                        {"wrapper_type", std::move(wrapper.wrapper_type)}});
  } else {
    value = gen::quote(
        "#@field_span(_tamro::de::MapAccess::next_value::<)#ty #@field_span(>)(&mut __map)?",
        {{"field_span", gen::span_of(*field.source_field)}, {"ty", *field.type}});
  }
  // The check comes before the value is read, so a repeated key is reported even if its second
  // value is malformed. An alias leads to the same member, so two spellings of one field count as
  // a duplicate, and the error gives the main name.
  return gen::quote(
      R"rs(
      __Field::#binding => {
          if PRIVATE::Option::is_some(&#binding) {
              return PRIVATE::Err(<__A::Error as _tamro::de::Error>::duplicate_field(#name));
          }
          #binding = PRIVATE::Some(#value);
      }
  )rs",
      {{"binding", binding},
       {"name", gen::name_literal(field.attributes.naming().name_when_deserializing())},
       {"value", std::move(value)}});
}

TokenSequence catch_all_arm(const ContainerAttrs& attrs, bool has_flatten) {
  if (has_flatten) {
    // Capturing comes before the test for denied fields, because an unclaimed key may belong to a
    // flattened field. Entries are stored as Some so that one can be emptied in place, and the
    // check near the end of the body looks for those still filled.
    return gen::quote(R"rs(
        __Field::__other(__name) => {
            __collect.push(PRIVATE::Some((
                __name,
                _tamro::de::MapAccess::next_value_seed(&mut __map, PRIVATE::de::ContentVisitor::new())?
            )));
        }
    )rs");
  }
  // Without a catch-all the match must be exhaustive, so `__Field` may then have no member for
  // unknown keys, and such a key has to fail while it is being read.
  if (attrs.denies_unknown_fields()) return TokenSequence();
  // The value is read and dropped because keys and values alternate: the next key can only be
  // asked for once this value is consumed.
  return gen::quote(R"rs(
      _ => {
          let _ = _tamro::de::MapAccess::next_value::<_tamro::de::IgnoredAny>(&mut __map)?;
      }
  )rs");
}

TokenSequence slot_extract_stmt(const Field& field, const syntax::Identifier& binding,
                                const ContainerAttrs& attrs) {
  // The new binding shadows the slot under the same name, and `#absent` is evaluated only if the
  // key did not appear.
  return gen::quote(
      R"rs(
      let #binding = match #binding {
          PRIVATE::Some(#binding) => #binding,
          PRIVATE::None => #absent
      };
  )rs",
      {{"binding", binding}, {"absent", absent_field_expr(field, attrs).as_match_arm()}});
}

// Each flattened field gets its own deserializer over a mutable borrow of the same `__collect`, so
// the fields work on it one after another in declaration order.
TokenSequence flatten_field_stmt(const Field& field, const syntax::Identifier& binding) {
  const syntax::TokenSequence flat_map =
      gen::quote("PRIVATE::de::FlatMapDeserializer(&mut __collect, PRIVATE::PhantomData)");
  TokenSequence value;
  if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    // The call's parentheses and `?` at the path, as for every deserialize-with call, so that a
    // function of the wrong type is reported there.
    value =
        gen::quote("#path #@path_span((#flat_map)?)",
                   {{"path", *path}, {"path_span", gen::span_of(*path)}, {"flat_map", flat_map}});
  } else {
    value = gen::quote("#@field_span(_tamro::de::Deserialize::deserialize)(#flat_map)?",
                       {{"field_span", gen::span_of(*field.source_field)}, {"flat_map", flat_map}});
  }
  // The written type tells the deserialize call what to produce, as the call itself names none.
  return gen::quote("let #binding: #ty = #value;",
                    {{"binding", binding}, {"ty", *field.type}, {"value", std::move(value)}});
}

TokenSequence result_member_init(const Field& field, const syntax::Identifier& binding,
                                 const ContainerAttrs& attrs) {
  const syntax::TokenTree member = gen::call_site_member_token(field.member);
  // No binding exists for a skipped field, so its value is made directly inside the constructor.
  if (is_skipped_field(field)) {
    return gen::quote(
        "#member: #absent",
        {{"member", member}, {"absent", absent_field_expr(field, attrs).as_expression()}});
  }
  return gen::quote("#member: #binding", {{"member", member}, {"binding", binding}});
}

}  // namespace

// `has_flatten` must be true if `fields` holds a flattened field that is not skipped, because the
// code for such a field reads `__collect`, which is declared only under that flag.
CodeFragment de_map_visit_body(const TokenSequence& constructor, const DeTarget& target,
                               const List<Field>& fields, const ContainerAttrs& attrs,
                               bool has_flatten) {
  TokenSequence out;
  TokenSequence arms;
  TokenSequence extracts;
  TokenSequence flattened;
  List<TokenSequence> inits;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    // The number is the position in the full list. If the second of three fields is skipped, the
    // slots are those for 0 and 2.
    const syntax::Identifier binding = gen::numbered_field_ident(i);
    if (is_keyed_field(field)) {
      out.append(slot_decl_stmt(field, binding));
      arms.append(map_key_arm(target, field, binding));
      extracts.append(slot_extract_stmt(field, binding, attrs));
    } else if (flatten_field_filter(field)) {
      flattened.append(flatten_field_stmt(field, binding));
    }
    inits.push_back(result_member_init(field, binding, attrs));
  }
  if (has_flatten) {
    out.append(gen::quote(R"rs(
        let mut __collect = PRIVATE::Vec::<PRIVATE::Option<(PRIVATE::de::Content, PRIVATE::de::Content)>>::new();
    )rs"));
  }
  // With no keyed field and no unknown key allowed, `__Field` has no member to match on.
  bool all_skipped = true;
  // A flattened field counts as not skipped, so its keys are still collected by the loop. With no
  // fields at all the flag stays true.
  for (const Field& field : fields) {
    if (!is_skipped_field(field)) all_skipped = false;
  }
  if (attrs.denies_unknown_fields() && all_skipped) {
    // The key is requested even though none can be valid: the end of the map gives None, and any
    // key makes `__Field` fail. The closure only satisfies the types, since an empty enum has no
    // value to match.
    out.append(gen::quote(R"rs(
        PRIVATE::Option::map(
            _tamro::de::MapAccess::next_key::<__Field>(&mut __map)?,
            |__impossible| match __impossible {});
    )rs"));
  } else {
    arms.append(catch_all_arm(attrs, has_flatten));
    out.append(gen::quote(R"rs(
        while let PRIVATE::Some(__key) = _tamro::de::MapAccess::next_key::<__Field>(&mut __map)? {
            match __key {
                #arms
            }
        }
    )rs",
                          {{"arms", std::move(arms)}}));
  }
  // The container default comes before the slots are unwrapped and the constructor runs, because
  // the expressions for absent fields may refer to it.
  out.append(container_default_stmt(attrs));
  out.append(std::move(extracts));
  // Flattened fields follow the keyed ones, so an error for a missing keyed field is returned
  // before they are read.
  out.append(std::move(flattened));
  // This must run after the flattened fields have read the buffer, or it would refuse keys that
  // belong to them. Only the first remaining entry is reported, and a key that cannot be read as
  // text gets the general message.
  if (has_flatten && attrs.denies_unknown_fields()) {
    out.append(gen::quote(R"rs(
        if let PRIVATE::Some(PRIVATE::Some((__key, _))) =
            __collect.into_iter().filter(PRIVATE::Option::is_some).next()
        {
            if let PRIVATE::Some(__key) = PRIVATE::de::content_as_str(&__key) {
                return PRIVATE::Err(_tamro::de::Error::custom(format_args!("unknown field `{}`", &__key)));
            } else {
                return PRIVATE::Err(_tamro::de::Error::custom(format_args!("unexpected map key")));
            }
        }
    )rs"));
  }
  TokenSequence result = gen::quote("#constructor { #(#inits),* }",
                                    {{"constructor", constructor}, {"inits", std::move(inits)}});
  out.append(gen::quote("PRIVATE::Ok(#result)",
                        {{"result", into_container_type(target, std::move(result))}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
