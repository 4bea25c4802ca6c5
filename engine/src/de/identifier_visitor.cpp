#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/list.hpp"
#include "de/de_target.hpp"
#include "gen/quote.hpp"
#include "gen/values.hpp"
#include "syntax/printer.hpp"

namespace tamro::de {
namespace {

// Describes one generated method. The row visit_u8, u8, U8 gives `visit_u8` with a `u8` parameter,
// returning `__Field::__other` around `Content::U8(__value)`. All three strings become Rust
// identifiers, so each must be a single valid one.
struct CaptureMethod {
  const char* name;
  const char* param;
  const char* kind;
};

// Every scalar a key can be, captured as content for the flattened fields.
constexpr CaptureMethod kCaptureMethods[] = {
    {"visit_bool", "bool", "Bool"}, {"visit_i8", "i8", "I8"},    {"visit_i16", "i16", "I16"},
    {"visit_i32", "i32", "I32"},    {"visit_i64", "i64", "I64"}, {"visit_u8", "u8", "U8"},
    {"visit_u16", "u16", "U16"},    {"visit_u32", "u32", "U32"}, {"visit_u64", "u64", "U64"},
    {"visit_f32", "f32", "F32"},    {"visit_f64", "f64", "F64"}, {"visit_char", "char", "Char"},
};

syntax::Identifier call_site_ident(const char* text) {
  return syntax::Identifier(std::string(text), syntax::Span::call_site());
}

// Strings and bytes are absent because they can still match a field name and go through
// name_method. A number cannot: key 0 arriving as a u64 becomes `Content::U64(0)`, even when a
// first field exists.
TokenSequence capture_methods() {
  TokenSequence out;
  for (const CaptureMethod& method : kCaptureMethods) {
    out.append(gen::quote(R"rs(
        fn #name<__E>(self, __value: #param) -> PRIVATE::Result<Self::Value, __E>
        where
            __E: _tamro::de::Error,
        {
            PRIVATE::Ok(__Field::__other(PRIVATE::de::Content::#kind(__value)))
        }
    )rs",
                          {{"name", call_site_ident(method.name)},
                           {"param", call_site_ident(method.param)},
                           {"kind", call_site_ident(method.kind)}}));
  }
  // Written apart from the table because visit_unit has no parameter and `Content::Unit` no
  // payload.
  out.append(gen::quote(R"rs(
      fn visit_unit<__E>(self) -> PRIVATE::Result<Self::Value, __E>
      where
          __E: _tamro::de::Error,
      {
          PRIVATE::Ok(__Field::__other(PRIVATE::de::Content::Unit))
      }
  )rs"));
  return out;
}

// `k` is the position in the entry list: entries a and b give arms 0 and 1. Reordering the entries
// therefore changes which index selects which member.
TokenSequence identifier_index_arm(const TokenSequence& value_path, std::size_t k,
                                   const IdentifierEntry& entry) {
  return gen::quote(
      "#k => PRIVATE::Ok(#value_path::#ident),",
      {{"k", syntax::u64_lit(k)}, {"value_path", value_path}, {"ident", entry.ident}});
}

// The string and byte-string arms of one entry, one per alias that no earlier entry accepts: the
// earlier arm would apply anyway, and an unreachable arm warns in the user's crate.
void identifier_name_arms(const TokenSequence& value_path, const IdentifierEntry& entry,
                          std::unordered_set<std::string_view>& seen, TokenSequence& str_arms,
                          TokenSequence& bytes_arms) {
  for (const internals::SpannedName& alias : *entry.aliases) {
    // `seen` is shared by all entries, so the first to claim a name keeps it. With aliases a and x
    // on one entry and b and x on the next, the second gets an arm for b only. The set holds
    // views, so the alias texts must outlive it.
    if (!seen.insert(alias.text).second) continue;
    // Both kinds of arm come from the same pass and the same template, so the string and byte
    // methods accept exactly the same names.
    constexpr std::string_view arm = "#literal => PRIVATE::Ok(#value_path::#ident),";
    str_arms.append(gen::quote(arm, {{"literal", gen::name_literal(alias)},
                                     {"value_path", value_path},
                                     {"ident", entry.ident}}));
    bytes_arms.append(gen::quote(arm, {{"literal", syntax::byte_string_lit(alias.text)},
                                       {"value_path", value_path},
                                       {"ident", entry.ident}}));
  }
}

TokenSequence visit_u64_method(const List<IdentifierEntry>& entries,
                               const IdentifierVisitorSpec& spec) {
  List<TokenSequence> arms;
  arms.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    arms.push_back(identifier_index_arm(spec.value_path, k, entries[k]));
  }
  TokenSequence fallback;
  // The same fallthrough tokens are used where `__value` is a u64, a string and a byte slice, so
  // they must compile for each.
  if (spec.fallthrough) {
    fallback = *spec.fallthrough;
  } else {
    // With three field entries the text reads "field index 0 <= i < 3". With none the bound is 0
    // and every index is refused.
    const std::string index_text = std::string(spec.is_variant ? "variant" : "field") +
                                   " index 0 <= i < " + std::to_string(entries.size());
    fallback = gen::quote(R"rs(
        PRIVATE::Err(_tamro::de::Error::invalid_value(
            _tamro::de::Unexpected::Unsigned(__value),
            &#index_text,
        ))
    )rs",
                          {{"index_text", index_text}});
  }
  return gen::quote(R"rs(
      fn visit_u64<__E>(self, __value: u64) -> PRIVATE::Result<Self::Value, __E>
      where
          __E: _tamro::de::Error,
      {
          match __value {
              #(#arms)*
              _ => #fallback,
          }
      }
  )rs",
                    {{"arms", std::move(arms)}, {"fallback", std::move(fallback)}});
}

// `visit_str`, `visit_bytes` or a borrowed form: PARAM is the parameter type, PRELUDE the
// statements before FALLTHROUGH in the unmatched arm.
TokenSequence name_method(const char* name, TokenSequence param, TokenSequence arms,
                          TokenSequence prelude, const TokenSequence& fallthrough) {
  // The prelude sits inside the unmatched arm because it may rebind `__value`: the match must see
  // the raw parameter, and a recognised name should not pay for a copy.
  return gen::quote(R"rs(
      fn #name<__E>(self, __value: #param) -> PRIVATE::Result<Self::Value, __E>
      where
          __E: _tamro::de::Error,
      {
          match __value {
              #arms
              _ => {
                  #prelude
                  #fallthrough
              }
          }
      }
  )rs",
                    {{"name", call_site_ident(name)},
                     {"param", std::move(param)},
                     {"arms", std::move(arms)},
                     {"prelude", std::move(prelude)},
                     {"fallthrough", fallthrough}});
}

