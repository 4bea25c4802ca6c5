// Getters read fields of a remote struct; anywhere else they are reported on the whole item.
use tamro_derive::Serialize;

#[derive(Serialize)]
pub enum InEnum {
    A(#[tamro(getter = "get")] u8),
}

#[derive(Serialize)]
pub struct NoRemote {
    #[tamro(getter = "get_a")]
    a: u8,
    #[tamro(getter = "get_b")]
    b: u8,
}
