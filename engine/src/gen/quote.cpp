#include "gen/quote.hpp"

#include <string>
#include <utility>

#include "internals/private_path.hpp"

namespace tamro::gen {

syntax::QuoteFrame base_frame() {
  syntax::QuoteFrame frame;
  syntax::QuoteWord word;
  word.word = "PRIVATE";
  // Borrowed texts: the frame is shared by every thread, and a shared text's count is not
  // atomic.
  word.segments.emplace_back(syntax::TokenText::borrowed(internals::framework_alias),
                             syntax::Span::call_site());
  word.segments.push_back(internals::private_runtime_ident());
  word.keeps_span = {false, true};
  frame.add_word(std::move(word));
  return frame;
}

namespace {

// Built once: a derive quotes through it a hundred times and more.
const syntax::QuoteFrame& shared_base_frame() {
  static const syntax::QuoteFrame frame = base_frame();
  return frame;
}

}  // namespace

syntax::TokenSequence quote(std::string_view tmpl, syntax::QuoteArgs args) {
  return syntax::quote(shared_base_frame(), tmpl, args);
}

syntax::TokenSequence quote_spanned(syntax::Span span, std::string_view tmpl,
                                    syntax::QuoteArgs args) {
  return syntax::quote_spanned(shared_base_frame(), span, tmpl, args);
}

}  // namespace tamro::gen
