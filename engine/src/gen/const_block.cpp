/*
 * Turns a generated method into the finished expansion. `finish_expansion` prints the
 * implementation around it and passes the result to `enclose_in_const_block`, which adds the
 * framework import and the hidden constant. Two read-only walks over the parsed item decide the
 * extra `allow` attributes: one over attributes looking for `deprecated`, one over bounds and
 * types looking for const blocks in invisible groups. Both answer with an empty optional when they
 * find nothing. Usage markers for a `remote` container are not added by `finish_expansion`, so
 * they must already be part of the method it receives.
 */
#include "gen/const_block.hpp"

#include <type_traits>
#include <utility>

#include "gen/quote.hpp"
#include "gen/usage_markers.hpp"
#include "internals/attr_types.hpp"
#include "syntax/attribute_args.hpp"
#include "syntax/printer.hpp"

namespace tamro::gen {

using syntax::TokenSequence;

namespace {

// Both branches bind the same name, `_tamro`, because the paths in the generated code start with
// it. A crate path `my::reexport` gives `use my::reexport as _tamro;`, and null falls back to the
// `extern crate` item.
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
  // Set from inside the callback. What the walk itself returns is dropped, so a list it cannot
  // read raises no error here, and a hit recorded earlier still counts.
  bool found = false;
  (void)syntax::walk_attribute_args(
      attribute, [&](syntax::NestedAttribute& nested) -> Optional<syntax::CompileError> {
        // After the item's path, a bare item leaves either nothing or a comma: `allow(deprecated)`
        // and `allow(deprecated, dead_code)` both match, while `deprecated = "x"` leaves an `=`
        // and does not.
        if (internals::path_is_single_ident(nested.path, "deprecated") &&
            (nested.input.is_empty() || nested.input.peek_punct(","))) {
          found = true;
        }
        return std::nullopt;
      });
  return found;
}

}  // namespace

// `const _` has no name, so many expansions can sit in one module without clashing, and the
// `_tamro` import stays local to the block. An implementation inside the block still applies to
// the type declared outside it.
TokenSequence enclose_in_const_block(const syntax::SyntaxPath* crate_path,
                                     TokenSequence implementation) {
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
    // Matched by path alone, so `#[deprecated]` and `#[deprecated(note = "...")]` count alike. The
    // `allow` case tests for a list first, since only a list has arguments to walk.
    if (internals::path_is_single_ident(attribute.path, "deprecated")) return true;
    if (attribute.list() != nullptr && internals::path_is_single_ident(attribute.path, "allow") &&
        allow_list_mentions_deprecated(attribute)) {
      return true;
    }
  }
  return false;
}

// Attributes on fields are not consulted. For a struct or union the item's own attributes decide
// alone; for an enum the first matching variant ends the search.
bool item_mentions_deprecated(const syntax::ParsedItem& item) {
  if (attributes_mention_deprecated(item.attrs)) return true;
  if (const syntax::EnumBody* body = item.enum_body()) {
    for (const syntax::SyntaxVariant& variant : body->variants) {
      if (attributes_mention_deprecated(variant.attrs)) return true;
    }
  }
  return false;
}

// The implementation names the type, and possibly its variants, so without this attribute the
// deprecation lint would fire on generated code.
Optional<TokenSequence> deprecation_allowance(const syntax::ParsedItem& item) {
  if (!item_mentions_deprecated(item)) return std::nullopt;
  return quote("#[allow(deprecated)]");
}

namespace {

// Looks for a const value that is a block inside invisible groups, through every type, bound and
// generic argument (not into expressions: a block is a const argument or a length only whole).
// Recursion follows the nesting of the tree, which the parser bounds.
struct InvisibleBlockFinder {
  // Only ever goes from false to true, so one finder can walk a whole item piece by piece. Use a
  // new finder for each item.
  bool found = false;

