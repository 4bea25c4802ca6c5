#include "internals/attr_types.hpp"

#include <string>
#include <type_traits>
#include <utility>

#include "base/choice.hpp"
#include "base/list.hpp"
#include "base/sorted.hpp"
#include "internals/ctxt.hpp"
#include "internals/name.hpp"

namespace tamro::internals {

using syntax::SyntaxType;

namespace {

// Where `lifetime` is in `lifetimes`, sorted by name, or where it would go.
List<syntax::LifetimeName>::const_iterator lifetime_place(
    const List<syntax::LifetimeName>& lifetimes, const syntax::LifetimeName& lifetime) {
  // The test holds for the names before `lifetime` and fails from there on, which is true only
  // while the list stays sorted.
  return first_not_before(lifetimes.begin(), lifetimes.end(),
                          [&](const syntax::LifetimeName& l) { return l < lifetime; });
}

}  // namespace

bool LifetimeSet::insert(syntax::LifetimeName lifetime) {
  // With `'a` and `'c` held, `'b` gets the place of `'c` and is inserted before it, so the order
  // is kept without sorting again; a second `'c` finds its equal there and is refused.
  const auto at = lifetime_place(lifetimes_, lifetime);
  if (at != lifetimes_.end() && *at == lifetime) return false;
  lifetimes_.insert(at, std::move(lifetime));
  return true;
}

bool LifetimeSet::contains(const syntax::LifetimeName& lifetime) const {
  const auto at = lifetime_place(lifetimes_, lifetime);
  // The name found is not before `lifetime`; if `lifetime` is not before it either, the two are
  // equal.
  return at != lifetimes_.end() && !(lifetime < *at);
}

bool LifetimeSet::contains(std::string_view text_with_apostrophe) const {
  // Plain text is compared with each name in turn, so no `LifetimeName` with a span has to be made
  // for the lookup.
  for (const syntax::LifetimeName& l : lifetimes_) {
    if (l.text() == text_with_apostrophe) return true;
  }
  return false;
}

const SyntaxType& strip_type_groups(const SyntaxType& type) {
  // The result points into the tree of `type` and must not outlive it.
  const SyntaxType* current = &type;
  while (const auto* group = current->as<syntax::TypeGroup>()) current = group->elem.get();
  return *current;
}

bool path_is_single_ident(const syntax::SyntaxPath& path, std::string_view text) {
  return !path.leading_colon.has_value() && path.segments.size() == 1 &&
         path.segments[0].ident == text && path.segments[0].arguments.is_none();
}

bool type_is_single_ident(const SyntaxType& type, std::string_view text) {
  const auto* path = strip_type_groups(type).as<syntax::TypePath>();
  return path != nullptr && !path->qself && path_is_single_ident(path->path, text);
}

bool is_plain_str_type(const SyntaxType& type) { return type_is_single_ident(type, "str"); }

bool is_byte_slice_type(const SyntaxType& type) {
  const auto* slice = strip_type_groups(type).as<syntax::TypeSlice>();
  // The element may sit in an invisible group of its own; the call strips that one too.
  return slice != nullptr && type_is_single_ident(*slice->elem, "u8");
}

bool is_shared_ref_to(const SyntaxType& type, TypeTest referenced) {
  const auto* reference = strip_type_groups(type).as<syntax::TypeReference>();
  // Only one reference is looked through: `&'a str` passes with the `str` test, but `&&str` fails
  // because its referent is another reference, not a path.
  return reference != nullptr && !reference->mut_token.has_value() && referenced(*reference->elem);
}

bool is_str_or_bytes_ref(const SyntaxType& type) {
  return is_shared_ref_to(type, is_plain_str_type) || is_shared_ref_to(type, is_byte_slice_type);
}

namespace {

// The angle-bracketed arguments of the last segment of a path type named `name`; only that
// segment is looked at.
const syntax::AngleBracketedArgs* last_segment_args(const SyntaxType& type, std::string_view name) {
  const auto* path = strip_type_groups(type).as<syntax::TypePath>();
  if (path == nullptr || path->path.segments.empty()) return nullptr;
  const syntax::PathSegment& last = path->path.segments.back();
  // `Option`, `std::option::Option` and `my::Option` all pass when asked for `Option`, since
  // earlier segments are ignored.
  if (!(last.ident == name)) return nullptr;
  return last.arguments.angle_bracketed();
}

}  // namespace

bool matches_option_type(const SyntaxType& type, TypeTest inner) {
  const syntax::AngleBracketedArgs* args = last_segment_args(type, "Option");
  if (args == nullptr || args->args.size() != 1) return false;
  // The single argument may be something other than a type, as in `Option<'a>`; the cast then
  // gives null and the match fails.
  const auto* arg = args->args[0].as<SyntaxType>();
  return arg != nullptr && inner(*arg);
}

bool matches_cow_type(const SyntaxType& type, TypeTest inner) {
  const syntax::AngleBracketedArgs* args = last_segment_args(type, "Cow");
  // The lifetime has to be written out: `Cow<str>` has one argument and fails here, while `Cow<'a,
  // str>` goes on to test `str`.
  if (args == nullptr || args->args.size() != 2) return false;
  if (args->args[0].as<syntax::LifetimeName>() == nullptr) return false;
  const auto* arg = args->args[1].as<SyntaxType>();
  return arg != nullptr && inner(*arg);
}

bool type_borrows_implicitly(const SyntaxType& type) {
  // Only one `Option` layer is looked through, so `Option<Option<&str>>` does not borrow
  // implicitly, and neither does a `Cow`.
  return is_str_or_bytes_ref(type) || matches_option_type(type, is_str_or_bytes_ref);
}

// Recursion follows the type's nesting, which the parser bounds.
void gather_type_lifetimes(const SyntaxType& type, LifetimeSet& out) {
  tamro::visit(
      [&](const auto& node) {
        using K = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<K, syntax::TypeArray> ||
                      std::is_same_v<K, syntax::TypeGroup> ||
                      std::is_same_v<K, syntax::TypeParen> ||
                      std::is_same_v<K, syntax::TypeSlice> || std::is_same_v<K, syntax::TypePtr>) {
          gather_type_lifetimes(*node.elem, out);
        } else if constexpr (std::is_same_v<K, syntax::TypeReference>) {
          if (node.lifetime) out.insert(*node.lifetime);
          gather_type_lifetimes(*node.elem, out);
        } else if constexpr (std::is_same_v<K, syntax::TypePath>) {
          if (node.qself) gather_type_lifetimes(*node.qself->type, out);
          for (const syntax::PathSegment& segment : node.path.segments) {
            const syntax::AngleBracketedArgs* args = segment.arguments.angle_bracketed();
            if (args == nullptr) continue;
            for (const syntax::GenericArgument& arg : args->args) {
              if (const auto* lifetime = arg.as<syntax::LifetimeName>()) {
                out.insert(*lifetime);
              } else if (const auto* arg_type = arg.as<SyntaxType>()) {
                gather_type_lifetimes(*arg_type, out);
              } else if (const auto* binding = arg.as<syntax::AssocType>()) {
                gather_type_lifetimes(*binding->type, out);
              }
            }
          }
        } else if constexpr (std::is_same_v<K, syntax::TypeTuple>) {
          for (const SyntaxType& elem : node.elems) gather_type_lifetimes(elem, out);
        } else if constexpr (std::is_same_v<K, syntax::TypeMacro>) {
          gather_token_lifetimes(node.mac.tokens, out);
        }
        // Bare functions, impl-trait, trait objects, `_`, `!` and verbatim tokens contribute
        // nothing: their lifetimes are not ones the deserialized value can borrow.
      },
      type.kind);
}

