// A variant's deserialize_with function of the wrong type or signature: the error points at the
// function's path in the attribute, in every tagging mode.
use tamro::Deserializer;
use tamro_derive::Deserialize;

fn takes_nothing() -> Result<(u8, u16), std::fmt::Error> {
    Ok((0, 0))
}

fn one_byte<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    tamro::Deserialize::deserialize(deserializer)
}

#[derive(Deserialize)]
pub enum External {
    #[tamro(deserialize_with = "takes_nothing")]
    NoArgument(u8, u16),
    #[tamro(deserialize_with = "one_byte")]
    Pair(u8, u16),
    #[tamro(deserialize_with = "one_byte")]
    Text(String),
}

#[derive(Deserialize)]
#[tamro(tag = "type")]
pub enum Internal {
    #[tamro(deserialize_with = "one_byte")]
    Named { text: String },
}

#[derive(Deserialize)]
#[tamro(tag = "t", content = "c")]
pub enum Adjacent {
    #[tamro(deserialize_with = "takes_nothing")]
    NoArgument(u8, u16),
    #[tamro(deserialize_with = "one_byte")]
    Pair(u8, u16),
}

#[derive(Deserialize)]
#[tamro(untagged)]
pub enum Untagged {
    #[tamro(deserialize_with = "one_byte")]
    Text(String),
    Field(#[tamro(deserialize_with = "one_byte")] String),
}
