/*
 * Builds the body that deserializes a unit struct: a visitor whose only input method is
 * `visit_unit`, followed by the call that hands it to the deserializer.
 */
#include <string>
#include <utility>

#include "de/de_target.hpp"
#include "gen/values.hpp"

namespace tamro::de {

CodeFragment de_unit_struct_body(const DeTarget& target, const Container& container) {
  const ContainerAttrs& attrs = container.attributes;
  const std::string expecting = attrs.expecting_text() ? std::string(*attrs.expecting_text())
                                                       : "unit struct " + target.display_name();
  // `visit_unit` receives no data, so it returns the struct's value path as the finished value.
  TokenSequence out = visitor_frame(target, expecting, target.quote(R"rs(
      #[inline]
      fn visit_unit<__E>(self) -> PRIVATE::Result<Self::Value, __E>
      where
          __E: _tamro::de::Error,
      {
          PRIVATE::Ok(#value_path)
      }
  )rs"));
  // Placed after the visitor items, as the block's tail expression.
  out.append(target.quote(
      "_tamro::Deserializer::deserialize_unit_struct(__deserializer, #name, #visitor,)",
      {{"name", gen::name_literal(attrs.naming().name_when_deserializing())}}));
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
