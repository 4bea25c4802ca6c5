// A field whose type is not `Serialize` is reported at the field.
use tamro_derive::Serialize;

pub struct Opaque;

#[derive(Serialize)]
pub struct Named {
    pub fine: u8,
    pub opaque: Opaque,
}

#[derive(Serialize)]
pub struct Newtype(Opaque);

#[derive(Serialize)]
pub enum Variants {
    Tuple(u8, Opaque),
    Newtype(Opaque),
    Struct { opaque: Opaque },
}

#[derive(Serialize)]
#[tamro(tag = "type")]
pub enum Internal {
    Newtype(Opaque),
}
