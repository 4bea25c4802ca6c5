// Each key is accepted once per node: a repeat is reported at the repeating key and the first
// value stays. Duplicates are judged per slot, so a container `rename` given twice is reported
// once for each side (rustc prints two identical errors only once).
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(transparent, transparent)]
pub struct TwiceTransparent {
    pub a: u8,
}

#[derive(Serialize)]
#[tamro(rename = "a")]
#[tamro(rename = "b")]
pub struct TwiceRenamed;

#[derive(Serialize)]
#[tamro(rename(serialize = "a", serialize = "b", serialize = "c"))]
pub struct ThriceSerializeRenamed;

#[derive(Serialize)]
pub enum VariantSkips {
    #[tamro(skip, skip_serializing)]
    A,
    #[tamro(rename = "a", rename = "b")]
    B,
}

pub mod m {
    pub fn serialize() {}
}

#[derive(Serialize)]
pub struct FieldWith {
    #[tamro(with = "m", serialize_with = "m::serialize")]
    pub a: u8,
    #[tamro(flatten, flatten)]
    pub b: u8,
}