  // Peels nested groups and needs at least one. A group holding `{ N }` counts, also when wrapped
  // twice; a `{ N }` written directly does not, nor does a group holding plain `N`.
  void value(const syntax::SyntaxExpr& expr) {
    const syntax::SyntaxExpr* current = &expr;
    bool grouped = false;
    while (const auto* group = current->as<syntax::ExprGroup>()) {
      current = group->expr.get();
      grouped = true;
    }
    if (grouped && current->is<syntax::ExprBlock>()) found = true;
  }
  void bounds(const syntax::Bounds& list) {
    for (const syntax::TypeParamBound& bound : list) {
      if (const syntax::TraitBound* trait = bound.trait()) path(trait->path);
    }
  }
  // Associated items can carry generics of their own, as in `Item<K> = V`, so these are walked
  // besides the value, type or bounds. Argument kinds not listed, such as lifetimes, are passed
  // over.
  void args(const syntax::AngleBracketedArgs& angle) {
    for (const syntax::GenericArgument& arg : angle.args) {
      if (const auto* ty = arg.as<syntax::SyntaxType>()) {
        type(*ty);
      } else if (const auto* constant = arg.as<syntax::ConstArg>()) {
        value(*constant->value);
      } else if (const auto* assoc = arg.as<syntax::AssocType>()) {
        if (assoc->generics) args(*assoc->generics);
        type(*assoc->type);
      } else if (const auto* assoc_const = arg.as<syntax::AssocConst>()) {
        if (assoc_const->generics) args(*assoc_const->generics);
        value(*assoc_const->value);
      } else if (const auto* constraint = arg.as<syntax::Constraint>()) {
        if (constraint->generics) args(*constraint->generics);
        bounds(constraint->bounds);
      }
    }
  }
  // Covers both argument styles: `Map<K, V>` goes through `args`, while `Fn(A) -> B` has its
  // inputs and optional output walked as types.
  void path(const syntax::SyntaxPath& p) {
    for (const syntax::PathSegment& segment : p.segments) {
      if (const syntax::AngleBracketedArgs* angle = segment.arguments.angle_bracketed()) {
        args(*angle);
      } else if (const syntax::ParenthesizedArgs* paren = segment.arguments.parenthesized()) {
        for (const syntax::SyntaxType& input : paren->inputs) type(input);
        if (paren->output) type(*paren->output->type);
      }
    }
  }
  void type(const syntax::SyntaxType& t) {
    tamro::visit(
        [&](const auto& node) {
          using K = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<K, syntax::TypeArray>) {
            // The element is walked as well as the length, so in `[[u8; $n]; 4]` the inner length
            // is reached through the outer element.
            type(*node.elem);
            value(*node.len);
          } else if constexpr (std::is_same_v<K, syntax::TypeGroup> ||
                               std::is_same_v<K, syntax::TypeParen> ||
                               std::is_same_v<K, syntax::TypeSlice> ||
                               std::is_same_v<K, syntax::TypePtr> ||
                               std::is_same_v<K, syntax::TypeReference>) {
            type(*node.elem);
          } else if constexpr (std::is_same_v<K, syntax::TypeBareFn>) {
            for (const syntax::BareFnArg& arg : node.inputs) type(*arg.type);
            if (node.output) type(*node.output->type);
          } else if constexpr (std::is_same_v<K, syntax::TypeImplTrait> ||
                               std::is_same_v<K, syntax::TypeTraitObject>) {
            bounds(node.bounds);
          } else if constexpr (std::is_same_v<K, syntax::TypePath>) {
            if (node.qself) type(*node.qself->type);
            path(node.path);
          } else if constexpr (std::is_same_v<K, syntax::TypeTuple>) {
            for (const syntax::SyntaxType& elem : node.elems) type(elem);
          }
        },
        t.kind);
  }
  void fields(const syntax::FieldList& list) {
    for (const syntax::SyntaxField& field : list.fields) type(field.type);
  }
};

}  // namespace

// Walks the parts of the item that can hold types: parameter bounds, where clause and fields.
// Parameter defaults are left out; an implementation's parameter list cannot carry them.
Optional<TokenSequence> invisible_block_allowance(const syntax::ParsedItem& item) {
  InvisibleBlockFinder finder;
  for (const syntax::GenericParam& param : item.generics.params) {
    if (const auto* type_param = param.as<syntax::TypeParam>()) finder.bounds(type_param->bounds);
  }
  if (item.generics.where_clause) {
    for (const syntax::BoundPredicate& predicate : item.generics.where_clause->predicates) {
      // Predicates that are not about a type, such as `'a: 'b`, hold no const argument and are
      // skipped.
      if (const syntax::PredicateType* typed = predicate.type_predicate()) {
        finder.type(typed->bounded_type);
        finder.bounds(typed->bounds);
      }
    }
  }
  if (const syntax::StructBody* body = item.struct_body()) {
    finder.fields(body->fields);
  } else if (const syntax::EnumBody* body = item.enum_body()) {
    for (const syntax::SyntaxVariant& variant : body->variants) finder.fields(variant.fields);
  } else if (const syntax::UnionBody* body = item.union_body()) {
    finder.fields(body->fields);
  }
  if (!finder.found) return std::nullopt;
  return quote("#[allow(unused_braces)]");
}

// `packed` matters only for a `remote` container; for others the result is empty whatever its
// value.
Optional<TokenSequence> remote_usage_markers(const internals::Container& container, bool packed) {
  if (container.attributes.remote_path() == nullptr) return std::nullopt;
  return generate_usage_markers(container, packed);
}

// `head` and `method` are taken by value and their sequences moved into the template arguments.
// Only one branch runs, so each is moved at most once. `head.trait_path` goes unread for a
// `remote` container.
TokenSequence finish_expansion(const internals::Container& container,
                               const syntax::ParsedItem& item, ImplHead head,
                               TokenSequence method) {
  TokenSequence implementation;
  if (container.attributes.remote_path() == nullptr) {
    implementation = quote(R"rs(
        #[automatically_derived]
        #dep
        #braces
        impl #impl_generics #trait_path for #ident #type_generics #where_clause {
            #method
        }
    )rs",
                           {{"dep", deprecation_allowance(item)},
                            {"braces", invisible_block_allowance(item)},
                            {"impl_generics", std::move(head.impl_generics)},
                            {"trait_path", std::move(head.trait_path)},
                            {"ident", container.identifier},
                            {"type_generics", std::move(head.type_generics)},
                            {"where_clause", std::move(head.where_clause)},
                            {"method", std::move(method)}});
  } else {
    // The target is the container's own identifier, not the `remote` path: Rust allows inherent
    // implementations only for types of the same crate.
    implementation = quote(R"rs(
        #[automatically_derived]
        #dep
        #braces
        impl #impl_generics #ident #type_generics #where_clause {
            #method
        }
    )rs",
                           {{"dep", deprecation_allowance(item)},
                            {"braces", invisible_block_allowance(item)},
                            {"impl_generics", std::move(head.impl_generics)},
                            {"ident", container.identifier},
                            {"type_generics", std::move(head.type_generics)},
                            {"where_clause", std::move(head.where_clause)},
                            {"method", std::move(method)}});
  }
  // A null crate path is passed on as it is and selects the `extern crate` import.
  return enclose_in_const_block(container.attributes.crate_path(), std::move(implementation));
}

}  // namespace tamro::gen
