/*
 * Compares attribute paths with the fixed key words and words the one duplicate report that all
 * the slot templates share.
 */
#include "internals/attr_slots.hpp"

#include <string>

#include "internals/ctxt.hpp"
#include "syntax/printer.hpp"

namespace tamro::internals {

bool path_is_attribute_word(const syntax::SyntaxPath& path, AttributeWord word) {
  // `::rename`, `tamro::rename` and `rename<T>` all fail, so a caller that tries each word in turn
  // treats them as unknown keys.
  return !path.leading_colon.has_value() && path.segments.size() == 1 &&
         path.segments[0].arguments.is_none() && path.segments[0].ident == word.text();
}

syntax::TokenSequence attribute_path_tokens(const syntax::SyntaxPath& path) {
  return syntax::to_tokens(path);
}

void report_duplicate_attribute(const ErrorCollector& collector,
                                const syntax::TokenSequence& tokens, AttributeWord key) {
  std::string message = "duplicate tamro attribute `";
  key.write_text(message);
  message += '`';
  collector.report_spanned(tokens, std::move(message));
}

}  // namespace tamro::internals
