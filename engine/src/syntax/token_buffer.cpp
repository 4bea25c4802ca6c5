/*
 * Turns token trees into one flat array of records and back, and completes arrays that a writer
 * fills token by token. Flattening puts a group's record right before its contents and keeps the
 * index past them in `end`, so a reader steps over a group in one jump. An empty `trees_` marks a
 * buffer of lexed tokens, whose groups have to be rebuilt from the records; otherwise they are
 * copied or moved from the trees.
 */
#include "syntax/token_buffer.hpp"

#include <utility>

namespace tamro::syntax {

// Checked only where pointers take 8 bytes, since the record holds one.
static_assert(sizeof(FlatToken) == 24 || sizeof(void*) != 8, "a token record grew");

TokenBuffer::TokenBuffer(const TokenSequence& tokens) { flatten(tokens); }

TokenBuffer TokenBuffer::taking_groups_of(TokenSequence& tokens) {
  TokenBuffer buffer(tokens);
  buffer.may_take_ = true;
  return buffer;
}

TokenBuffer TokenBuffer::owning(TokenSequence tokens) {
  TokenBuffer buffer;
  buffer.owned_tokens_.push_back(std::move(tokens));
  // Flattened after the move, so that the records point into the sequence the buffer keeps.
  buffer.flatten(buffer.owned_tokens_.front());
  return buffer;
}

void TokenBuffer::flatten(const TokenSequence& tokens) {
  // Walks over the sequences on the heap: however deep the input nests, nothing here recurses.
  // The first walk counts, so that the records are allocated once.
  List<const TokenSequence*> pending{&tokens};
  std::size_t count = 0;
  while (!pending.empty()) {
    const TokenSequence* sequence = pending.back();
    pending.pop_back();
    count += sequence->size();
    for (const TokenTree& t : *sequence) {
      if (t.kind == TokenKind::Group) pending.push_back(&t.stream);
    }
  }
  tokens_.resize(count);
  trees_.resize(count);
  struct Level {
    const TokenTree* next;
    const TokenTree* end;
    std::uint32_t group;  // record of the group being walked (unused for the whole sequence)
  };
  List<Level> open;
  open.push_back(Level{tokens.trees().data(), tokens.trees().data() + tokens.size(), 0});
  std::uint32_t written = 0;
  while (true) {
    Level& level = open.back();
    if (level.next == level.end) {
      if (open.size() == 1) break;
      // On entry `end` was just past the group's own record. In `a (b c) d` the group is record 1:
      // its `end` starts as 2 and is raised to 4 here.
      tokens_[level.group].end = written;
      open.pop_back();
      continue;
    }
    const TokenTree& t = *level.next++;
    FlatToken& f = tokens_[written++];
    f.kind = t.kind;
    f.delimiter = t.delimiter;
    f.spacing = t.spacing;
    f.punct = t.punct;
    f.span = t.span;
    f.set_text(t.text);
    f.end = written;
    trees_[written - 1] = &t;
    if (t.kind == TokenKind::Group) {
      // Has to follow `set_text`, which writes the same count field.
      f.set_children(static_cast<std::uint32_t>(t.stream.size()));
      const TokenTree* first = t.stream.trees().data();
      open.push_back(Level{first, first + t.stream.size(), written - 1});
    }
  }
}

TokenSequence TokenBuffer::sequence(std::uint32_t begin, std::uint32_t end) const {
  TokenSequence root;
  // The sequences of the lexed groups being built, innermost last, with where each ends.
  struct Building {
    TokenSequence tokens;
    Delimiter delimiter;
    Span span;
    std::uint32_t end;
  };
  List<Building> open;
  TokenSequence* out = &root;
  std::uint32_t top_level = 0;
  // Steps by `end`, so a group counts once: the five records of `a (b c) d` give 3.
  for (std::uint32_t k = begin; k < end; k = tokens_[k].end) ++top_level;
  root.reserve(top_level);
  std::uint32_t i = begin;
  while (true) {
    // A loop, since nested groups can end at the same index. An empty group is closed here right
    // after it was opened.
    while (!open.empty() && i == open.back().end) {
      Building done = std::move(open.back());
      open.pop_back();
      out = open.empty() ? &root : &open.back().tokens;
      out->push_group(done.delimiter, std::move(done.tokens), done.span);
    }
    if (i >= end) break;
    const FlatToken& t = tokens_[i];
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal: {
        TokenTree& tree = out->trees().emplace_back();
        tree.kind = t.kind;
        tree.span = t.span;
        tree.text = shared_text(t);
        ++i;
        break;
      }
      case TokenKind::Punct: {
        TokenTree& tree = out->trees().emplace_back();
        tree.punct = t.punct;
        tree.spacing = t.spacing;
        tree.span = t.span;
        ++i;
        break;
      }
      case TokenKind::Group:
        if (!trees_.empty()) {
          out->push_group(t.delimiter, trees_[i]->stream, t.span);
          i = t.end;
        } else {
          open.push_back(Building{TokenSequence(), t.delimiter, t.span, t.end});
          // Set again after each push and pop, as `open` may move its elements when it grows.
          out = &open.back().tokens;
          out->reserve(t.children());
          ++i;
        }
        break;
    }
  }
  return root;
}

TokenSequence TokenBuffer::group_contents(std::uint32_t index, bool take) const {
  const FlatToken& group = tokens_[index];
  if (trees_.empty()) return sequence(index + 1, group.end);
  const TokenTree* tree = trees_[index];
  // Only a buffer made by `taking_groups_of` takes: its sequence was handed over as mutable.
  if (take && may_take_) return std::move(const_cast<TokenTree*>(tree)->stream);
  return tree->stream;
}

void TokenBufferWriter::grow() {
  const std::uint32_t used = written();
  // The constructor makes at least one record, so doubling adds room. The records may move, which
  // leaves references returned by `add` stale.
  out_.resize(out_.size() * 2);
  base_ = out_.data();
  next_ = base_ + used;
  limit_ = base_ + out_.size();
}

TokenBuffer TokenBufferWriter::finish() {
  out_.resize(written());
  for (std::size_t k = 0; k < kept_records_.size(); ++k) {
    // The kept texts are complete now, so their strings no longer move, and moving the buffer out
    // leaves them in place.
    out_[kept_records_[k]].set_text(buffer_.owned_texts()[k]);
  }
  return std::move(buffer_);
}

}  // namespace tamro::syntax
