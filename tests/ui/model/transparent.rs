// Transparency needs exactly one field to forward to, chosen by the derive being run.
use std::marker::PhantomData;
use tamro_derive::{Deserialize, Serialize};

#[derive(Deserialize)]
#[tamro(transparent, from = "u8", try_from = "u16", into = "u32")]
pub enum Conversions {
    A(u8),
}

#[derive(Serialize)]
#[tamro(transparent)]
pub struct Unit;

#[derive(Serialize)]
#[tamro(transparent)]
pub struct Two {
    a: u8,
    b: u8,
}

#[derive(Serialize)]
#[tamro(transparent)]
pub struct OnlyPhantomSer {
    p: PhantomData<u8>,
}

#[derive(Deserialize)]
#[tamro(transparent)]
pub struct OnlyPhantomDe(PhantomData<u8>);

#[derive(Deserialize)]
#[tamro(transparent)]
pub struct Defaulted {
    #[tamro(default)]
    a: u8,
}

#[derive(Serialize)]
#[tamro(transparent)]
pub struct DefaultedSer {
    #[tamro(default)]
    a: u8,
    p: PhantomData<u8>,
}
