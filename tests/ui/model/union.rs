// A union is rejected after its container attributes were read, on the whole item.
use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize)]
#[tamro(nope)]
pub union Bits {
    a: u8,
    b: u16,
}

#[derive(Deserialize)]
pub union Plain {
    a: u8,
}
