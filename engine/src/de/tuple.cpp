/*
 * Builds the body that deserializes tuple structs and tuple variants, and the visit_seq method
 * that struct bodies share. A sequence is read field by field into numbered bindings, which are
 * then passed to the constructor; skipped fields take their default and consume no element. Two
 * counters run side by side for this: the position among all fields names a binding, while the
 * number of elements read so far is what errors report. The count of kept fields sets the length
 * asked of the deserializer, the wording of the message and the form of the visit_seq parameter.
 */
#include <cstddef>
#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

// Skipped fields do not count: three fields with one skipped give 2, the number of elements the
// input is expected to hold.
std::size_t kept_count(const List<Field>& fields) {
  std::size_t count = 0;
  for (const Field& field : fields) {
    if (!field.attributes.skips_deserializing()) ++count;
  }
  return count;
}

// Gives the text without an element count, such as `tuple variant Shape::Line`; de_seq_visit_body
// adds the count for its length errors.
std::string tuple_expecting(const DeTarget& target, const ContainerAttrs& attrs, TupleSite site) {
  if (attrs.expecting_text()) return std::string(*attrs.expecting_text());
  if (site.kind == TupleSite::Kind::TopLevel) return "tuple struct " + target.display_name();
  return "tuple variant " + target.display_name() + "::" + site.variant->text().str();
}

// `visit_newtype_struct` of a one-field struct. A skipped field is not read from the input,
// whose value is passed over: its type need not deserialize (it often cannot, which is why it
// is skipped), and a generic one has no bound to do so.
TokenSequence de_newtype_struct_method(const TokenSequence& constructor, const DeTarget& target,
                                       const Field& field, const ContainerAttrs& attrs) {
  TokenSequence prelude;
  TokenSequence value;
  if (field.attributes.skips_deserializing()) {
    // The input value still has to be consumed, and the `?` passes on an error met while doing so.
    prelude =
        gen::quote("let _ = <_tamro::de::IgnoredAny as _tamro::Deserialize>::deserialize(__e)?;");
    // Must come before the value, which may read a member of `__default`.
    prelude.append(container_default_stmt(attrs));
    value = absent_field_expr(field, attrs).as_expression();
  } else if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    value = gen::quote(
        "#path #@path_span((#@cs(__e))?)",
        {{"path", *path}, {"path_span", gen::span_of(*path)}, {"cs", syntax::Span::call_site()}});
  } else {
    // The tokens around the type carry the field's span, so an unmet Deserialize bound is reported
    // at the field, while the type keeps its own spans.
    value =
        gen::quote("#@field_span(<)#ty #@field_span(as _tamro::Deserialize>::deserialize)(__e)?",
                   {{"field_span", gen::span_of(*field.source_field)}, {"ty", *field.type}});
  }
  return target.quote(
      R"rs(
      #[inline]
      fn visit_newtype_struct<__E>(self, __e: __E) -> PRIVATE::Result<Self::Value, __E::Error>
      where
          __E: _tamro::Deserializer<#de>,
      {
          #prelude
          let __field0: #ty = #value;
          PRIVATE::Ok(#result)
      }
  )rs",
      {{"prelude", std::move(prelude)},
       {"ty", *field.type},
       {"value", std::move(value)},
       {"result", into_container_type(target, gen::quote("#constructor(__field0)",
                                                         {{"constructor", constructor}}))}});
}

// The value of a kept element the sequence ended before.
TokenSequence absent_seq_element_expr(std::size_t index, const Field& field,
                                      const ContainerAttrs& attrs, std::string_view expecting) {
  // Follows the same order of defaults as absent_field_expr but ends in a length error, since a
  // sequence has no key to report as missing.
  const internals::FieldDefault& default_kind = field.attributes.default_kind();
  if (default_kind.is_type_default()) {
    return gen::quote("#@field_span(PRIVATE::Default::default())",
                      {{"field_span", gen::span_of(*field.source_field)}});
  }
  if (const syntax::ExpressionPath* path = default_kind.path()) {
    return default_path_call(*path);
  }
  if (!attrs.default_kind().is_absent()) {
    return gen::quote("__default.#member", {{"member", gen::call_site_member_token(field.member)}});
  }
  // The index equals the number of elements read before this one, hence the length actually found.
  // Three kept fields and an input of two elements give `invalid_length(2, ...)` with a text
  // ending in `with 3 elements`.
  return gen::quote("return PRIVATE::Err(_tamro::de::Error::invalid_length(#index, &#expecting))",
                    {{"index", syntax::usize_lit(index)}, {"expecting", expecting}});
}

