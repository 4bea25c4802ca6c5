//! Deserialize-side helpers of generated code: buffered content and the visitors and
//! deserializers that tagged, untagged and flattened data are read through.

use crate::de::value::{
    BorrowedBytesDeserializer, BorrowedStrDeserializer, BytesDeserializer, StrDeserializer,
    U64Deserializer,
};
use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, Expected, IgnoredAny, MapAccess,
    SeqAccess, Unexpected, VariantAccess, Visitor,
};
use std::borrow::Cow;
use std::fmt;
use std::marker::PhantomData;

// ---------------------------------------------------------------------------------------------
// Content

/// One input value held in memory, so that it can be read more than once. Strings and bytes
/// that the input lent out stay borrowed (`Str`, `Bytes`).
#[derive(Clone, Debug, PartialEq)]
pub enum Content<'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    F32(f32),
    F64(f64),
    Char(char),
    String(String),
    Str(&'de str),
    ByteBuf(Vec<u8>),
    Bytes(&'de [u8]),
    None,
    Some(Box<Content<'de>>),
    Unit,
    Newtype(Box<Content<'de>>),
    Seq(Vec<Content<'de>>),
    Map(Vec<(Content<'de>, Content<'de>)>),
}

impl Content<'_> {
    fn unexpected(&self) -> Unexpected<'_> {
        match *self {
            Content::Bool(v) => Unexpected::Bool(v),
            Content::U8(v) => Unexpected::Unsigned(v.into()),
            Content::U16(v) => Unexpected::Unsigned(v.into()),
            Content::U32(v) => Unexpected::Unsigned(v.into()),
            Content::U64(v) => Unexpected::Unsigned(v),
            Content::I8(v) => Unexpected::Signed(v.into()),
            Content::I16(v) => Unexpected::Signed(v.into()),
            Content::I32(v) => Unexpected::Signed(v.into()),
            Content::I64(v) => Unexpected::Signed(v),
            Content::F32(v) => Unexpected::Float(v.into()),
            Content::F64(v) => Unexpected::Float(v),
            Content::Char(v) => Unexpected::Char(v),
            Content::String(ref v) => Unexpected::Str(v),
            Content::Str(v) => Unexpected::Str(v),
            Content::ByteBuf(ref v) => Unexpected::Bytes(v),
            Content::Bytes(v) => Unexpected::Bytes(v),
            Content::None | Content::Some(_) => Unexpected::Option,
            Content::Unit => Unexpected::Unit,
            Content::Newtype(_) => Unexpected::NewtypeStruct,
            Content::Seq(_) => Unexpected::Seq,
            Content::Map(_) => Unexpected::Map,
        }
    }
}

/// The text of a string key, or of a byte key that is valid UTF-8.
pub fn content_as_str<'a>(content: &'a Content<'_>) -> Option<&'a str> {
    match *content {
        Content::Str(v) => Some(v),
        Content::String(ref v) => Some(v),
        Content::Bytes(v) => std::str::from_utf8(v).ok(),
        Content::ByteBuf(ref v) => std::str::from_utf8(v).ok(),
        _ => None,
    }
}

/// Buffers whatever the deserializer holds into a [`Content`], as a visitor or as a seed.
pub struct ContentVisitor<'de> {
    marker: PhantomData<Content<'de>>,
}

impl<'de> ContentVisitor<'de> {
    pub fn new() -> Self {
        ContentVisitor {
            marker: PhantomData,
        }
    }
}

impl Default for ContentVisitor<'_> {
    fn default() -> Self {
        Self::new()
    }
}

impl<'de> DeserializeSeed<'de> for ContentVisitor<'de> {
    type Value = Content<'de>;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<Content<'de>, D::Error> {
        deserializer.deserialize_any(self)
    }
}

