#include <utility>

#include "base/list.hpp"
#include "base/panic.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

using internals::IdentifierKind;

// Must match the `'de` written in the templates of make_identifier_enum, because the borrowed
// visitor methods name it in their parameter types.
syntax::LifetimeName de_lifetime() { return syntax::LifetimeName::from_text("'de"); }

// Every alias of every entry, in entry order, at the spans the names came from.
List<TokenSequence> entry_names(const List<IdentifierEntry>& entries) {
  List<TokenSequence> names;
  for (const IdentifierEntry& entry : entries) {
    for (const internals::SpannedName& alias : *entry.aliases) {
      names.emplace_back().push(gen::name_literal(alias));
    }
  }
  return names;
}

// The entry points at the alias list and does not copy it, so the variant must outlive the entry.
IdentifierEntry identifier_entry_of_declared_variant(const Variant& variant) {
  return IdentifierEntry{&variant.attributes.alias_names(), variant.identifier};
}

// The last variant of a field identifier reads an unmatched name as its own field type;
// `value` is the argument handed to the identifier deserializer.
TokenSequence newtype_identifier_fallthrough(const DeTarget& target, const syntax::Identifier& last,
                                             std::string_view value) {
  // The type to deserialize is not written: Rust infers it from the constructor passed to map.
  return target.quote(R"rs(
      PRIVATE::Result::map(
          _tamro::Deserialize::deserialize(PRIVATE::de::IdentifierDeserializer::from(#value)),
          #value_path::#last)
  )rs",
                      {{"value", gen::quote(value)}, {"last", last}});
}

}  // namespace

// When unknown keys are captured, the scalar visitor methods build `__Field::__other` from a
// Content, so `extra_member` must then declare that member.
CodeFragment make_identifier_enum(const List<IdentifierEntry>& entries, bool has_flatten,
                                  bool is_variant, Optional<TokenSequence> extra_member,
                                  Optional<TokenSequence> fallthrough) {
  // Only field names are captured. A variant name has no flattened field that could take it.
  const bool capture = has_flatten && !is_variant;
  // Captured content can borrow from the input, so the enum then needs `'de`. Without capture no
  // member would use the lifetime, and Rust rejects an enum with an unused lifetime parameter.
  const TokenSequence lifetime = capture ? gen::quote("<'de>") : TokenSequence();
  IdentifierVisitorSpec spec{.value_path = gen::quote("__Field"),
                             .is_variant = is_variant,
                             .fallthrough = std::move(fallthrough),
                             .collect_other = capture,
                             .lifetime = de_lifetime()};
  List<syntax::Identifier> members;
  members.reserve(entries.size());
  for (const IdentifierEntry& entry : entries) members.push_back(entry.ident);
  return CodeFragment::statement_block(
      gen::quote(R"rs(
      #[allow(non_camel_case_types)]
      #[doc(hidden)]
      enum __Field #lifetime {
          #(#members,)*
          #extra_member
      }

      #[doc(hidden)]
      struct __FieldVisitor;

      #[automatically_derived]
      impl<'de> _tamro::de::Visitor<'de> for __FieldVisitor {
          type Value = __Field #lifetime;
          #methods
      }

      #[automatically_derived]
      impl<'de> _tamro::Deserialize<'de> for __Field #lifetime {
          #[inline]
          fn deserialize<__D>(__deserializer: __D) -> PRIVATE::Result<Self, __D::Error>
          where
              __D: _tamro::Deserializer<'de>,
          {
              _tamro::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
          }
      }
  )rs",
                 {{"lifetime", lifetime},
                  {"members", std::move(members)},
                  {"extra_member", std::move(extra_member)},
                  {"methods", make_identifier_visitor_methods(entries, spec).as_statements()}}));
}

