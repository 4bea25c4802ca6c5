#include "internals/attr_keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "attr_fixture.hpp"
#include "internals/attr_container.hpp"
#include "internals/attr_field.hpp"
#include "internals/attr_variant.hpp"
#include "internals/ctxt.hpp"

namespace {

using namespace tamro::internals;
namespace syntax = tamro::syntax;

const syntax::Identifier kPrivate("__private229", syntax::Span::call_site());

// Every word that is a key somewhere or that attribute paths are compared with.
const char* const kWords[] = {"tamro",
                              "alias",
                              "borrow",
                              "bound",
                              "content",
                              "crate",
                              "default",
                              "deny_unknown_fields",
                              "deserialize",
                              "deserialize_with",
                              "expecting",
                              "field_identifier",
                              "flatten",
                              "from",
                              "getter",
                              "into",
                              "non_exhaustive",
                              "other",
                              "remote",
                              "rename",
                              "rename_all",
                              "rename_all_fields",
                              "repr",
                              "serialize",
                              "serialize_with",
                              "skip",
                              "skip_deserializing",
                              "skip_serializing",
                              "skip_serializing_if",
                              "tag",
                              "transparent",
                              "try_from",
                              "untagged",
                              "variant_identifier",
                              "with"};

// The keys of each level; every other word is unknown there.
const std::set<std::string> kContainerKeys = {"rename",
                                              "rename_all",
                                              "rename_all_fields",
                                              "transparent",
                                              "deny_unknown_fields",
                                              "default",
                                              "bound",
                                              "untagged",
                                              "tag",
                                              "content",
                                              "from",
                                              "try_from",
                                              "into",
                                              "remote",
                                              "field_identifier",
                                              "variant_identifier",
                                              "crate",
                                              "expecting"};
const std::set<std::string> kVariantKeys = {
    "rename",           "alias",  "rename_all", "skip", "skip_deserializing",
    "skip_serializing", "other",  "bound",      "with", "serialize_with",
    "deserialize_with", "borrow", "untagged"};
const std::set<std::string> kFieldKeys = {"rename",
                                          "alias",
                                          "default",
                                          "skip_serializing",
                                          "skip_deserializing",
                                          "skip",
                                          "skip_serializing_if",
                                          "serialize_with",
                                          "deserialize_with",
                                          "with",
                                          "bound",
                                          "borrow",
                                          "getter",
                                          "flatten"};

// The messages of `#[tamro(WORD)]` at one level: on an enum, on its newtype variant, on a field.
std::vector<std::string> messages_at(AttrLevel level, const std::string& word) {
  const std::string attribute = "#[tamro(" + word + ")]";
  const std::string source = level == AttrLevel::Container ? attribute + " enum E { A(u8) }"
                             : level == AttrLevel::Variant
                                 ? "enum E<'a> { " + attribute + " A(&'a str) }"
                                 : "struct S<'a> { " + attribute + " f: &'a str }";
  tamro::testing::SourceItem item(source);
  ErrorCollector collector = ErrorCollector::start();
  if (level == AttrLevel::Container) {
    build_container_attrs(collector, item.item);
  } else if (level == AttrLevel::Variant) {
    build_variant_attrs(collector, item.item.enum_body()->variants.front());
  } else {
    build_field_attrs(collector, 0, item.item.struct_body()->fields.fields.front(), nullptr,
                      FieldDefault::absent(), kPrivate);
  }
  return tamro::testing::finish_and_describe(collector, item.names);
}

struct LevelCase {
  AttrLevel level;
  const char* name;
  const std::set<std::string>* keys;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class KeyLevels : public ::testing::TestWithParam<LevelCase> {};

// A word is read at the levels that have it as a key (whatever its bare form then reports) and
// is an unknown attribute at every other level.
TEST_P(KeyLevels, words_are_keys_only_at_their_levels) {
  const LevelCase& c = GetParam();
  for (const char* word : kWords) {
    // Spanning the key: the second `tamro` of the source when the word is `tamro`.
    const std::string unknown = std::string("unknown tamro ") + c.name + " attribute `" + word +
                                "` @ " + word + (std::string(word) == "tamro" ? "#2" : "#1");
    const std::vector<std::string> messages = messages_at(c.level, word);
    const bool reported_unknown = !messages.empty() && messages.front() == unknown;
    EXPECT_EQ(reported_unknown, c.keys->count(word) == 0)
        << c.name << " `" << word << "`: " << tamro::testing::joined(messages);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyLevels,
                         ::testing::Values(LevelCase{AttrLevel::Container, "container",
                                                     &kContainerKeys},
                                           LevelCase{AttrLevel::Variant, "variant", &kVariantKeys},
                                           LevelCase{AttrLevel::Field, "field", &kFieldKeys}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