// The `let` of field `i`; `element` counts the elements read before it and grows past a kept one.
TokenSequence seq_element_binding(const DeTarget& target, const Field& field, std::size_t i,
                                  std::size_t& element, const ContainerAttrs& attrs,
                                  std::string_view expecting) {
  // Named by position among all fields, so skipped fields use up a number too. For fields kept,
  // skipped, kept, the last is binding 2 but element 1.
  const syntax::Identifier binding = gen::numbered_field_ident(i);
  // Returns before `element` grows and without touching `__seq`, so the next kept field reads the
  // element that follows the last one read.
  if (field.attributes.skips_deserializing()) {
    return gen::quote(
        "let #binding = #absent;",
        {{"binding", binding}, {"absent", absent_field_expr(field, attrs).as_expression()}});
  }
  TokenSequence value;
  if (const syntax::ExpressionPath* path = field.attributes.deserialize_with_path()) {
    DeserializeWithWrapper wrapper =
        make_field_deserialize_with_wrapper(target, *field.type, *path);
    // The braces keep this `__DeserializeWith` apart from that of another field in the same
    // visit_seq. The map unwraps a present element and leaves None as it is, so the match below
    // treats both kinds of field alike.
    value = gen::quote(R"rs(
        {
            #declaration
            PRIVATE::Option::map(
                _tamro::de::SeqAccess::next_element::<#wrapper_type>(&mut __seq)?,
                |__wrap| __wrap.value)
        }
    )rs",
                       {{"declaration", std::move(wrapper.declaration)},
                        {"wrapper_type", std::move(wrapper.wrapper_type)}});
  } else {
    value = gen::quote(
        "#@field_span(_tamro::de::SeqAccess::next_element::<)#ty #@field_span(>)(&mut __seq)?",
        {{"field_span", gen::span_of(*field.source_field)}, {"ty", *field.type}});
  }
  // Has to be built before the increment, as the error reports the elements read before this one.
  TokenSequence missing = absent_seq_element_expr(element, field, attrs, expecting);
  ++element;
  return gen::quote(
      R"rs(
      let #binding = match #value {
          PRIVATE::Some(__value) => __value,
          PRIVATE::None => #missing,
      };
  )rs",
      {{"binding", binding}, {"value", std::move(value)}, {"missing", std::move(missing)}});
}

