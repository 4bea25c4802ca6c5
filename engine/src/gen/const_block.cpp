/*
 * Assembles the outer layers of an expansion. The caller first asks `remote_usage_markers` for
 * tokens to put in its method body, then passes the finished method to `finish_expansion`. That
 * picks the impl header by the presence of a `remote` path, adds the deprecation allowance found
 * by scanning the item's attributes, and wraps the result in the const block where `_tamro` is in
 * scope.
 */
#include "gen/const_block.hpp"

#include <utility>

#include "gen/quote.hpp"
#include "gen/usage_markers.hpp"
#include "internals/attr_types.hpp"
#include "syntax/attribute_args.hpp"
#include "syntax/printer.hpp"

namespace tamro::gen {

using syntax::TokenSequence;

namespace {

// Both forms bind the same name, so generated code can write `_tamro::` paths without knowing
// which one was used.
TokenSequence framework_import(const syntax::SyntaxPath* crate_path) {
  if (crate_path != nullptr) return quote("use #path as _tamro;", {{"path", *crate_path}});
  return quote(R"rs(
      #[allow(unused_extern_crates, clippy::useless_attribute)]
      extern crate tamro as _tamro;
  )rs");
}

// `deprecated` inside `allow(...)`, as a bare item: an item the walk cannot read (such as
// `deprecated = "x"`) does not count.
bool allow_list_mentions_deprecated(const syntax::Attribute& attribute) {
  bool found = false;
  (void)syntax::walk_attribute_args(
      attribute, [&](syntax::NestedAttribute& nested) -> Optional<syntax::CompileError> {
        // After the path the item must end, by the end of the list or by a comma:
        // `allow(deprecated)` and `allow(deprecated, dead_code)` match, `deprecated = "x"` does
        // not.
        if (internals::path_is_single_ident(nested.path, "deprecated") &&
            (nested.input.is_empty() || nested.input.peek_punct(","))) {
          found = true;
        }
        // Other lint names are no error here; they just leave `found` as it is.
        return std::nullopt;
      });
  // The walk's own error is dropped, and `found` is never reset, so a `deprecated` met before an
  // unreadable item still counts.
  return found;
}

}  // namespace

TokenSequence enclose_in_const_block(const syntax::SyntaxPath* crate_path,
                                     TokenSequence implementation) {
  // An unnamed const can occur many times in one module, so several expansions do not clash, and
  // its block keeps `_tamro` out of the user's namespace.
  return quote(
      R"rs(
      #[doc(hidden)]
      #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, clippy::absolute_paths,)]
      const _: () = {
          #import
          _tamro::__require_tamro_not_tamro_core!();
          #implementation
      };
  )rs",
      {{"import", framework_import(crate_path)}, {"implementation", std::move(implementation)}});
}

bool attributes_mention_deprecated(const List<syntax::Attribute>& attributes) {
  for (const syntax::Attribute& attribute : attributes) {
    if (internals::path_is_single_ident(attribute.path, "deprecated")) return true;
    // The list test comes first so that only an attribute with arguments reaches the walk.
    if (attribute.list() != nullptr && internals::path_is_single_ident(attribute.path, "allow") &&
        allow_list_mentions_deprecated(attribute)) {
      return true;
    }
  }
  return false;
}

bool item_mentions_deprecated(const syntax::ParsedItem& item) {
  if (attributes_mention_deprecated(item.attrs)) return true;
  // The body is null for anything but an enum, which leaves the item's own attributes to decide.
  if (const syntax::EnumBody* body = item.enum_body()) {
    for (const syntax::SyntaxVariant& variant : body->variants) {
      if (attributes_mention_deprecated(variant.attrs)) return true;
    }
  }
  return false;
}

Optional<TokenSequence> deprecation_allowance(const syntax::ParsedItem& item) {
  if (!item_mentions_deprecated(item)) return std::nullopt;
  return quote("#[allow(deprecated)]");
}

Optional<TokenSequence> remote_usage_markers(const internals::Container& container, bool packed) {
  if (container.attributes.remote_path() == nullptr) return std::nullopt;
  return generate_usage_markers(container, packed);
}

TokenSequence finish_expansion(const internals::Container& container,
                               const syntax::ParsedItem& item, ImplHead head,
                               TokenSequence method) {
  TokenSequence implementation;
  // Each branch moves the parts of `head` into its template, and just one branch runs, so nothing
  // is used after its move.
  if (container.attributes.remote_path() == nullptr) {
    implementation = quote(R"rs(
        #[automatically_derived]
        #dep
        impl #impl_generics #trait_path for #ident #type_generics #where_clause {
            #method
        }
    )rs",
                           {{"dep", deprecation_allowance(item)},
                            {"impl_generics", std::move(head.impl_generics)},
                            {"trait_path", std::move(head.trait_path)},
                            {"ident", container.identifier},
                            {"type_generics", std::move(head.type_generics)},
                            {"where_clause", std::move(head.where_clause)},
                            {"method", std::move(method)}});
  } else {
    // An inherent impl on the mirror type itself, named by the container's identifier and not by
    // the `remote` path; `head.trait_path` stays unread.
    implementation = quote(R"rs(
        #[automatically_derived]
        #dep
        impl #impl_generics #ident #type_generics #where_clause {
            #method
        }
    )rs",
                           {{"dep", deprecation_allowance(item)},
                            {"impl_generics", std::move(head.impl_generics)},
                            {"ident", container.identifier},
                            {"type_generics", std::move(head.type_generics)},
                            {"where_clause", std::move(head.where_clause)},
                            {"method", std::move(method)}});
  }
  return enclose_in_const_block(container.attributes.crate_path(), std::move(implementation));
}

}  // namespace tamro::gen