impl<'de> Visitor<'de> for ContentVisitor<'de> {
    type Value = Content<'de>;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("any value")
    }
    fn visit_bool<E: Error>(self, v: bool) -> Result<Content<'de>, E> {
        Ok(Content::Bool(v))
    }
    fn visit_i8<E: Error>(self, v: i8) -> Result<Content<'de>, E> {
        Ok(Content::I8(v))
    }
    fn visit_i16<E: Error>(self, v: i16) -> Result<Content<'de>, E> {
        Ok(Content::I16(v))
    }
    fn visit_i32<E: Error>(self, v: i32) -> Result<Content<'de>, E> {
        Ok(Content::I32(v))
    }
    fn visit_i64<E: Error>(self, v: i64) -> Result<Content<'de>, E> {
        Ok(Content::I64(v))
    }
    fn visit_u8<E: Error>(self, v: u8) -> Result<Content<'de>, E> {
        Ok(Content::U8(v))
    }
    fn visit_u16<E: Error>(self, v: u16) -> Result<Content<'de>, E> {
        Ok(Content::U16(v))
    }
    fn visit_u32<E: Error>(self, v: u32) -> Result<Content<'de>, E> {
        Ok(Content::U32(v))
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<Content<'de>, E> {
        Ok(Content::U64(v))
    }
    fn visit_f32<E: Error>(self, v: f32) -> Result<Content<'de>, E> {
        Ok(Content::F32(v))
    }
    fn visit_f64<E: Error>(self, v: f64) -> Result<Content<'de>, E> {
        Ok(Content::F64(v))
    }
    fn visit_char<E: Error>(self, v: char) -> Result<Content<'de>, E> {
        Ok(Content::Char(v))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<Content<'de>, E> {
        Ok(Content::String(v.to_owned()))
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<Content<'de>, E> {
        Ok(Content::Str(v))
    }
    fn visit_string<E: Error>(self, v: String) -> Result<Content<'de>, E> {
        Ok(Content::String(v))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v.to_vec()))
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<Content<'de>, E> {
        Ok(Content::Bytes(v))
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v))
    }
    fn visit_none<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::None)
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        ContentVisitor::new()
            .deserialize(d)
            .map(|v| Content::Some(Box::new(v)))
    }
    fn visit_unit<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::Unit)
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        ContentVisitor::new()
            .deserialize(d)
            .map(|v| Content::Newtype(Box::new(v)))
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Content<'de>, A::Error> {
        let mut elements = Vec::new();
        while let Some(element) = seq.next_element_seed(ContentVisitor::new())? {
            elements.push(element);
        }
        Ok(Content::Seq(elements))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Content<'de>, A::Error> {
        let mut entries = Vec::new();
        while let Some(key) = map.next_key_seed(ContentVisitor::new())? {
            let value = map.next_value_seed(ContentVisitor::new())?;
            entries.push((key, value));
        }
        Ok(Content::Map(entries))
    }
    fn visit_enum<A: EnumAccess<'de>>(self, _: A) -> Result<Content<'de>, A::Error> {
        Err(A::Error::custom(
            "untagged and internally tagged enums do not support enum input",
        ))
    }
}

// ---------------------------------------------------------------------------------------------
// Replaying content

/// Expectation text of a sequence or map that the visitor did not read to its end.
struct ExpectedLength(usize, &'static str);

impl Expected for ExpectedLength {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if self.0 == 1 {
            write!(
                f,
                "1 {} in {}",
                if self.1 == "map" { "entry" } else { "element" },
                self.1
            )
        } else {
            write!(
                f,
                "{} {} in {}",
                self.0,
                if self.1 == "map" {
                    "entries"
                } else {
                    "elements"
                },
                self.1
            )
        }
    }
}

/// Replays a buffered value by value; strings and bytes borrowed from the input stay borrowed.
pub struct ContentDeserializer<'de, E> {
    content: Content<'de>,
    marker: PhantomData<E>,
}

impl<'de, E> ContentDeserializer<'de, E> {
    pub fn new(content: Content<'de>) -> Self {
        ContentDeserializer {
            content,
            marker: PhantomData,
        }
    }
}

fn visit_content_seq<'de, V: Visitor<'de>, E: Error>(
    elements: Vec<Content<'de>>,
    visitor: V,
) -> Result<V::Value, E> {
    let mut seq = SeqDeserializer {
        iter: elements.into_iter(),
        count: 0,
        marker: PhantomData,
    };
    let value = visitor.visit_seq(&mut seq)?;
    seq.finish()?;
    Ok(value)
}

