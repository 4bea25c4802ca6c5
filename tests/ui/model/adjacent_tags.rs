// The tag and the content key of an adjacently tagged enum must differ.
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(tag = "x", content = "x")]
pub enum Same {
    A(u8),
}
