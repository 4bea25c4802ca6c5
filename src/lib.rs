//! The `Serialize` and `Deserialize` derives of the tamro serialization framework.
//!
//! The expansion itself is done by the C++ engine under `engine/`, which `build.rs` compiles
//! into this crate; `tamro_derive_bridge` (under `bridge/`) carries the tokens across. The bridge
//! is a crate of its own so that cargo compiles it while the build script compiles the engine,
//! leaving only this table and the link to the end of the build.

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

#[proc_macro_derive(Serialize, attributes(tamro))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    // SAFETY: the engine's entry, as `expand` asks.
    unsafe { expand(tamro_engine_expand, DeriveKind::Serialize, input) }
}

#[proc_macro_derive(Deserialize, attributes(tamro))]
pub fn derive_deserialize(input: TokenStream) -> TokenStream {
    // SAFETY: the engine's entry, as `expand` asks.
    unsafe { expand(tamro_engine_expand, DeriveKind::Deserialize, input) }
}