fn visit_content_map<'de, V: Visitor<'de>, E: Error>(
    entries: Vec<(Content<'de>, Content<'de>)>,
    visitor: V,
) -> Result<V::Value, E> {
    let mut map = MapDeserializer {
        iter: entries.into_iter(),
        value: None,
        count: 0,
        marker: PhantomData,
    };
    let value = visitor.visit_map(&mut map)?;
    map.finish()?;
    Ok(value)
}

impl<'de, E: Error> Deserializer<'de> for ContentDeserializer<'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(v) => visitor.visit_string(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(v) => visitor.visit_byte_buf(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::None => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            Content::Unit => visitor.visit_unit(),
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            Content::Seq(v) => visit_content_seq(v, visitor),
            Content::Map(v) => visit_content_map(v, visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::None | Content::Unit => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.content {
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            _ => visitor.visit_newtype_struct(self),
        }
    }

    /// An enum is a variant name alone (unit variant) or a map of one entry, name to content.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _: &'static str,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match self.content {
            Content::Map(entries) => {
                if entries.len() != 1 {
                    return Err(E::invalid_value(Unexpected::Map, &"map with a single key"));
                }
                let (key, value) = entries.into_iter().next().expect("one entry");
                (key, Some(value))
            }
            variant @ (Content::Str(_) | Content::String(_)) => (variant, None),
            other => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        visitor.visit_enum(EnumDeserializer {
            variant,
            value,
            marker: PhantomData,
        })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        drop(self);
        visitor.visit_unit()
    }
}

struct SeqDeserializer<'de, E> {
    iter: std::vec::IntoIter<Content<'de>>,
    count: usize,
    marker: PhantomData<E>,
}

impl<E: Error> SeqDeserializer<'_, E> {
    /// Every buffered element must have been read: replay is exact.
    fn finish(self) -> Result<(), E> {
        let remaining = self.iter.len();
        if remaining == 0 {
            Ok(())
        } else {
            Err(E::invalid_length(
                self.count + remaining,
                &ExpectedLength(self.count, "sequence"),
            ))
        }
    }
}

impl<'de, E: Error> SeqAccess<'de> for SeqDeserializer<'de, E> {
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, E> {
        match self.iter.next() {
            Some(element) => {
                self.count += 1;
                seed.deserialize(ContentDeserializer::new(element))
                    .map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapDeserializer<'de, E> {
    iter: std::vec::IntoIter<(Content<'de>, Content<'de>)>,
    value: Option<Content<'de>>,
    count: usize,
    marker: PhantomData<E>,
}

impl<E: Error> MapDeserializer<'_, E> {
    fn finish(self) -> Result<(), E> {
        let remaining = self.iter.len();
        if remaining == 0 {
            Ok(())
        } else {
            Err(E::invalid_length(
                self.count + remaining,
                &ExpectedLength(self.count, "map"),
            ))
        }
    }
}

impl<'de, E: Error> MapAccess<'de> for MapDeserializer<'de, E> {
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        match self.iter.next() {
            Some((key, value)) => {
                self.count += 1;
                self.value = Some(value);
                seed.deserialize(ContentDeserializer::new(key)).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(ContentDeserializer::new(value)),
            None => Err(E::custom("value is missing")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct EnumDeserializer<'de, E> {
    variant: Content<'de>,
    value: Option<Content<'de>>,
    marker: PhantomData<E>,
}

impl<'de, E: Error> EnumAccess<'de> for EnumDeserializer<'de, E> {
    type Error = E;
    type Variant = VariantDeserializer<'de, E>;
    fn variant_seed<V: DeserializeSeed<'de>>(
        self,
        seed: V,
    ) -> Result<(V::Value, Self::Variant), E> {
        let variant = seed.deserialize(ContentDeserializer::new(self.variant))?;
        Ok((
            variant,
            VariantDeserializer {
                value: self.value,
                marker: PhantomData,
            },
        ))
    }
}

pub struct VariantDeserializer<'de, E> {
    value: Option<Content<'de>>,
    marker: PhantomData<E>,
}

