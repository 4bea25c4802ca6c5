// `other` and identifier enums: each variant is judged by the first rule that applies, and
// reported on the whole variant.
use tamro_derive::Deserialize;

#[derive(Deserialize)]
#[tamro(variant_identifier)]
pub enum VariantId {
    A,
    #[tamro(other)]
    B,
    C(u8),
}

#[derive(Deserialize)]
#[tamro(untagged)]
pub enum Untagged {
    A(u8),
    #[tamro(other)]
    B,
}

#[derive(Deserialize)]
pub enum Others {
    #[tamro(other)]
    A,
    #[tamro(other)]
    B(u8),
    #[tamro(other)]
    C,
}

#[derive(Deserialize)]
#[tamro(field_identifier)]
pub enum FieldId {
    A(String),
    B { x: u8 },
    C(u8, u8),
    D,
    E(String),
}
