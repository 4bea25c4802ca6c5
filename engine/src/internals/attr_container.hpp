#pragma once

// Container attributes: the #[tamro(...)] keys of the derived item, its `repr(packed)` and
// `#[non_exhaustive]`, read into one record that the checks and generators read.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "internals/case.hpp"
#include "internals/name.hpp"
#include "syntax/ast.hpp"

namespace tamro::internals {

class ErrorCollector;

// A default value: none, the type's default, or the result of calling a function by path.
class FieldDefault {
 public:
  enum class Kind : std::uint8_t { Absent, TypeDefault, CallPath };

  static FieldDefault absent() { return FieldDefault(); }
  static FieldDefault type_default() {
    FieldDefault d;
    d.kind_ = Kind::TypeDefault;
    return d;
  }
  static FieldDefault call_path(syntax::ExpressionPath path) {
    FieldDefault d;
    d.kind_ = Kind::CallPath;
    d.path_.emplace(std::move(path));
    return d;
  }

  Kind kind() const { return kind_; }
  bool is_absent() const { return kind_ == Kind::Absent; }
  bool is_type_default() const { return kind_ == Kind::TypeDefault; }
  // The function of `FieldDefault::CallPath`; null for the other kinds.
  const syntax::ExpressionPath* path() const { return path_ ? &*path_ : nullptr; }
  syntax::ExpressionPath* path() { return path_ ? &*path_ : nullptr; }

 private:
  FieldDefault() = default;

  Kind kind_ = Kind::Absent;
  Optional<syntax::ExpressionPath> path_;
};

// How an enum is represented; a struct with `tag` is internally tagged too.
class EnumTagging {
 public:
  enum class Kind : std::uint8_t { ExternallyTagged, InternallyTagged, AdjacentlyTagged, Untagged };

  static EnumTagging externally_tagged() { return EnumTagging(Kind::ExternallyTagged, {}, {}); }
  static EnumTagging internally_tagged(std::string tag) {
    return EnumTagging(Kind::InternallyTagged, std::move(tag), {});
  }
  static EnumTagging adjacently_tagged(std::string tag, std::string content) {
    return EnumTagging(Kind::AdjacentlyTagged, std::move(tag), std::move(content));
  }
  static EnumTagging untagged() { return EnumTagging(Kind::Untagged, {}, {}); }

  Kind kind() const { return kind_; }
  // The tag key (internally and adjacently tagged); empty otherwise.
  std::string_view tag() const { return tag_; }
  // The content key (adjacently tagged); empty otherwise.
  std::string_view content() const { return content_; }

 private:
  EnumTagging(Kind kind, std::string tag, std::string content)
      : kind_(kind), tag_(std::move(tag)), content_(std::move(content)) {}

  Kind kind_;
  std::string tag_;
  std::string content_;
};

enum class IdentifierKind : std::uint8_t {
  NotIdentifier = 0,
  FieldIdentifier = 1,
  VariantIdentifier = 2,
};

using BoundList = List<syntax::BoundPredicate>;

class ContainerAttrs {
 public:
  // Destroying and moving are out of line: the record holds syntax nodes, whose destroy code
  // would otherwise be generated again in every file that handles the container model.
  ContainerAttrs(const ContainerAttrs& other) = default;
  ContainerAttrs(ContainerAttrs&& other) noexcept;
  ContainerAttrs& operator=(const ContainerAttrs& other) = default;
  ContainerAttrs& operator=(ContainerAttrs&& other) noexcept;
  ~ContainerAttrs();

  const Naming& naming() const { return naming_; }
  bool is_transparent() const { return transparent_flag_; }
  bool denies_unknown_fields() const { return deny_unknown_flag_; }
  const FieldDefault& default_kind() const { return default_kind_; }
  // Each function path of the record, for the self-type substitution, which with the `bound`
  // predicates below is the one change to the record after it is built.
  template <class Visit>
  void for_each_function_path(Visit&& visit) {
    if (syntax::ExpressionPath* path = default_kind_.path()) visit(*path);
  }
  // The `bound` predicates of both sides, for the same substitution.
  template <class Visit>
  void for_each_bound_list(Visit&& visit) {
    if (ser_bound_list_) visit(*ser_bound_list_);
    if (de_bound_list_) visit(*de_bound_list_);
  }
  RenamingRulePair rename_all_pair() const { return rename_all_pair_; }
  RenamingRulePair rename_all_fields_pair() const { return rename_all_fields_pair_; }
  // Null when `bound` did not give that side; present and possibly empty otherwise (empty
  // means that no bounds are wanted).
  const BoundList* ser_bound_list() const { return ser_bound_list_ ? &*ser_bound_list_ : nullptr; }
  const BoundList* de_bound_list() const { return de_bound_list_ ? &*de_bound_list_ : nullptr; }
  const EnumTagging& tagging() const { return tagging_; }
  const syntax::SyntaxType* from_type() const { return from_type_ ? &*from_type_ : nullptr; }
  const syntax::SyntaxType* try_from_type() const {
    return try_from_type_ ? &*try_from_type_ : nullptr;
  }
  const syntax::SyntaxType* into_type() const { return into_type_ ? &*into_type_ : nullptr; }
  // A lone `Self` was replaced by the item's identifier.
  const syntax::SyntaxPath* remote_path() const { return remote_path_ ? &*remote_path_ : nullptr; }
  IdentifierKind identifier_kind() const { return identifier_kind_; }
  const syntax::SyntaxPath* crate_path() const { return crate_path_ ? &*crate_path_ : nullptr; }
  bool has_packed_repr() const { return packed_repr_flag_; }
  Optional<std::string_view> expecting_text() const {
    if (!expecting_text_) return std::nullopt;
    return std::string_view(*expecting_text_);
  }
  bool is_non_exhaustive() const { return non_exhaustive_flag_; }

 private:
  friend ContainerAttrs build_container_attrs(const ErrorCollector& collector,
                                              const syntax::ParsedItem& item);
  explicit ContainerAttrs(Naming naming) : naming_(std::move(naming)) {}

  Naming naming_;
  bool transparent_flag_ = false;
  bool deny_unknown_flag_ = false;
  FieldDefault default_kind_ = FieldDefault::absent();
  RenamingRulePair rename_all_pair_;
  RenamingRulePair rename_all_fields_pair_;
  Optional<BoundList> ser_bound_list_;
  Optional<BoundList> de_bound_list_;
  EnumTagging tagging_ = EnumTagging::externally_tagged();
  Optional<syntax::SyntaxType> from_type_;
  Optional<syntax::SyntaxType> try_from_type_;
  Optional<syntax::SyntaxType> into_type_;
  Optional<syntax::SyntaxPath> remote_path_;
  IdentifierKind identifier_kind_ = IdentifierKind::NotIdentifier;
  Optional<syntax::SyntaxPath> crate_path_;
  bool packed_repr_flag_ = false;
  Optional<std::string> expecting_text_;
  bool non_exhaustive_flag_ = false;
};

// Never fails: every problem is reported to the collector and the record holds the defaults
// for whatever was not given or not accepted.
ContainerAttrs build_container_attrs(const ErrorCollector& collector,
                                     const syntax::ParsedItem& item);

}  // namespace tamro::internals