impl<'de, E: Error> VariantAccess<'de> for VariantDeserializer<'de, E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        match self.value {
            None | Some(Content::Unit) => Ok(()),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"unit variant")),
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
        match self.value {
            Some(value) => seed.deserialize(ContentDeserializer::new(value)),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
        }
    }
    fn tuple_variant<V: Visitor<'de>>(self, _: usize, visitor: V) -> Result<V::Value, E> {
        match self.value {
            Some(Content::Seq(elements)) => visit_content_seq(elements, visitor),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"tuple variant")),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
        }
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.value {
            Some(Content::Map(entries)) => visit_content_map(entries, visitor),
            Some(Content::Seq(elements)) => visit_content_seq(elements, visitor),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"struct variant")),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant")),
        }
    }
}

/// Replays a buffered value by reference, so that several attempts can read the same buffer;
/// it is `Copy` for that reason. Borrowed strings and bytes stay borrowed from the input.
pub struct ContentRefDeserializer<'a, 'de: 'a, E> {
    content: &'a Content<'de>,
    marker: PhantomData<E>,
}

impl<'a, 'de, E> ContentRefDeserializer<'a, 'de, E> {
    pub fn new(content: &'a Content<'de>) -> Self {
        ContentRefDeserializer {
            content,
            marker: PhantomData,
        }
    }
}

impl<E> Clone for ContentRefDeserializer<'_, '_, E> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<E> Copy for ContentRefDeserializer<'_, '_, E> {}

fn visit_content_ref_seq<'a, 'de, V: Visitor<'de>, E: Error>(
    elements: &'a [Content<'de>],
    visitor: V,
) -> Result<V::Value, E> {
    let mut seq = SeqRefDeserializer {
        iter: elements.iter(),
        count: 0,
        marker: PhantomData,
    };
    let value = visitor.visit_seq(&mut seq)?;
    let remaining = seq.iter.len();
    if remaining == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(
            seq.count + remaining,
            &ExpectedLength(seq.count, "sequence"),
        ))
    }
}

fn visit_content_ref_map<'a, 'de, V: Visitor<'de>, E: Error>(
    entries: &'a [(Content<'de>, Content<'de>)],
    visitor: V,
) -> Result<V::Value, E> {
    let mut map = MapRefDeserializer {
        iter: entries.iter(),
        value: None,
        count: 0,
        marker: PhantomData,
    };
    let value = visitor.visit_map(&mut map)?;
    let remaining = map.iter.len();
    if remaining == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(
            map.count + remaining,
            &ExpectedLength(map.count, "map"),
        ))
    }
}

impl<'a, 'de, E: Error> Deserializer<'de> for ContentRefDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(ref v) => visitor.visit_str(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(ref v) => visitor.visit_bytes(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::None => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            Content::Unit => visitor.visit_unit(),
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            Content::Seq(ref v) => visit_content_ref_seq(v, visitor),
            Content::Map(ref v) => visit_content_ref_map(v, visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::None | Content::Unit => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match *self.content {
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            _ => visitor.visit_newtype_struct(self),
        }
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _: &'static str,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match *self.content {
            Content::Map(ref entries) => {
                if entries.len() != 1 {
                    return Err(E::invalid_value(Unexpected::Map, &"map with a single key"));
                }
                (&entries[0].0, Some(&entries[0].1))
            }
            ref variant @ (Content::Str(_) | Content::String(_)) => (variant, None),
            ref other => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        visitor.visit_enum(EnumRefDeserializer {
            variant,
            value,
            marker: PhantomData,
        })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }
}

struct SeqRefDeserializer<'a, 'de, E> {
    iter: std::slice::Iter<'a, Content<'de>>,
    count: usize,
    marker: PhantomData<E>,
}

