#pragma once

// Readers for what follows a key in a #[tamro(...)] list: `= "..."`, the serialize/deserialize
// pair in either form, and strings whose contents parse as a type, a path, where-predicates or
// lifetimes.
//
// Outcomes: an error result is an abort (malformed syntax; the walk of that one list stops);
// a problem inside a well-formed item is reported to the collector and the value is absent (or
// empty where said), and the walk goes on.

#include <string>
#include <utility>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/case.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"
#include "syntax/attribute_args.hpp"
#include "syntax/compile_error.hpp"
#include "syntax/parser.hpp"

namespace tamro::internals {

class ErrorCollector;

// One value for the serialize side and one for the deserialize side.
template <class T>
struct BothSides {
  T ser;
  T de;
};

// `= "..."`. A value that is no string literal is reported ("expected tamro ATTR attribute to
// be a string: `ITEM = \"...\"`") and absent; a suffix is reported and the literal still used.
Result<Optional<syntax::StringLiteral>> read_string_value_for_item(const ErrorCollector& collector,
                                                                   AttributeWord attr_name,
                                                                   AttributeWord item_name,
                                                                   syntax::NestedAttribute& item);
Result<Optional<syntax::StringLiteral>> read_string_value(const ErrorCollector& collector,
                                                          AttributeWord key,
                                                          syntax::NestedAttribute& item);

// The pair forms `key = "..."` (one value for both sides) and
// `key(serialize = "...", deserialize = "...")` (either side missing or repeated), collected
// into one slot per side.
Result<BothSides<MultiAttrSlot<syntax::StringLiteral>>> read_ser_de_lits(
    const ErrorCollector& collector, AttributeWord attr_name, syntax::NestedAttribute& item);
Result<BothSides<MultiAttrSlot<BoundList>>> read_ser_de_predicates(const ErrorCollector& collector,
                                                                   AttributeWord attr_name,
                                                                   syntax::NestedAttribute& item);

// One value per side; a repeated side is reported as a duplicate and gives nothing.
Result<BothSides<Optional<syntax::StringLiteral>>> read_ser_de_lits_single(
    const ErrorCollector& collector, AttributeWord attr_name, syntax::NestedAttribute& item);
// `rename` of variants and fields: one serialize value, every deserialize value in order.
Result<std::pair<Optional<syntax::StringLiteral>, List<syntax::StringLiteral>>> read_rename_values(
    const ErrorCollector& collector, syntax::NestedAttribute& item);
Result<BothSides<Optional<BoundList>>> read_bound_values(const ErrorCollector& collector,
                                                         syntax::NestedAttribute& item);

// Strings parsed as a whole; a failure to parse is reported on the literal and gives nothing.
Result<Optional<syntax::SyntaxType>> string_value_to_type(const ErrorCollector& collector,
                                                          AttributeWord key,
                                                          syntax::NestedAttribute& item);
Result<Optional<syntax::SyntaxPath>> string_value_to_path(const ErrorCollector& collector,
                                                          AttributeWord key,
                                                          syntax::NestedAttribute& item);
Result<Optional<syntax::ExpressionPath>> string_value_to_expr_path(const ErrorCollector& collector,
                                                                   AttributeWord key,
                                                                   syntax::NestedAttribute& item);
// Never absent: empty when the string is empty, not a string, or does not parse.
Result<BoundList> string_value_to_predicates(const ErrorCollector& collector,
                                             AttributeWord attr_name, AttributeWord item_name,
                                             syntax::NestedAttribute& item);
// `borrow = "'a + 'b"`, under the key `borrow`. Never absent: empty after a reported problem.
Result<LifetimeSet> string_value_to_lifetimes(const ErrorCollector& collector,
                                              syntax::NestedAttribute& item);

// Looks each side's rule up and stores it with `path`; an unknown rule is reported on its
// literal and stores nothing. In the `key = "..."` form (`single_value_form`) both sides hold
// the one literal, so only the serialize side reports.
void store_rename_rules(const ErrorCollector& collector, const syntax::SyntaxPath& path,
                        const BothSides<Optional<syntax::StringLiteral>>& literals,
                        bool single_value_form, AttrSlot<RenamingRule>& ser_slot,
                        AttrSlot<RenamingRule>& de_slot);

// `rename` of a variant or field: the serialize name is stored (a duplicate reports); each
// deserialize name is stored only while none is (the first wins, silently) and joins the
// aliases.
void store_rename_values(
    const syntax::SyntaxPath& path,
    std::pair<Optional<syntax::StringLiteral>, List<syntax::StringLiteral>> values,
    AttrSlot<SpannedName>& ser_name, AttrSlot<SpannedName>& de_name,
    MultiAttrSlot<SpannedName>& aliases);

// Walks the list of one #[tamro(...)] attribute with `callback`; false (and nothing walked) when
// the attribute's path is not `tamro`. An empty list is skipped; an error that ends the walk is
// pushed to the collector, and the rest of that one list is not read.
bool walk_tamro_attribute(const ErrorCollector& collector, const syntax::Attribute& attribute,
                          const syntax::NestedAttributeCallback& callback);

// True when the next token is `=`: the item is written in the `key = value` form.
bool item_has_value(const syntax::NestedAttribute& item);

// Where an item starts, for errors that span the item: from the first identifier of its path to
// the last token read for it (the key alone when nothing was read after it).
class ItemSpan {
 public:
  explicit ItemSpan(const syntax::NestedAttribute& item);
  syntax::CompileError error(const syntax::NestedAttribute& item, std::string message) const;

 private:
  syntax::Span path_start_;
  syntax::Span path_end_;
  syntax::ParseStream start_;
};

// The item's path printed as tokens with every blank removed (`a :: b` reads `a::b`).
std::string path_text_without_blanks(const syntax::SyntaxPath& path);

// `P::segment`, the added identifier carrying the span of P's first token.
syntax::ExpressionPath path_with_segment(const syntax::ExpressionPath& path,
                                         std::string_view segment);

}  // namespace tamro::internals
