// `from` and `try_from` are two ways to build the same value: only one may be given.
use tamro_derive::Deserialize;

#[derive(Deserialize)]
#[tamro(from = "u8", try_from = "u16")]
pub struct Both(u8);
