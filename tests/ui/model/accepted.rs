// Items the front end accepts without a word: `Self` in field types and bounds, untagged
// variants at the end, transparency through phantom data, identifier enums deserialized.
use std::marker::PhantomData;
use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize, Deserialize)]
pub struct List {
    pub next: Option<Box<Self>>,
}

#[derive(Serialize, Deserialize)]
pub struct Wrap<T>
where
    T: Into<Self>,
{
    pub items: Vec<Self>,
    pub t: PhantomData<T>,
}

#[derive(Serialize, Deserialize)]
pub enum Tail {
    A(u8),
    #[tamro(untagged)]
    B(u16),
    #[tamro(untagged)]
    C(u32),
}

#[derive(Serialize, Deserialize)]
#[tamro(transparent)]
pub struct Meters<T> {
    pub value: f64,
    pub unit: PhantomData<T>,
}

#[derive(Deserialize)]
#[tamro(field_identifier, rename_all = "snake_case")]
pub enum Key {
    First,
    Second,
    Other(String),
}

#[derive(Serialize, Deserialize)]
pub struct Defaults(#[tamro(default)] pub u8, #[tamro(default)] pub u16);
