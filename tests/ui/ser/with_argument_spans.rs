// A function named by an attribute that takes the value of the wrong type is reported at the
// user's path: neither the error nor a suggestion lands in the derive list.
use tamro::Serializer;
use tamro_derive::{Deserialize, Serialize};

fn by_value<S: Serializer>(value: u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u8(value)
}

fn by_value_pair<S: Serializer>(a: u8, b: u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u8(a + b)
}

fn skip_by_value(value: u8) -> bool {
    value == 0
}

fn text_of(value: &u8) -> String {
    value.to_string()
}

#[derive(Serialize, Deserialize)]
pub struct Field {
    #[tamro(serialize_with = "by_value")]
    a: u8,
    #[tamro(skip_serializing_if = "skip_by_value")]
    b: u8,
}

#[derive(Serialize)]
pub struct Newtype(#[tamro(serialize_with = "by_value")] u8);

#[derive(Serialize)]
pub enum Variant {
    #[tamro(serialize_with = "by_value_pair")]
    Pair(u8, u8),
    Named {
        #[tamro(serialize_with = "by_value")]
        a: u8,
        #[tamro(skip_serializing_if = "skip_by_value")]
        b: u8,
    },
}

pub mod remote {
    pub struct Pair {
        pub a: u8,
    }
}

#[derive(Serialize)]
#[tamro(remote = "remote::Pair")]
pub struct PairDef {
    #[tamro(getter = "text_of")]
    a: u8,
}
