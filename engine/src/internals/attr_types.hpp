#pragma once

// What the field rules need to know about a type: its shape (`&str`, `&[u8]`, `Option<..>`,
// `Cow<'a, ..>`), seen through invisible groups, and the lifetimes it names.

#include <cstddef>
#include <string_view>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::internals {

class ErrorCollector;
struct SpannedName;

// Lifetimes ordered by name; inserting a name already present keeps the first one (and its
// span).
class LifetimeSet {
 public:
  using const_iterator = List<syntax::LifetimeName>::const_iterator;

  // True when the lifetime was added, false when its name was already there.
  bool insert(syntax::LifetimeName lifetime);
  bool contains(const syntax::LifetimeName& lifetime) const;
  bool contains(std::string_view text_with_apostrophe) const;

  const_iterator begin() const { return lifetimes_.begin(); }
  const_iterator end() const { return lifetimes_.end(); }
  std::size_t size() const { return lifetimes_.size(); }
  bool empty() const { return lifetimes_.empty(); }

 private:
  List<syntax::LifetimeName> lifetimes_;  // sorted by name
};

// The type inside any number of invisible groups; the argument itself when it is not one.
const syntax::SyntaxType& strip_type_groups(const syntax::SyntaxType& type);

// No leading `::`, one segment equal to `text`, without arguments.
bool path_is_single_ident(const syntax::SyntaxPath& path, std::string_view text);
// A path type without qualified self whose path passes `path_is_single_ident`.
bool type_is_single_ident(const syntax::SyntaxType& type, std::string_view text);

using TypeTest = bool (*)(const syntax::SyntaxType&);

bool is_plain_str_type(const syntax::SyntaxType& type);   // `str`
bool is_byte_slice_type(const syntax::SyntaxType& type);  // `[u8]`
// A reference without `mut` (any lifetime) to a type passing `referenced`.
bool is_shared_ref_to(const syntax::SyntaxType& type, TypeTest referenced);
// `&str` or `&[u8]`, with or without a lifetime.
bool is_str_or_bytes_ref(const syntax::SyntaxType& type);
// A path type ending in `Option<T>` (only the last segment is looked at) with T passing `inner`.
bool matches_option_type(const syntax::SyntaxType& type, TypeTest inner);
// A path type ending in `Cow<'a, T>` (only the last segment is looked at) with T passing
// `inner`.
bool matches_cow_type(const syntax::SyntaxType& type, TypeTest inner);
// Types whose fields borrow their lifetimes without a `borrow` attribute: `&str`, `&[u8]` and
// an `Option` of either.
bool type_borrows_implicitly(const syntax::SyntaxType& type);

// Every lifetime the type names, into `out`.
void gather_type_lifetimes(const syntax::SyntaxType& type, LifetimeSet& out);
// Every lifetime written in the tokens (a joint `'` followed by an identifier), into `out`.
void gather_token_lifetimes(const syntax::TokenSequence& tokens, LifetimeSet& out);

// The lifetimes of the field's type, never empty; when there are none, reports "field `NAME`
// has no lifetimes to borrow" on the whole field and returns nothing.
Optional<LifetimeSet> lifetimes_borrowable_in_field(const ErrorCollector& collector,
                                                    const SpannedName& name,
                                                    const syntax::SyntaxField& field);

}  // namespace tamro::internals