impl<'de, E: Error> SeqAccess<'de> for SeqRefDeserializer<'_, 'de, E> {
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, E> {
        match self.iter.next() {
            Some(element) => {
                self.count += 1;
                seed.deserialize(ContentRefDeserializer::new(element))
                    .map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapRefDeserializer<'a, 'de, E> {
    iter: std::slice::Iter<'a, (Content<'de>, Content<'de>)>,
    value: Option<&'a Content<'de>>,
    count: usize,
    marker: PhantomData<E>,
}

impl<'de, E: Error> MapAccess<'de> for MapRefDeserializer<'_, 'de, E> {
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        match self.iter.next() {
            Some((key, value)) => {
                self.count += 1;
                self.value = Some(value);
                seed.deserialize(ContentRefDeserializer::new(key)).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(ContentRefDeserializer::new(value)),
            None => Err(E::custom("value is missing")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct EnumRefDeserializer<'a, 'de, E> {
    variant: &'a Content<'de>,
    value: Option<&'a Content<'de>>,
    marker: PhantomData<E>,
}

impl<'a, 'de, E: Error> EnumAccess<'de> for EnumRefDeserializer<'a, 'de, E> {
    type Error = E;
    type Variant = VariantRefDeserializer<'a, 'de, E>;
    fn variant_seed<V: DeserializeSeed<'de>>(
        self,
        seed: V,
    ) -> Result<(V::Value, Self::Variant), E> {
        let variant = seed.deserialize(ContentRefDeserializer::new(self.variant))?;
        Ok((
            variant,
            VariantRefDeserializer {
                value: self.value,
                marker: PhantomData,
            },
        ))
    }
}

pub struct VariantRefDeserializer<'a, 'de, E> {
    value: Option<&'a Content<'de>>,
    marker: PhantomData<E>,
}

impl<'de, E: Error> VariantAccess<'de> for VariantRefDeserializer<'_, 'de, E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        match self.value {
            None | Some(Content::Unit) => Ok(()),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"unit variant")),
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
        match self.value {
            Some(value) => seed.deserialize(ContentRefDeserializer::new(value)),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
        }
    }
    fn tuple_variant<V: Visitor<'de>>(self, _: usize, visitor: V) -> Result<V::Value, E> {
        match self.value {
            Some(Content::Seq(elements)) => visit_content_ref_seq(elements, visitor),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"tuple variant")),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
        }
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.value {
            Some(Content::Map(entries)) => visit_content_ref_map(entries, visitor),
            Some(Content::Seq(elements)) => visit_content_ref_seq(elements, visitor),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"struct variant")),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant")),
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Internally tagged enums

/// Reads a map (or a sequence whose first element is the tag) and splits it into the tag, read
/// as `T`, and the remaining entries as buffered content; the tag may be anywhere in the map.
pub struct TaggedContentVisitor<T> {
    tag_name: &'static str,
    expecting: &'static str,
    marker: PhantomData<T>,
}

impl<T> TaggedContentVisitor<T> {
    pub fn new(name: &'static str, expecting: &'static str) -> Self {
        TaggedContentVisitor {
            tag_name: name,
            expecting,
            marker: PhantomData,
        }
    }
}

impl<'de, T: Deserialize<'de>> Visitor<'de> for TaggedContentVisitor<T> {
    type Value = (T, Content<'de>);

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.expecting)
    }

    fn visit_seq<S: SeqAccess<'de>>(self, mut seq: S) -> Result<Self::Value, S::Error> {
        let tag = match seq.next_element()? {
            Some(tag) => tag,
            None => return Err(S::Error::invalid_length(0, &self)),
        };
        let rest = ContentVisitor::new().visit_seq(seq)?;
        Ok((tag, rest))
    }

    fn visit_map<M: MapAccess<'de>>(self, mut map: M) -> Result<Self::Value, M::Error> {
        let mut tag = None;
        let mut rest = Vec::new();
        while let Some(key) = map.next_key_seed(ContentVisitor::new())? {
            if content_as_str(&key) == Some(self.tag_name) {
                if tag.is_some() {
                    return Err(M::Error::duplicate_field(self.tag_name));
                }
                tag = Some(map.next_value()?);
            } else {
                let value = map.next_value_seed(ContentVisitor::new())?;
                rest.push((key, value));
            }
        }
        match tag {
            Some(tag) => Ok((tag, Content::Map(rest))),
            None => Err(M::Error::missing_field(self.tag_name)),
        }
    }
}

