// edition: 2015 2018 2021
// Every shape the derive writes compiles in every edition.
#[macro_use]
extern crate tamro_derive;
extern crate tamro;

use tamro::{Deserializer, Serializer};

fn ser_u8<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u8(*value)
}

fn de_u8<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    <u8 as tamro::Deserialize>::deserialize(deserializer)
}

#[derive(Serialize, Deserialize)]
pub struct Named<'a, T> {
    #[tamro(serialize_with = "ser_u8", deserialize_with = "de_u8")]
    pub a: u8,
    #[tamro(borrow)]
    pub b: &'a str,
    #[tamro(default, skip_serializing_if = "Option::is_none")]
    pub c: Option<T>,
    #[tamro(flatten)]
    pub d: Inner,
}

#[derive(Serialize, Deserialize)]
#[tamro(deny_unknown_fields)]
pub struct Inner {
    pub x: i32,
}

#[derive(Serialize, Deserialize)]
pub struct Tuple(pub u8, pub String);

#[derive(Serialize, Deserialize)]
pub struct Unit;

#[derive(Serialize, Deserialize)]
#[tamro(tag = "type", content = "value")]
pub enum Adjacent {
    A(u8),
    B { x: u8 },
    C,
}

#[derive(Serialize, Deserialize)]
#[tamro(tag = "type")]
pub enum Internal {
    A { x: u8 },
    B(Inner),
}

#[derive(Serialize, Deserialize)]
#[tamro(untagged)]
pub enum Untagged {
    A(u8),
    B { x: String },
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "Inner")]
pub struct InnerDef {
    pub x: i32,
}
