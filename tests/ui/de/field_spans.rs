// A field type that does not deserialize is reported at the field type where the generated code
// names it (reading by key, by position and as a newtype); where the type is inferred (a missing
// key, a transparent or flattened field) the call is generated code and the report is on the
// derive.
use tamro_derive::Deserialize;

pub struct NotDeserialize;

#[derive(Deserialize)]
pub struct Named {
    pub ok: u8,
    pub bad: NotDeserialize,
}

#[derive(Deserialize)]
pub struct Tuple(u8, NotDeserialize);

#[derive(Deserialize)]
pub struct Newtype(NotDeserialize);

#[derive(Deserialize)]
#[tamro(transparent)]
pub struct Transparent {
    inner: NotDeserialize,
}

#[derive(Deserialize)]
pub struct Flattened {
    #[tamro(flatten)]
    inner: NotDeserialize,
}