/// Accepts the rest of an internally tagged unit variant: a unit, or a map or sequence whose
/// entries are ignored.
pub struct InternallyTaggedUnitVisitor<'a> {
    type_name: &'a str,
    variant_name: &'a str,
}

impl<'a> InternallyTaggedUnitVisitor<'a> {
    pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
        InternallyTaggedUnitVisitor {
            type_name,
            variant_name,
        }
    }
}

impl<'de> Visitor<'de> for InternallyTaggedUnitVisitor<'_> {
    type Value = ();
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "unit variant {}::{}", self.type_name, self.variant_name)
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
    fn visit_seq<S: SeqAccess<'de>>(self, mut seq: S) -> Result<(), S::Error> {
        while seq.next_element::<IgnoredAny>()?.is_some() {}
        Ok(())
    }
    fn visit_map<M: MapAccess<'de>>(self, mut map: M) -> Result<(), M::Error> {
        while map.next_key::<IgnoredAny>()?.is_some() {
            map.next_value::<IgnoredAny>()?;
        }
        Ok(())
    }
}

/// Accepts an untagged unit variant: a unit or a none.
pub struct UntaggedUnitVisitor<'a> {
    type_name: &'a str,
    variant_name: &'a str,
}

impl<'a> UntaggedUnitVisitor<'a> {
    pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
        UntaggedUnitVisitor {
            type_name,
            variant_name,
        }
    }
}

impl<'de> Visitor<'de> for UntaggedUnitVisitor<'_> {
    type Value = ();
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "unit variant {}::{}", self.type_name, self.variant_name)
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
    fn visit_none<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
}

// ---------------------------------------------------------------------------------------------
// Adjacently tagged enums

/// A key of an adjacently tagged enum under `deny_unknown_fields`.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum TagOrContentField {
    Tag,
    Content,
}

/// A key of an adjacently tagged enum that lets unknown keys through as `Other`.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum TagContentOtherField {
    Tag,
    Content,
    Other,
}

/// Reads a key that must be the tag or the content key (by name, or by index 0 or 1); any
/// other key is an unknown-field error.
pub struct TagOrContentFieldVisitor {
    pub tag: &'static str,
    pub content: &'static str,
}

/// Reads a key as the tag, the content or any other key.
pub struct TagContentOtherFieldVisitor {
    pub tag: &'static str,
    pub content: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<TagOrContentField, D::Error> {
        d.deserialize_identifier(self)
    }
}

impl<'de> Visitor<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:?} or {:?}", self.tag, self.content)
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<TagOrContentField, E> {
        match v {
            0 => Ok(TagOrContentField::Tag),
            1 => Ok(TagOrContentField::Content),
            _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
        }
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<TagOrContentField, E> {
        if v == self.tag {
            Ok(TagOrContentField::Tag)
        } else if v == self.content {
            Ok(TagOrContentField::Content)
        } else {
            Err(E::custom(format_args!(
                "unknown field `{}`, expected `{}` or `{}`",
                v, self.tag, self.content
            )))
        }
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<TagOrContentField, E> {
        self.visit_str(&String::from_utf8_lossy(v))
    }
}

impl<'de> DeserializeSeed<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<TagContentOtherField, D::Error> {
        d.deserialize_identifier(self)
    }
}

impl<'de> Visitor<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(
            f,
            "{:?}, {:?} or other ignored fields",
            self.tag, self.content
        )
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<TagContentOtherField, E> {
        Ok(match v {
            0 => TagContentOtherField::Tag,
            1 => TagContentOtherField::Content,
            _ => TagContentOtherField::Other,
        })
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<TagContentOtherField, E> {
        Ok(if v == self.tag {
            TagContentOtherField::Tag
        } else if v == self.content {
            TagContentOtherField::Content
        } else {
            TagContentOtherField::Other
        })
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<TagContentOtherField, E> {
        self.visit_str(&String::from_utf8_lossy(v))
    }
    // Any other scalar key is simply not ours.
    fn visit_bool<E: Error>(self, _: bool) -> Result<TagContentOtherField, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_i64<E: Error>(self, _: i64) -> Result<TagContentOtherField, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_f64<E: Error>(self, _: f64) -> Result<TagContentOtherField, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_unit<E: Error>(self) -> Result<TagContentOtherField, E> {
        Ok(TagContentOtherField::Other)
    }
}

/// Reads the tag value of an adjacently tagged enum: a unit variant of the enum, by name (a
/// plain string is accepted for self-describing data) or by index.
pub struct AdjacentlyTaggedEnumVariantSeed<F> {
    pub enum_name: &'static str,
    pub variants: &'static [&'static str],
    pub fields_enum: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> DeserializeSeed<'de> for AdjacentlyTaggedEnumVariantSeed<F> {
    type Value = F;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<F, D::Error> {
        deserializer.deserialize_enum(
            self.enum_name,
            self.variants,
            AdjacentlyTaggedEnumVariantVisitor::<F> {
                enum_name: self.enum_name,
                marker: PhantomData,
            },
        )
    }
}

