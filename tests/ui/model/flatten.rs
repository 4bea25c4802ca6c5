// Flattening needs named fields: tuple and newtype shapes are reported on the field.
use tamro_derive::Serialize;

#[derive(Serialize)]
pub struct Tuple(#[tamro(flatten)] u8, u8);

#[derive(Serialize)]
pub struct Newtype(#[tamro(flatten, skip)] pub u8);

#[derive(Serialize)]
pub enum Variants {
    A(#[tamro(flatten)] u8, u8),
    B(#[tamro(flatten)] u8),
    C {
        #[tamro(flatten)]
        c: std::collections::BTreeMap<String, u8>,
    },
}
