// What only the Deserialize derive rejects: an unsized last field (on the whole item) and a
// lifetime parameter named 'de (on that lifetime), in that order.
use std::borrow::Cow;
use tamro_derive::Deserialize;

#[derive(Deserialize)]
pub struct Unsized {
    len: u8,
    data: [u8],
}

#[derive(Deserialize)]
pub struct Boxed {
    data: Box<[u8]>,
}

#[derive(Deserialize)]
pub struct NamedDe<'a, 'de> {
    a: &'a str,
    b: Cow<'de, str>,
}

#[derive(Deserialize)]
pub struct Both<'de> {
    x: &'de u8,
    data: [u8],
}

#[derive(Deserialize)]
pub struct BorrowsStatic<'de> {
    s: &'static str,
    x: std::marker::PhantomData<&'de u8>,
}
