// Field keys: unknown keys end their list; listed lifetimes must be lifetimes of the field's
// type; a newtype variant's `borrow` counts as its field's own.
use tamro_derive::Serialize;

#[derive(Serialize)]
pub struct Fields<'a, 'b> {
    #[tamro(unknown, rename = "never read")]
    #[tamro(crate::x)]
    pub a: u8,
    #[tamro(borrow = "'b")]
    pub b: &'a str,
    #[tamro(borrow = "'c + 'b")]
    pub c: &'a &'b str,
    pub d: &'b str,
}

#[derive(Serialize)]
pub enum Newtype<'a> {
    #[tamro(borrow)]
    V(#[tamro(borrow)] &'a str),
    #[tamro(borrow = "'x")]
    W(&'a str),
}
