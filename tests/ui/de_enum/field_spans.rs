// A variant field type that does not deserialize is reported at the field type where the
// generated code names it, in every tagging mode. Where the type is only inferred, the report is
// on the variant of an adjacently tagged newtype variant without content, and on the derive for
// a missing key of a struct variant, as for a struct.
use tamro_derive::Deserialize;

pub struct NotDeserialize;

#[derive(Deserialize)]
pub enum External {
    Newtype(NotDeserialize),
    Tuple(u8, NotDeserialize),
    Struct { bad: NotDeserialize },
}

#[derive(Deserialize)]
#[tamro(tag = "type")]
pub enum Internal {
    Newtype(NotDeserialize),
}

#[derive(Deserialize)]
#[tamro(tag = "t", content = "c")]
pub enum Adjacent {
    // Without content the field is read as missing.
    Newtype(NotDeserialize),
}

#[derive(Deserialize)]
#[tamro(untagged)]
pub enum Untagged {
    Newtype(NotDeserialize),
}
