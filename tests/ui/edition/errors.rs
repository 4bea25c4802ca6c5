// edition: 2015 2018 2021
// The derive's own messages read the same in every edition: in a 2015 crate the path of the
// error invocation must not resolve through the crate root.
#[macro_use]
extern crate tamro_derive;

// A module of the crate root named like the library the invocation comes from.
mod core {}

#[derive(Serialize)]
#[tamro(non_exhaustive)]
pub struct UnknownKey;

#[derive(Deserialize)]
#[tamro(transparent)]
pub struct TransparentPair {
    pub a: u8,
    pub b: u8,
}

#[derive(Serialize)]
pub union NoUnions {
    pub a: u8,
}

#[derive(Serialize, Deserialize)]
pub struct TwoErrors {
    #[tamro(rename = 1, skip_serializing_if)]
    pub a: u8,
}