struct AdjacentlyTaggedEnumVariantVisitor<F> {
    enum_name: &'static str,
    marker: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> Visitor<'de> for AdjacentlyTaggedEnumVariantVisitor<F> {
    type Value = F;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "variant of enum {}", self.enum_name)
    }
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<F, A::Error> {
        let (variant, access) = data.variant()?;
        access.unit_variant()?;
        Ok(variant)
    }
}

// ---------------------------------------------------------------------------------------------
// Flattened fields

/// The entries of a struct that no named field claimed, offered to its flattened fields. A
/// struct takes only the entries whose keys are among its field names, a map takes all that are
/// left, an enum the first entry named after one of its variants; what no one takes stays in
/// the buffer for the unknown-field check.
pub struct FlatMapDeserializer<'a, 'de: 'a, E>(
    pub &'a mut Vec<Option<(Content<'de>, Content<'de>)>>,
    pub PhantomData<E>,
);

macro_rules! flat_reject {
    ($($method:ident($($arg:ty),*))*) => {$(
        fn $method<V: Visitor<'de>>(self, $(_: $arg,)* _: V) -> Result<V::Value, E> {
            Err(E::custom("can only flatten structs and maps"))
        }
    )*};
}

impl<'a, 'de, E: Error> Deserializer<'de> for FlatMapDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.deserialize_map(visitor)
    }

    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_map(FlatMapAccess {
            iter: self.0.iter_mut(),
            fields: None,
            value: None,
            marker: PhantomData,
        })
    }

    fn deserialize_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_map(FlatMapAccess {
            iter: self.0.iter_mut(),
            fields: Some(fields),
            value: None,
            marker: PhantomData,
        })
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        for slot in self.0.iter_mut() {
            let named_variant = matches!(slot, Some((key, _))
                if content_as_str(key).is_some_and(|key| variants.contains(&key)));
            if named_variant {
                let (variant, value) = slot.take().expect("slot checked above");
                return visitor.visit_enum(EnumDeserializer {
                    variant,
                    value: Some(value),
                    marker: PhantomData,
                });
            }
        }
        Err(E::custom(format_args!(
            "no variant of enum {} found in flattened data",
            name
        )))
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_some(self)
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_newtype_struct(self)
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    flat_reject! {
        deserialize_bool() deserialize_i8() deserialize_i16() deserialize_i32() deserialize_i64()
        deserialize_u8() deserialize_u16() deserialize_u32() deserialize_u64()
        deserialize_f32() deserialize_f64() deserialize_char() deserialize_str() deserialize_string()
        deserialize_bytes() deserialize_byte_buf() deserialize_seq() deserialize_tuple(usize)
        deserialize_tuple_struct(&'static str, usize) deserialize_identifier()
    }
}

struct FlatMapAccess<'a, 'de: 'a, E> {
    iter: std::slice::IterMut<'a, Option<(Content<'de>, Content<'de>)>>,
    fields: Option<&'static [&'static str]>,
    value: Option<Content<'de>>,
    marker: PhantomData<E>,
}

