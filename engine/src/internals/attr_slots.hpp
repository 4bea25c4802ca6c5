#pragma once

// Attribute slots: where the attribute builders collect each key's value while the #[tamro(...)]
// lists of one node are walked. Each key is accepted once per node; a repeated key is reported
// at the repeating path and the first value is kept. Also the fixed key words that attribute
// paths are compared with.

#include <string>
#include <string_view>
#include <utility>

#include "base/list.hpp"
#include "base/optional.hpp"
#include "syntax/ast.hpp"
#include "syntax/tokens.hpp"

namespace tamro::internals {

class ErrorCollector;

// A fixed key text. It is compared with attribute paths and names its slot in messages.
class AttributeWord {
 public:
  constexpr explicit AttributeWord(std::string_view text) : text_(text) {}
  constexpr std::string_view text() const { return text_; }
  // The bare text: no fill, no quotes.
  void write_text(std::string& sink) const { sink.append(text_); }

 private:
  std::string_view text_;
};

namespace words {
inline constexpr AttributeWord TAMRO{"tamro"};
inline constexpr AttributeWord ALIAS{"alias"};
inline constexpr AttributeWord BORROW{"borrow"};
inline constexpr AttributeWord BOUND{"bound"};
inline constexpr AttributeWord CONTENT{"content"};
inline constexpr AttributeWord CRATE{"crate"};
inline constexpr AttributeWord DEFAULT{"default"};
inline constexpr AttributeWord DENY_UNKNOWN_FIELDS{"deny_unknown_fields"};
inline constexpr AttributeWord DESERIALIZE{"deserialize"};
inline constexpr AttributeWord DESERIALIZE_WITH{"deserialize_with"};
inline constexpr AttributeWord EXPECTING{"expecting"};
inline constexpr AttributeWord FIELD_IDENTIFIER{"field_identifier"};
inline constexpr AttributeWord FLATTEN{"flatten"};
inline constexpr AttributeWord FROM{"from"};
inline constexpr AttributeWord GETTER{"getter"};
inline constexpr AttributeWord INTO{"into"};
inline constexpr AttributeWord NON_EXHAUSTIVE{"non_exhaustive"};
inline constexpr AttributeWord OTHER{"other"};
inline constexpr AttributeWord REMOTE{"remote"};
inline constexpr AttributeWord RENAME{"rename"};
inline constexpr AttributeWord RENAME_ALL{"rename_all"};
inline constexpr AttributeWord RENAME_ALL_FIELDS{"rename_all_fields"};
inline constexpr AttributeWord REPR{"repr"};
inline constexpr AttributeWord SERIALIZE{"serialize"};
inline constexpr AttributeWord SERIALIZE_WITH{"serialize_with"};
inline constexpr AttributeWord SKIP{"skip"};
inline constexpr AttributeWord SKIP_DESERIALIZING{"skip_deserializing"};
inline constexpr AttributeWord SKIP_SERIALIZING{"skip_serializing"};
inline constexpr AttributeWord SKIP_SERIALIZING_IF{"skip_serializing_if"};
inline constexpr AttributeWord TAG{"tag"};
inline constexpr AttributeWord TRANSPARENT{"transparent"};
inline constexpr AttributeWord TRY_FROM{"try_from"};
inline constexpr AttributeWord UNTAGGED{"untagged"};
inline constexpr AttributeWord VARIANT_IDENTIFIER{"variant_identifier"};
inline constexpr AttributeWord WITH{"with"};
}  // namespace words

// True when the path is exactly the word: no leading `::`, one segment, no arguments.
bool path_is_attribute_word(const syntax::SyntaxPath& path, AttributeWord word);

// The tokens of an attribute path, as a slot keeps them for its error spans.
syntax::TokenSequence attribute_path_tokens(const syntax::SyntaxPath& path);

// Reports "duplicate tamro attribute `KEY`" spanning `tokens`.
void report_duplicate_attribute(const ErrorCollector& collector,
                                const syntax::TokenSequence& tokens, AttributeWord key);

// A one-shot slot for one key of one node.
template <typename T>
class AttrSlot {
 public:
  static AttrSlot empty(const ErrorCollector& collector, AttributeWord key) {
    return AttrSlot(collector, key);
  }

  // A second value is reported as a duplicate at `path` and dropped; the first one stays.
  void store(const syntax::SyntaxPath& path, T value) {
    syntax::TokenSequence tokens = attribute_path_tokens(path);
    if (value_.has_value()) {
      report_duplicate_attribute(*collector_, tokens, key_);
      return;
    }
    tokens_ = std::move(tokens);
    value_.emplace(std::move(value));
  }

  void store_if_some(const syntax::SyntaxPath& path, Optional<T> value) {
    if (value.has_value()) store(path, std::move(*value));
  }

  // Stores only into an empty slot, silently, keeping the tokens as they are.
  void store_if_empty(T value) {
    if (!value_.has_value()) value_.emplace(std::move(value));
  }

  bool has_value() const { return value_.has_value(); }

  Optional<T> take() && { return std::move(value_); }

  Optional<std::pair<syntax::TokenSequence, T>> take_with_tokens() && {
    if (!value_.has_value()) return std::nullopt;
    return std::pair<syntax::TokenSequence, T>(std::move(tokens_), std::move(*value_));
  }

 private:
  AttrSlot(const ErrorCollector& collector, AttributeWord key)
      : collector_(&collector), key_(key) {}

  const ErrorCollector* collector_;
  AttributeWord key_;
  syntax::TokenSequence tokens_;
  Optional<T> value_;
};

// A slot for a key without a value: raised or not.
class FlagSlot {
 public:
  static FlagSlot empty(const ErrorCollector& collector, AttributeWord key) {
    return FlagSlot(collector, key);
  }

  void raise(const syntax::SyntaxPath& path) { slot_.store(path, Raised{}); }
  bool is_raised() const { return slot_.has_value(); }

  // The tokens of the path that raised the flag; absent when it was not raised.
  Optional<syntax::TokenSequence> take_with_tokens() && {
    auto taken = std::move(slot_).take_with_tokens();
    if (!taken.has_value()) return std::nullopt;
    return std::move(taken->first);
  }

 private:
  struct Raised {};
  FlagSlot(const ErrorCollector& collector, AttributeWord key)
      : slot_(AttrSlot<Raised>::empty(collector, key)) {}

  AttrSlot<Raised> slot_;
};

// Every value given for one key, in the order given. Only `single` reports duplicates.
template <typename T>
class MultiAttrSlot {
 public:
  static MultiAttrSlot empty(const ErrorCollector& collector, AttributeWord key) {
    return MultiAttrSlot(collector, key);
  }

  // The duplicate tokens are always those of the second value pushed.
  void push(const syntax::SyntaxPath& path, T value) {
    if (values_.size() == 1) duplicate_tokens_ = attribute_path_tokens(path);
    values_.push_back(std::move(value));
  }

  // More than one value: one duplicate report at the second value's path, and nothing.
  Optional<T> single() && {
    if (values_.size() > 1) {
      report_duplicate_attribute(*collector_, duplicate_tokens_, key_);
      return std::nullopt;
    }
    if (values_.empty()) return std::nullopt;
    return std::move(values_.front());
  }

  List<T> take_all() && { return std::move(values_); }

 private:
  MultiAttrSlot(const ErrorCollector& collector, AttributeWord key)
      : collector_(&collector), key_(key) {}

  const ErrorCollector* collector_;
  AttributeWord key_;
  syntax::TokenSequence duplicate_tokens_;
  List<T> values_;
};

}  // namespace tamro::internals
