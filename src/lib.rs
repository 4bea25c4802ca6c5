//! The `Serialize` and `Deserialize` derives of the tamro serialization framework.
//!
//! The expansion itself is done by the C++ engine under `engine/`, which `build.rs` compiles
//! into this crate; `bridge` carries the tokens across.

extern crate proc_macro;

mod bridge;

use proc_macro::TokenStream;

#[proc_macro_derive(Serialize, attributes(tamro))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    bridge::expand(bridge::DeriveKind::Serialize, input)
}

#[proc_macro_derive(Deserialize, attributes(tamro))]
pub fn derive_deserialize(input: TokenStream) -> TokenStream {
    bridge::expand(bridge::DeriveKind::Deserialize, input)
}