impl<'de, E: Error> MapAccess<'de> for FlatMapAccess<'_, 'de, E> {
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        for slot in self.iter.by_ref() {
            let wanted = match (slot.as_ref(), self.fields) {
                (None, _) => false,
                (Some(_), None) => true,
                (Some((key, _)), Some(fields)) => {
                    content_as_str(key).is_some_and(|key| fields.contains(&key))
                }
            };
            if wanted {
                let (key, value) = slot.take().expect("slot checked above");
                self.value = Some(value);
                return seed.deserialize(ContentDeserializer::new(key)).map(Some);
            }
        }
        Ok(None)
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(ContentDeserializer::new(value)),
            None => Err(E::custom("value is missing")),
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Identifiers, missing fields and borrowed strings

/// Marks an identifier that lives as long as the input, so that the type it is handed to may
/// borrow it.
pub struct Borrowed<'de, T: 'de + ?Sized>(pub &'de T);

/// Turns an identifier that no entry matched (an index, a string or bytes) into a deserializer,
/// so that a field identifier's last newtype variant can read it as its own type.
pub trait IdentifierDeserializer<'de, E: Error> {
    type Deserializer: Deserializer<'de, Error = E>;
    fn from(self) -> Self::Deserializer;
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for u64 {
    type Deserializer = U64Deserializer<E>;
    fn from(self) -> Self::Deserializer {
        U64Deserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn from(self) -> Self::Deserializer {
        StrDeserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn from(self) -> Self::Deserializer {
        BytesDeserializer::new(self)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, str> {
    type Deserializer = BorrowedStrDeserializer<'de, E>;
    fn from(self) -> Self::Deserializer {
        BorrowedStrDeserializer::new(self.0)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, [u8]> {
    type Deserializer = BorrowedBytesDeserializer<'de, E>;
    fn from(self) -> Self::Deserializer {
        BorrowedBytesDeserializer::new(self.0)
    }
}

/// The value of a field that the input did not have: `None` for a type that reads an absent
/// value as none (an `Option`), the missing-field error for any other type.
pub fn missing_field<'de, V, E>(field: &'static str) -> Result<V, E>
where
    V: Deserialize<'de>,
    E: Error,
{
    V::deserialize(MissingFieldDeserializer::<E> {
        field,
        marker: PhantomData,
    })
}

struct MissingFieldDeserializer<E> {
    field: &'static str,
    marker: PhantomData<E>,
}

impl<'de, E: Error> Deserializer<'de> for MissingFieldDeserializer<E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, _: V) -> Result<V::Value, E> {
        Err(E::missing_field(self.field))
    }
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_none()
    }
}

/// Reads a `Cow<str>` that borrows from the input when the input lends the string out, and owns
/// a copy otherwise.
pub fn borrow_cow_str<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, str>>,
{
    struct CowStrVisitor;

    impl<'a> Visitor<'a> for CowStrVisitor {
        type Value = Cow<'a, str>;
        fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("a string")
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_owned()))
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            match std::str::from_utf8(v) {
                Ok(s) => Ok(Cow::Owned(s.to_owned())),
                Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
            }
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            match std::str::from_utf8(v) {
                Ok(s) => Ok(Cow::Borrowed(s)),
                Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
            }
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            match String::from_utf8(v) {
                Ok(s) => Ok(Cow::Owned(s)),
                Err(e) => Err(E::invalid_value(Unexpected::Bytes(&e.into_bytes()), &self)),
            }
        }
    }

    deserializer.deserialize_str(CowStrVisitor).map(From::from)
}

/// Reads a `Cow<[u8]>` that borrows from the input when the input lends the bytes out, and owns
/// a copy otherwise; a sequence of bytes is accepted too.
pub fn borrow_cow_bytes<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, [u8]>>,
{
    struct CowBytesVisitor;

    impl<'a> Visitor<'a> for CowBytesVisitor {
        type Value = Cow<'a, [u8]>;
        fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("a byte array")
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.as_bytes().to_vec()))
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v.as_bytes()))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.into_bytes()))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_vec()))
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
        fn visit_seq<A: SeqAccess<'a>>(self, mut seq: A) -> Result<Self::Value, A::Error> {
            let mut bytes = Vec::new();
            while let Some(byte) = seq.next_element::<u8>()? {
                bytes.push(byte);
            }
            Ok(Cow::Owned(bytes))
        }
    }

    deserializer
        .deserialize_bytes(CowBytesVisitor)
        .map(From::from)
}
