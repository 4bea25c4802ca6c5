// A with-function writes the whole variant, so neither the variant nor its fields may skip.
use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize)]
pub enum Ser {
    #[tamro(serialize_with = "write_a", skip_serializing)]
    A(
        #[tamro(skip_serializing, skip_serializing_if = "is_zero")] u8,
        #[tamro(skip)] u8,
    ),
}

#[derive(Deserialize)]
pub enum De {
    #[tamro(deserialize_with = "read_b", skip)]
    B {
        #[tamro(skip_deserializing)]
        x: u8,
        y: u8,
    },
}

#[derive(Serialize)]
pub enum With {
    #[tamro(with = "module")]
    C(#[tamro(skip)] u8),
}
