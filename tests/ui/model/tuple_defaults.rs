// After the first defaulted field of a tuple struct, every field needs a default; the report is
// on the field's type.
use tamro_derive::{Deserialize, Serialize};

#[derive(Deserialize)]
pub struct Later(#[tamro(default)] u8, Vec<u16>);

#[derive(Serialize)]
pub struct SkippedBetween(#[tamro(default)] u8, #[tamro(skip_deserializing)] u16, pub u32);

#[derive(Deserialize)]
pub struct SkippedFirst(#[tamro(skip_deserializing)] u8, #[tamro(default)] u16, u32);

#[derive(Deserialize, Default)]
#[tamro(default)]
pub struct ContainerDefault(#[tamro(default)] u8, u16);

#[derive(Deserialize)]
pub struct DefaultLast(u8, #[tamro(default)] u16);