TokenSequence when(bool condition, std::string_view tmpl) {
  return condition ? gen::quote(tmpl) : TokenSequence();
}

}  // namespace

CodeFragment make_identifier_visitor_methods(const List<IdentifierEntry>& entries,
                                             const IdentifierVisitorSpec& spec) {
  const std::string_view expecting =
      spec.expecting ? *spec.expecting
                     : (spec.is_variant ? "variant identifier" : "field identifier");
  // Capture only rebinds `__value` as Content; turning that into a member is up to the caller's
  // fallthrough. Without one, the default error below would be handed a Content in place of text.
  const bool capture = spec.collect_other;
  // Unmatched bytes become text for the default error.
  const bool lossy = !spec.fallthrough && !capture;
  TokenSequence fallthrough;
  if (spec.fallthrough) {
    fallthrough = *spec.fallthrough;
  } else if (spec.is_variant) {
    // The default errors name the VARIANTS or FIELDS constant, which the code around the visitor
    // must declare whenever no fallthrough is given.
    fallthrough = gen::quote("PRIVATE::Err(_tamro::de::Error::unknown_variant(__value, VARIANTS))");
  } else {
    fallthrough = gen::quote("PRIVATE::Err(_tamro::de::Error::unknown_field(__value, FIELDS))");
  }
  TokenSequence str_arms;
  TokenSequence bytes_arms;
  std::unordered_set<std::string_view> seen;
  for (const IdentifierEntry& entry : entries) {
    identifier_name_arms(spec.value_path, entry, seen, str_arms, bytes_arms);
  }
  // Unknown bytes need not be valid UTF-8, so invalid sequences are replaced to let the error show
  // a name. A fallthrough or a capture must get the bytes unchanged.
  const TokenSequence lossy_stmt = when(lossy, "let __value = &PRIVATE::from_utf8_lossy(__value);");

  TokenSequence out = expecting_method(expecting);
  // Both sides define visit_u64, so only one of them may be emitted into the same implementation.
  out.append(capture ? capture_methods() : visit_u64_method(entries, spec));
  // The arms are copied here and for visit_bytes, because the borrowed forms below may still need
  // them and move them at their last use.
  out.append(name_method(
      "visit_str", gen::quote("&str"), str_arms,
      when(capture,
           "let __value = PRIVATE::de::Content::String(PRIVATE::ToString::to_string(__value));"),
      fallthrough));
  // `lossy` requires that capture is off, so at most one of the two statements is present and
  // `__value` is rebound once at most.
  TokenSequence bytes_prelude = lossy_stmt;
  bytes_prelude.append(
      when(capture, "let __value = PRIVATE::de::Content::ByteBuf(__value.to_vec());"));
  out.append(name_method("visit_bytes", gen::quote("&[u8]"), bytes_arms, std::move(bytes_prelude),
                         fallthrough));
  // Borrowed forms are worth emitting only when the unmatched result can hold on to the input,
  // either through its own fallthrough or as captured content.
  if (spec.borrowed_fallthrough || capture) {
    // Under capture the plain fallthrough serves both forms, since the prelude has already made
    // `__value` a Content.
    const TokenSequence& borrowed =
        spec.borrowed_fallthrough ? *spec.borrowed_fallthrough : fallthrough;
    const TokenSequence lifetime = syntax::to_tokens(spec.lifetime);
    out.append(
        name_method("visit_borrowed_str", gen::quote("&#lifetime str", {{"lifetime", lifetime}}),
                    std::move(str_arms),
                    when(capture, "let __value = PRIVATE::de::Content::Str(__value);"), borrowed));
    // `Content::Bytes` keeps the slice of the input itself, as `Content::Str` does above, where
    // the plain methods copy into an owned value.
    TokenSequence borrowed_bytes_prelude = lossy_stmt;
    borrowed_bytes_prelude.append(
        when(capture, "let __value = PRIVATE::de::Content::Bytes(__value);"));
    out.append(name_method("visit_borrowed_bytes",
                           gen::quote("&#lifetime [u8]", {{"lifetime", lifetime}}),
                           std::move(bytes_arms), std::move(borrowed_bytes_prelude), borrowed));
  }
  return CodeFragment::statement_block(std::move(out));
}

}  // namespace tamro::de