// The last variant may act as a catch-all, in which case it is left out of the entries and becomes
// the fallthrough. For variants A, B and C with C marked as the other variant, `ordinary` is 2, so
// only A and B get name arms, indexes 0 and 1 select them, and index 2 goes to the fallthrough
// like any unmatched input.
CodeFragment de_declared_identifier_body(const DeTarget& target, const List<Variant>& variants,
                                         const ContainerAttrs& attrs) {
  const IdentifierKind kind = attrs.identifier_kind();
  // Callers must choose this function only for an enum whose attributes make it a field or variant
  // identifier.
  if (kind == IdentifierKind::NotIdentifier) unreachable();
  const bool is_variant = kind == IdentifierKind::VariantIdentifier;

  std::size_t ordinary = variants.size();
  Optional<TokenSequence> fallthrough;
  Optional<TokenSequence> borrowed_fallthrough;
  if (!variants.empty()) {
    const Variant& last = variants.back();
    // Only the last variant is tested for this role; those before it become ordinary entries
    // whatever their shape.
    if (last.attributes.is_other_variant()) {
      ordinary = variants.size() - 1;
      // The result holds nothing of the unmatched name, so `borrowed_fallthrough` stays empty.
      fallthrough = target.quote("PRIVATE::Ok(#value_path::#last)", {{"last", last.identifier}});
    } else if (last.shape == internals::Shape::Newtype &&
               last.fields.front().attributes.skips_deserializing()) {
      // A skipped field takes its default, as it does everywhere else: the unmatched name is
      // not handed over, so nothing borrows it for a lifetime the impl does not declare.
      ordinary = variants.size() - 1;
      fallthrough =
          target.quote("PRIVATE::Ok(#value_path::#last(#absent))",
                       {{"last", last.identifier},
                        {"absent", absent_field_expr(last.fields.front(), attrs).as_expression()}});
    } else if (last.shape == internals::Shape::Newtype) {
      ordinary = variants.size() - 1;
      // Two forms are needed because the plain methods receive a name that lives only for the
      // call, while the borrowed methods can mark it as Borrowed and let the field keep a
      // reference to it.
      fallthrough = newtype_identifier_fallthrough(target, last.identifier, "__value");
      borrowed_fallthrough =
          newtype_identifier_fallthrough(target, last.identifier, "PRIVATE::de::Borrowed(__value)");
    }
  }
  List<IdentifierEntry> entries;
  entries.reserve(ordinary);
  for (std::size_t i = 0; i < ordinary; ++i) {
    entries.push_back(identifier_entry_of_declared_variant(variants[i]));
  }

  TokenSequence out;
  // With a fallthrough no generated code names the list.
  if (!fallthrough) {
    // The unknown-name errors written by make_identifier_visitor_methods refer to the list as
    // VARIANTS or FIELDS, so these names must stay in step with it.
    out = gen::quote("#[doc(hidden)] const #list_name: &'static [&'static str] = &[#(#names),*];",
                     {{"list_name", syntax::Identifier(is_variant ? "VARIANTS" : "FIELDS",
                                                       syntax::Span::call_site())},
                      {"names", entry_names(entries)}});
  }
  // The borrowed methods take their input for the lifetime the implementation declares:
  // `'static` when a field borrows it.
  IdentifierVisitorSpec spec{.value_path = syntax::to_tokens(target.value_path),
                             .is_variant = is_variant,
                             .fallthrough = std::move(fallthrough),
                             .borrowed_fallthrough = std::move(borrowed_fallthrough),
                             .expecting = attrs.expecting_text(),
                             .lifetime = target.borrow_mode.impl_lifetime()};
  out.append(visitor_type(target, "__FieldVisitor",
                          make_identifier_visitor_methods(entries, spec).as_statements()));
  // The literal must set exactly the fields that visitor_type declares. Both are PhantomData: they
  // carry the type and the lifetime and hold no data.
  out.append(target.quote(R"rs(
      let __visitor = __FieldVisitor {
          marker: PRIVATE::PhantomData::<#type>,
          lifetime: PRIVATE::PhantomData,
      };
      _tamro::Deserializer::deserialize_identifier(__deserializer, __visitor)
  )rs"));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
