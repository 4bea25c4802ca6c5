#pragma once

// Field attributes: the #[tamro(...)] keys of one field, plus what the field's context implies:
// the `borrow` of an enclosing newtype variant, a default for fields skipped when
// deserializing, and the lifetimes a field of a borrowing type takes from the input.

#include <cstddef>

#include "base/optional.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_types.hpp"
#include "internals/attr_variant.hpp"
#include "internals/case.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"

namespace tamro::internals {

class ErrorCollector;

class FieldAttrs {
 public:
  // Destroying and moving are out of line: the record holds syntax nodes, whose destroy code
  // would otherwise be generated again in every file that handles a field model.
  FieldAttrs(const FieldAttrs& other) = default;
  FieldAttrs(FieldAttrs&& other) noexcept;
  FieldAttrs& operator=(const FieldAttrs& other) = default;
  FieldAttrs& operator=(FieldAttrs&& other) noexcept;
  ~FieldAttrs();

  const Naming& naming() const { return naming_; }
  const AliasSet& alias_names() const { return naming_.alias_set(); }
  bool skips_serializing() const { return skip_serializing_flag_; }
  bool skips_deserializing() const { return skip_deserializing_flag_; }
  const syntax::ExpressionPath* skip_serializing_if_path() const {
    return skip_serializing_if_path_ ? &*skip_serializing_if_path_ : nullptr;
  }
  const FieldDefault& default_kind() const { return default_kind_; }
  const syntax::ExpressionPath* serialize_with_path() const {
    return serialize_with_path_ ? &*serialize_with_path_ : nullptr;
  }
  const syntax::ExpressionPath* deserialize_with_path() const {
    return deserialize_with_path_ ? &*deserialize_with_path_ : nullptr;
  }
  const BoundList* ser_bound_list() const { return ser_bound_list_ ? &*ser_bound_list_ : nullptr; }
  const BoundList* de_bound_list() const { return de_bound_list_ ? &*de_bound_list_ : nullptr; }
  // Empty when the field borrows nothing from the input.
  const LifetimeSet& borrowed_lifetime_set() const { return borrowed_lifetime_set_; }
  const syntax::ExpressionPath* getter_path() const {
    return getter_path_ ? &*getter_path_ : nullptr;
  }
  // Each function path of the record, for the self-type substitution, which with the `bound`
  // predicates below is the one change to the record after it is built.
  template <class Visit>
  void for_each_function_path(Visit&& visit) {
    if (skip_serializing_if_path_) visit(*skip_serializing_if_path_);
    if (syntax::ExpressionPath* path = default_kind_.path()) visit(*path);
    if (serialize_with_path_) visit(*serialize_with_path_);
    if (deserialize_with_path_) visit(*deserialize_with_path_);
    if (getter_path_) visit(*getter_path_);
  }
  // The `bound` predicates of both sides, for the same substitution.
  template <class Visit>
  void for_each_bound_list(Visit&& visit) {
    if (ser_bound_list_) visit(*ser_bound_list_);
    if (de_bound_list_) visit(*de_bound_list_);
  }
  bool is_flattened() const { return flatten_flag_; }
  bool is_transparent() const { return transparent_flag_; }

  void apply_rename_rules(RenamingRule ser_rule, RenamingRule de_rule) {
    naming_.apply_field_rename_rules(ser_rule, de_rule);
  }
  void apply_rename_rules(RenamingRulePair rules) {
    apply_rename_rules(rules.ser_rule, rules.de_rule);
  }

  // Set by the transparency check on the one field a transparent container forwards to.
  void flag_as_transparent() { transparent_flag_ = true; }

 private:
  friend FieldAttrs build_field_attrs(const ErrorCollector& collector, std::size_t position,
                                      const syntax::SyntaxField& field, const VariantAttrs* variant,
                                      const FieldDefault& container_default,
                                      const syntax::Identifier& private_ident);
  explicit FieldAttrs(Naming naming) : naming_(std::move(naming)) {}

  Naming naming_;
  bool skip_serializing_flag_ = false;
  bool skip_deserializing_flag_ = false;
  Optional<syntax::ExpressionPath> skip_serializing_if_path_;
  FieldDefault default_kind_ = FieldDefault::absent();
  Optional<syntax::ExpressionPath> serialize_with_path_;
  Optional<syntax::ExpressionPath> deserialize_with_path_;
  Optional<BoundList> ser_bound_list_;
  Optional<BoundList> de_bound_list_;
  LifetimeSet borrowed_lifetime_set_;
  Optional<syntax::ExpressionPath> getter_path_;
  bool flatten_flag_ = false;
  bool transparent_flag_ = false;
};

// `position` counts from 0 in the field's own list; `variant` is null for a struct's fields;
// `private_ident` is the private runtime identifier, used in the borrowing helper paths.
// Never fails: problems are reported to the collector.
FieldAttrs build_field_attrs(const ErrorCollector& collector, std::size_t position,
                             const syntax::SyntaxField& field, const VariantAttrs* variant,
                             const FieldDefault& container_default,
                             const syntax::Identifier& private_ident);

}  // namespace tamro::internals
