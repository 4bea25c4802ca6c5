// A deserialize-with function of the wrong type is reported at the path the attribute names,
// where the field is read by key, by position or flattened. A transparent field's value goes
// through the generated closure that builds the container, so its mismatch is on the derive.
use tamro_derive::Deserialize;

fn text<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<String, D::Error> {
    tamro::Deserialize::deserialize(d)
}

#[derive(Deserialize)]
pub struct Keyed {
    #[tamro(deserialize_with = "text")]
    count: u32,
}

#[derive(Deserialize)]
pub struct Positional(#[tamro(deserialize_with = "text")] u32);

#[derive(Deserialize)]
#[tamro(transparent)]
pub struct Transparent {
    #[tamro(deserialize_with = "text")]
    count: u32,
}

#[derive(Deserialize)]
pub struct Flattened {
    #[tamro(flatten, deserialize_with = "text")]
    count: u32,
}
