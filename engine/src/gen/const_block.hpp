#pragma once

// The frame of every expansion and the last steps both generator entries share: the deprecation
// allowance, the implementation head (a trait implementation, or for a `remote` container an
// inherent one), and the anonymous const block that imports the framework as `_tamro`.

#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/ast.hpp"
#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::gen {

// `#[doc(hidden)] #[allow(...)] const _: () = { IMPORT _tamro::__require_tamro_not_tamro_core!();
// IMPLEMENTATION };` with IMPORT `use PATH as _tamro;` for a crate path, else the
// `extern crate tamro as _tamro;` item.
syntax::TokenSequence enclose_in_const_block(const syntax::SyntaxPath* crate_path,
                                             syntax::TokenSequence implementation);

// `#[allow(deprecated)]` when the item, or one of an enum's variants, is deprecated or allows
// deprecation; nothing otherwise.
Optional<syntax::TokenSequence> deprecation_allowance(const syntax::ParsedItem& item);
bool item_mentions_deprecated(const syntax::ParsedItem& item);
bool attributes_mention_deprecated(const List<syntax::Attribute>& attributes);

// `#[allow(unused_braces)]` when a field type or a bound of the item holds a macro's `$block` as
// a const argument or an array length; nothing otherwise. The compiler reads past the invisible
// group the block comes back in, and would find braces around a plain value that the user's own
// item, read with the group, did not show it.
Optional<syntax::TokenSequence> invisible_block_allowance(const syntax::ParsedItem& item);

// What an entry hands to the shared last steps: the three views of its impl generics, printed,
// and the trait it implements (used only without `remote`).
struct ImplHead {
  syntax::TokenSequence impl_generics;
  syntax::TokenSequence type_generics;
  syntax::TokenSequence where_clause;
  syntax::TokenSequence trait_path;
};

// The usage markers of a `remote` container (`packed` chooses their form), or nothing for any
// other container. The entry puts them first in its method's body.
Optional<syntax::TokenSequence> remote_usage_markers(const internals::Container& container,
                                                     bool packed);

// The expansion: `#[automatically_derived] DEP impl IG TRAIT for IDENT TG WHERE { METHOD }`, or
// for a `remote` container `#[automatically_derived] DEP impl IG IDENT TG WHERE { METHOD }`,
// DEP from `deprecation_allowance`, inside the const block with the container's crate path.
syntax::TokenSequence finish_expansion(const internals::Container& container,
                                       const syntax::ParsedItem& item, ImplHead head,
                                       syntax::TokenSequence method);

}  // namespace tamro::gen