void gather_token_lifetimes(const syntax::TokenSequence& tokens, LifetimeSet& out) {
  // An explicit stack of (sequence, position): token streams come from outside the parser.
  List<std::pair<const syntax::TokenSequence*, std::size_t>> stack{{&tokens, 0}};
  while (!stack.empty()) {
    // Both names refer into the top stack entry, so advancing `position` is remembered when the
    // loop comes back to this sequence.
    auto& [sequence, position] = stack.back();
    if (position >= sequence->size()) {
      stack.pop_back();
      continue;
    }
    const syntax::TokenTree& token = (*sequence)[position++];
    if (token.is_group()) {
      // The position already points past the group, so the outer sequence resumes after it.
      // Pushing may move the stack entries, so `sequence` and `position` must not be used after
      // this call; the loop fetches them anew.
      stack.emplace_back(&token.stream, 0);
      continue;
    }
    // A lifetime arrives as two tokens: `'a` is a joint `'` followed by the identifier `a`. The
    // bounds check keeps a `'` at the end of a sequence from reading past it.
    if (token.is_punct('\'') && token.spacing == syntax::Spacing::Joint &&
        position < sequence->size()) {
      const syntax::TokenTree& next = (*sequence)[position++];
      if (next.is_ident()) out.insert(syntax::LifetimeName(token.span, next.ident()));
    }
  }
}

Optional<LifetimeSet> lifetimes_borrowable_in_field(const ErrorCollector& collector,
                                                    const SpannedName& name,
                                                    const syntax::SyntaxField& field) {
  LifetimeSet lifetimes;
  gather_type_lifetimes(field.type, lifetimes);
  // Kinds the walk ignores count as having none: a field of type `fn(&'a str)` is reported here
  // although a lifetime is written in it.
  if (lifetimes.empty()) {
    std::string message = "field `";
    name.write_text(message);
    message += "` has no lifetimes to borrow";
    collector.report_spanned(field, std::move(message));
    return std::nullopt;
  }
  return lifetimes;
}

}  // namespace tamro::internals
