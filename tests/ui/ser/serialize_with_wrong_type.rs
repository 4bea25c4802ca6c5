// A `serialize_with` function of the wrong type is reported at the user's path, not at the derive.
use tamro::Serializer;
use tamro_derive::Serialize;

fn takes_str<S: Serializer>(value: &str, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(value)
}

fn takes_nothing<S: Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_unit()
}

#[derive(Serialize)]
pub struct Field {
    #[tamro(serialize_with = "takes_str")]
    a: u8,
}

#[derive(Serialize)]
pub struct Newtype(#[tamro(serialize_with = "takes_nothing")] u8);

#[derive(Serialize)]
pub enum Variant {
    #[tamro(serialize_with = "takes_str")]
    Pair(u8, u8),
}
