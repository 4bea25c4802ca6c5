#pragma once

// Variant attributes: the #[tamro(...)] keys of one enum variant.

#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_types.hpp"
#include "internals/case.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"

namespace tamro::internals {

class ErrorCollector;

// A `borrow` attribute: its path as written (the span of a later duplicate) and the lifetimes
// it lists, absent for a bare `borrow`.
struct BorrowSpec {
  syntax::SyntaxPath attr_path;
  Optional<LifetimeSet> lifetimes;
};

class VariantAttrs {
 public:
  // Destroying and moving are out of line: the record holds syntax nodes, whose destroy code
  // would otherwise be generated again in every file that handles a variant model.
  VariantAttrs(const VariantAttrs& other) = default;
  VariantAttrs(VariantAttrs&& other) noexcept;
  VariantAttrs& operator=(const VariantAttrs& other) = default;
  VariantAttrs& operator=(VariantAttrs&& other) noexcept;
  ~VariantAttrs();

  const Naming& naming() const { return naming_; }
  const AliasSet& alias_names() const { return naming_.alias_set(); }
  // Applies to the variant's fields, not to the variant's own name.
  RenamingRulePair rename_all_pair() const { return rename_all_pair_; }
  const BoundList* ser_bound_list() const { return ser_bound_list_ ? &*ser_bound_list_ : nullptr; }
  const BoundList* de_bound_list() const { return de_bound_list_ ? &*de_bound_list_ : nullptr; }
  bool skips_serializing() const { return skip_serializing_flag_; }
  bool skips_deserializing() const { return skip_deserializing_flag_; }
  bool is_other_variant() const { return other_flag_; }
  const syntax::ExpressionPath* serialize_with_path() const {
    return serialize_with_path_ ? &*serialize_with_path_ : nullptr;
  }
  const syntax::ExpressionPath* deserialize_with_path() const {
    return deserialize_with_path_ ? &*deserialize_with_path_ : nullptr;
  }
  // Each function path of the record, for the self-type substitution, which with the `bound`
  // predicates below is the one change to the record after it is built.
  template <class Visit>
  void for_each_function_path(Visit&& visit) {
    if (serialize_with_path_) visit(*serialize_with_path_);
    if (deserialize_with_path_) visit(*deserialize_with_path_);
  }
  // The `bound` predicates of both sides, for the same substitution.
  template <class Visit>
  void for_each_bound_list(Visit&& visit) {
    if (ser_bound_list_) visit(*ser_bound_list_);
    if (de_bound_list_) visit(*de_bound_list_);
  }
  // Present only on a newtype variant; read by the builder of its one field.
  const BorrowSpec* borrow_spec() const { return borrow_spec_ ? &*borrow_spec_ : nullptr; }
  bool is_untagged() const { return untagged_flag_; }

  // The container's `rename_all` pair applied to the variant's own names.
  void apply_rename_rules(RenamingRule ser_rule, RenamingRule de_rule) {
    naming_.apply_variant_rename_rules(ser_rule, de_rule);
  }
  void apply_rename_rules(RenamingRulePair rules) {
    apply_rename_rules(rules.ser_rule, rules.de_rule);
  }

 private:
  friend VariantAttrs build_variant_attrs(const ErrorCollector& collector,
                                          const syntax::SyntaxVariant& variant);
  explicit VariantAttrs(Naming naming) : naming_(std::move(naming)) {}

  Naming naming_;
  RenamingRulePair rename_all_pair_;
  Optional<BoundList> ser_bound_list_;
  Optional<BoundList> de_bound_list_;
  bool skip_deserializing_flag_ = false;
  bool skip_serializing_flag_ = false;
  bool other_flag_ = false;
  Optional<syntax::ExpressionPath> serialize_with_path_;
  Optional<syntax::ExpressionPath> deserialize_with_path_;
  Optional<BorrowSpec> borrow_spec_;
  bool untagged_flag_ = false;
};

// Never fails: problems are reported to the collector.
VariantAttrs build_variant_attrs(const ErrorCollector& collector,
                                 const syntax::SyntaxVariant& variant);

}  // namespace tamro::internals