// The statements of `visit_seq`: the container default, one `let` per field, then the value.
CodeFragment de_seq_visit_body(const TokenSequence& constructor, const DeTarget& target,
                               const List<Field>& fields, bool is_struct,
                               const ContainerAttrs& attrs, std::string_view expecting) {
  const std::size_t kept = kept_count(fields);
  std::string expecting_seq;
  // A custom text is used as written, without an element count.
  if (attrs.expecting_text()) {
    expecting_seq = *attrs.expecting_text();
  } else if (kept == 1) {
    expecting_seq = std::string(expecting) + " with 1 element";
  } else {
    expecting_seq = std::string(expecting) + " with " + std::to_string(kept) + " elements";
  }

  // Comes first because any later `let` may read `__default`. It adds nothing when the container
  // has no default.
  TokenSequence out = container_default_stmt(attrs);
  std::size_t element = 0;
  List<TokenSequence> members;
  List<syntax::Identifier> bindings;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out.append(seq_element_binding(target, fields[i], i, element, attrs, expecting_seq));
    members.emplace_back().push(gen::call_site_member_token(fields[i].member));
    bindings.push_back(gen::numbered_field_ident(i));
  }
  // With members `a` and `b` a struct gives `C { a: __field0, b: __field1 }`, where order does not
  // matter. A tuple gives `C(__field0, __field1)`, so the bindings must stay in declaration order.
  TokenSequence result = is_struct
                             ? gen::quote("#constructor { #(#members: #bindings),* }",
                                          {{"constructor", constructor},
                                           {"members", std::move(members)},
                                           {"bindings", bindings}})
                             : gen::quote("#constructor(#(#bindings),*)",
                                          {{"constructor", constructor}, {"bindings", bindings}});
  out.append(gen::quote("PRIVATE::Ok(#result)",
                        {{"result", into_container_type(target, std::move(result))}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace

// Also called for structs, with `is_struct` true. If no field is kept, the body never mentions
// `__seq`, so the parameter is written `_` and the user's build shows no warning about an unused
// variable or a needless `mut`.
TokenSequence de_visit_seq_method(const TokenSequence& constructor, const DeTarget& target,
                                  const List<Field>& fields, bool is_struct,
                                  const ContainerAttrs& attrs, std::string_view expecting) {
  return target.quote(
      R"rs(
      #[inline]
      fn visit_seq<__A>(self, #seq_param: __A) -> PRIVATE::Result<Self::Value, __A::Error>
      where
          __A: _tamro::de::SeqAccess<#de>,
      {
          #seq_body
      }
  )rs",
      {{"seq_param", kept_count(fields) > 0 ? gen::quote("mut __seq") : gen::quote("_")},
       {"seq_body", de_seq_visit_body(constructor, target, fields, is_struct, attrs, expecting)
                        .as_statements()}});
}

// Expects fields without flatten and panics otherwise, since tuple elements have no keys to
// collect. The visitor is declared first and the call that uses it is appended as the value of the
// block.
CodeFragment de_tuple_body(const DeTarget& target, const List<Field>& fields,
                           const ContainerAttrs& attrs, TupleSite site) {
  if (any_flattened_field(fields)) panic("tuples and tuple variants cannot have flatten fields");
  const TokenSequence constructor = body_constructor(target, site.variant);
  const std::string expecting = tuple_expecting(target, attrs, site);
  const std::size_t kept = kept_count(fields);
  // Judged by all fields, not by the kept ones. A struct with one skipped field still takes this
  // route, while one with two fields, one of them skipped, is read as a tuple struct of length 1.
  // A one-field variant is not a newtype here.
  const bool newtype = site.kind == TupleSite::Kind::TopLevel && fields.size() == 1;

  TokenSequence methods;
  // A newtype struct gets this method in addition to visit_seq, so the visitor handles both a bare
  // inner value and a one-element sequence.
  if (newtype) methods = de_newtype_struct_method(constructor, target, fields[0], attrs);
  methods.append(de_visit_seq_method(constructor, target, fields, false, attrs, expecting));
  TokenSequence out = visitor_frame(target, expecting, std::move(methods));

  const syntax::TokenTree count = syntax::usize_lit(kept);
  switch (site.kind) {
    case TupleSite::Kind::TopLevel: {
      const syntax::TokenTree name = gen::name_literal(attrs.naming().name_when_deserializing());
      out.append(
          newtype ? target.quote("_tamro::Deserializer::deserialize_newtype_struct(__deserializer, "
                                 "#name, #visitor)",
                                 {{"name", name}})
                  : target.quote("_tamro::Deserializer::deserialize_tuple_struct(__deserializer, "
                                 "#name, #count, #visitor)",
                                 {{"name", name}, {"count", count}}));
      break;
    }
    case TupleSite::Kind::ExternalVariant:
      out.append(
          target.quote("_tamro::de::VariantAccess::tuple_variant(__variant, #count, #visitor)",
                       {{"count", count}}));
      break;
    // An untagged variant has no variant access to go through, so it asks the deserializer
    // directly for a tuple of the kept length.
    case TupleSite::Kind::UntaggedVariant:
      out.append(
          target.quote("_tamro::Deserializer::deserialize_tuple(__deserializer, #count, #visitor)",
                       {{"count", count}}));
      break;
  }
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
