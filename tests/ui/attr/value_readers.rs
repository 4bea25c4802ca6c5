// What may follow a key: a string after `=`, or the `serialize`/`deserialize` pair. Problems
// inside a well-formed item are reported and the walk goes on; malformed syntax ends the walk of
// that one list.
use std::borrow::Cow;
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(rename = 5, expecting = "then this is read")]
#[tamro(rename(serialize = 5))]
pub struct NotStrings;

#[derive(Serialize)]
#[tamro(rename(other = "x"), deny_unknown_fields = "never read")]
pub struct WrongPairKey;

#[derive(Serialize)]
#[tamro(rename)]
#[tamro(rename: "x")]
pub struct NoValue;

#[derive(Serialize)]
#[tamro(tag "t")]
#[tamro(tag = , content = "c")]
pub enum MissingEquals {
    A,
}

#[derive(Serialize)]
#[tamro(from = "Vec<", into = "u8 u8", remote = "a::", crate = "\"quoted\"")]
pub struct BadContents;

#[derive(Serialize)]
#[tamro(bound = "T", bound(serialize = "T: Clone", serialize = "T: Copy"))]
pub struct BadBounds<T> {
    pub t: T,
}

#[derive(Serialize)]
pub struct BadLifetimes<'a> {
    #[tamro(borrow = "'a + 'a")]
    pub a: &'a str,
    #[tamro(borrow = "+ 'a")]
    pub b: &'a str,
    #[tamro(borrow = "")]
    pub c: Cow<'a, str>,
    #[tamro(borrow)]
    pub d: u32,
    #[tamro(borrow = 'a)]
    pub e: &'a str,
}

#[derive(Serialize)]
#[tamro(tag = "t"x)]
pub struct SuffixedTag {
    pub a: u8,
}
