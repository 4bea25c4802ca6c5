/*
 * Checks the code that wraps a generated implementation: the const block that binds `_tamro`, the
 * allow attributes derived from the item, and the final assembly. Items come from Rust source
 * text, either parsed on their own or built into a model where container attributes matter.
 * Expansions are compared after compact has removed the blanks, so neighbouring words run
 * together, as in `externcratetamroas_tamro`.
 */
#include "gen/const_block.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gen/quote.hpp"
#include "model_fixture.hpp"
#include "syntax/parser.hpp"
#include "syntax_fixture.hpp"

namespace tamro::gen {
namespace {

using internals::DeriveKind;
using testing::BuiltModel;
using testing::compact;

TEST(ConstBlock, frame_with_and_without_a_crate_path) {
  // A null path selects `extern crate tamro as _tamro`. The second expectation shows a given path
  // replacing it by `use other::path as _tamro`, without the lint allowance that goes with `extern
  // crate`.
  EXPECT_EQ(compact(enclose_in_const_block(nullptr, quote("IMPL"))),
            "#[doc(hidden)]#[allow(non_upper_case_globals,unused_attributes,unused_qualifications,"
            "clippy::absolute_paths,)]const_:()={#[allow(unused_extern_crates,clippy::useless_"
            "attribute)]externcratetamroas_tamro;_tamro::__require_tamro_not_tamro_core!();IMPL};");
  BuiltModel built("#[tamro(crate = \"other::path\")] struct S;", DeriveKind::Serialize);
  ASSERT_TRUE(built.model());
  EXPECT_EQ(compact(enclose_in_const_block(built.model()->attributes.crate_path(), quote("IMPL"))),
            "#[doc(hidden)]#[allow(non_upper_case_globals,unused_attributes,unused_qualifications,"
            "clippy::absolute_paths,)]const_:()={useother::pathas_tamro;_tamro::__require_tamro_"
            "not_tamro_core!();IMPL};");
}

TEST(DeprecationAllowance, deprecated_or_allowed_on_the_item_or_a_variant) {
  struct Case {
    const char* source;
    bool allowed;
  };
  // The attribute counts on the item or on a variant, but not on a field. The last allow cases pin
  // the reading order of the list: `deprecated` before `x = 1` is found, while after it the name
  // is no longer reached.
  const std::vector<Case> cases = {
      {"#[deprecated] struct S;", true},
      {"#[deprecated(note = \"x\")] struct S;", true},
      {"#[deprecated = \"x\"] struct S;", true},
      {"#[allow(deprecated)] struct S;", true},
      {"#[allow(unused_qualifications, deprecated)] struct S;", true},
      {"enum E { A, #[deprecated] B }", true},
      {"struct S { #[deprecated] a: u8 }", false},
      {"#[warn(deprecated)] struct S;", false},
      {"#[allow(clippy::deprecated)] struct S;", false},
      {"#[allow(deprecated = \"x\")] struct S;", false},
      {"#[allow(x = 1, deprecated)] struct S;", false},
      {"#[allow(deprecated, x = 1)] struct S;", true},
      {"struct S;", false},
  };
  for (const Case& c : cases) {
    const syntax::ParsedItem item = testing::parse_source(c.source);
    const tamro::Optional<syntax::TokenSequence> allowance = deprecation_allowance(item);
    EXPECT_EQ(allowance.has_value(), c.allowed) << c.source;
    if (allowance) {
      EXPECT_EQ(compact(*allowance), "#[allow(deprecated)]");
    }
  }
}

TEST(InvisibleBlockAllowance, a_macro_block_as_a_const_argument_or_length) {
  struct Case {
    const char* source;  // `«...»` an invisible group
    bool allowed;
  };
  // The block must be braced, lie inside an invisible group, nested or not, and stand as a generic
  // argument or array length. A visible `{ 2 }`, an invisible `2`, a const parameter's default and
  // a discriminant give no allowance.
  const std::vector<Case> cases = {
      {"struct S(Arr<«{ 2 }»>);", true},
      {"struct S { a: Vec<[u8; «{ 2 }»]> }", true},
      {"enum E { A(Option<Arr<««{ 2 }»»>>) }", true},
      {"struct S<T: Tr<«{ 2 }»>>(T);", true},
      {"struct S<T>(T) where T: Tr<N = «{ 2 }»>;", true},
      {"struct S(Box<dyn Fn(Arr<«{ 2 }»>)>);", true},
      {"struct S(Arr<{ 2 }>, [u8; { 2 }]);", false},
      {"struct S(Arr<«2»>, [u8; «2»], «u8»);", false},
      {"struct S<const N: usize = «{ 2 }»>;", false},
      {"enum E { A = «{ 2 }» }", false},
  };
  for (const Case& c : cases) {
    tamro::Result<syntax::ParsedItem> item = syntax::parse_item(testing::macro_tokens(c.source));
    ASSERT_TRUE(item.ok()) << c.source;
    const tamro::Optional<syntax::TokenSequence> allowance = invisible_block_allowance(*item);
    EXPECT_EQ(allowance.has_value(), c.allowed) << c.source;
    if (allowance) {
      EXPECT_EQ(compact(*allowance), "#[allow(unused_braces)]");
    }
  }
}

TEST(FinishExpansion, trait_implementation_or_inherent_function) {
  BuiltModel plain("#[deprecated] struct S<T> { a: T }", DeriveKind::Serialize);
  ASSERT_TRUE(plain.model());
  // The two `<T>` parts land after `impl` and after `S`, the where clause before the body, and the
  // trait path before `for`.
  const std::string trait_form = compact(finish_expansion(
      *plain.model(), plain.item(),
      ImplHead{quote("<T>"), quote("<T>"), quote("where T: X"), quote("_tamro::Serialize")},
      quote("fn m() {}")));
  // The expected run ends in `}};`, which closes the implementation and then the const block, so
  // the implementation must be the last thing in the block.
  EXPECT_NE(trait_form.find("#[automatically_derived]#[allow(deprecated)]impl<T>_tamro::"
                            "SerializeforS<T>whereT:X{fnm(){}}};"),
            std::string::npos)
      << trait_form;
  BuiltModel remote("#[tamro(remote = \"Other\")] struct L { a: u8 }", DeriveKind::Serialize);
  ASSERT_TRUE(remote.model());
  EXPECT_TRUE(remote_usage_markers(*remote.model(), false).has_value());
  EXPECT_FALSE(remote_usage_markers(*plain.model(), false).has_value());
  // The trait path is passed here too, but with a remote type the expected form is a plain `impl
  // L` that does not name it.
  const std::string inherent = compact(
      finish_expansion(*remote.model(), remote.item(),
                       ImplHead{{}, {}, {}, quote("_tamro::Serialize")}, quote("fn m() {}")));
  EXPECT_NE(inherent.find("#[automatically_derived]implL{fnm(){}}};"), std::string::npos)
      << inherent;
}

}  // namespace
}  // namespace tamro::gen
