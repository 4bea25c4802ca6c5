// Variant keys: unknown keys end their list, `borrow` only on newtype variants, rename rules.
use tamro_derive::Serialize;

#[derive(Serialize)]
pub enum Variants<'a> {
    #[tamro(unknown, rename = "never read")]
    #[tamro(a::b)]
    A,
    #[tamro(borrow)]
    B { x: &'a str },
    #[tamro(borrow = "")]
    C(&'a str, u8),
    #[tamro(borrow)]
    D(&'a str),
    #[tamro(rename_all = "lower")]
    E { x: u8 },
    #[tamro(skip_serializing = true)]
    F,
}
