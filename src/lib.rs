#![doc = include_str!("../README.md")]

// The expansion itself is done by the C++ engine under `engine/`, which `build.rs` compiles into
// this crate; `tamro_derive_bridge` (under `bridge/`) carries the tokens across. The bridge is a
// crate of its own so that cargo compiles it while the build script compiles the engine, leaving
// only this table and the link to the end of the build. The crate's documentation is the README,
// so that its examples run as doctests and stay true.

extern crate proc_macro;

use proc_macro::TokenStream;
use std::os::raw::{c_int, c_uchar, c_void};
use tamro_derive_bridge::{expand, DeriveKind, Sink};

extern "C" {
    // engine/src/bridge/entry.hpp
    fn tamro_engine_expand(
        kind: u32,
        input: *const c_uchar,
        input_length: usize,
        sink: Sink,
        context: *mut c_void,
    ) -> c_int;
}

/// Derives `tamro::Serialize`: one `impl Serialize for Type` (or, with `remote`, an inherent
/// `serialize` function on the mirror type), steered by `#[tamro(...)]` attributes on the
/// container, its variants and its fields.
///
/// ```
/// use tamro_derive::Serialize;
///
/// #[derive(Serialize)]
/// #[tamro(rename_all = "camelCase")]
/// struct Reply {
///     status_code: u16,
///     #[tamro(skip_serializing_if = "Option::is_none")]
///     detail: Option<String>,
/// }
///
/// let tokens = tamro_test::to_tokens(&Reply { status_code: 200, detail: None }).unwrap();
/// assert_eq!(tokens[1], tamro_test::Token::Str("statusCode"));
/// ```
///
/// The attributes, the signatures of the functions they name and the representations of enums
/// are described in the [crate documentation](crate).
#[proc_macro_derive(Serialize, attributes(tamro))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    // SAFETY: the engine's entry, as `expand` asks.
    unsafe { expand(tamro_engine_expand, DeriveKind::Serialize, input) }
}

/// Derives `tamro::Deserialize<'de>`: one `impl<'de> Deserialize<'de> for Type` (bounded by the
/// lifetimes the type borrows from the input, or for `'static` alone when a field borrows
/// `'static`; with `remote`, an inherent `deserialize` function on the mirror type), steered by
/// `#[tamro(...)]` attributes on the container, its variants and its fields.
///
/// ```
/// use tamro_derive::Deserialize;
/// use tamro_test::{from_tokens, Token};
///
/// #[derive(Debug, PartialEq, Deserialize)]
/// #[tamro(tag = "type")]
/// enum Message<'a> {
///     Ping,
///     Text { body: &'a str },
/// }
///
/// let tokens = [
///     Token::Map { len: None },
///     Token::Str("type"),
///     Token::Str("Text"),
///     Token::Str("body"),
///     Token::Str("hi"),
///     Token::MapEnd,
/// ];
/// assert_eq!(from_tokens::<Message>(&tokens).unwrap(), Message::Text { body: "hi" });
/// ```
///
/// The attributes, the signatures of the functions they name and the representations of enums
/// are described in the [crate documentation](crate).
#[proc_macro_derive(Deserialize, attributes(tamro))]
pub fn derive_deserialize(input: TokenStream) -> TokenStream {
    // SAFETY: the engine's entry, as `expand` asks.
    unsafe { expand(tamro_engine_expand, DeriveKind::Deserialize, input) }
}
