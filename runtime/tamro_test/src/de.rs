use crate::{Error, Token};
use tamro::de::{
    self, DeserializeSeed, EnumAccess, Error as _, MapAccess, SeqAccess, Unexpected, VariantAccess,
    Visitor,
};

/// Replays a token list, self-describing: `deserialize_any` presents every token as what it
/// is, so buffered content, untagged and internally tagged enums and flattened fields work.
/// Enum variant tokens read through `deserialize_any` look like the usual self-describing
/// form: a unit variant is its name, other variants a map of one entry from name to content.
pub struct Deserializer<'de> {
    tokens: &'de [Token],
    pos: usize,
}

impl<'de> Deserializer<'de> {
    pub fn new(tokens: &'de [Token]) -> Self {
        Deserializer { tokens, pos: 0 }
    }

    /// The tokens that were not read.
    pub fn remaining(&self) -> &'de [Token] {
        &self.tokens[self.pos..]
    }

    fn peek(&self) -> Option<Token> {
        self.tokens.get(self.pos).copied()
    }

    fn next(&mut self) -> Result<Token, Error> {
        let token = self
            .peek()
            .ok_or_else(|| Error::Tokens("the tokens ended early".to_owned()))?;
        self.pos += 1;
        Ok(token)
    }

    fn expect(&mut self, end: Token) -> Result<(), Error> {
        match self.next()? {
            token if token == end => Ok(()),
            token => Err(Error::Tokens(format!(
                "expected {:?} but found {:?}",
                end, token
            ))),
        }
    }

    fn visit_until<V: Visitor<'de>>(
        &mut self,
        end: Token,
        is_map: bool,
        visitor: V,
        len: Option<usize>,
    ) -> Result<V::Value, Error> {
        let value = if is_map {
            visitor.visit_map(Elements { de: self, end, len })?
        } else {
            visitor.visit_seq(Elements { de: self, end, len })?
        };
        self.expect(end)?;
        Ok(value)
    }

    fn check_name(
        &self,
        token: Token,
        found: &'static str,
        wanted: &'static str,
    ) -> Result<(), Error> {
        if found == wanted {
            Ok(())
        } else {
            Err(Error::Tokens(format!(
                "asked for `{}` but the tokens hold {:?}",
                wanted, token
            )))
        }
    }
}

impl<'de> de::Deserializer<'de> for &mut Deserializer<'de> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        let token = self.next()?;
        match token {
            Token::Bool(v) => visitor.visit_bool(v),
            Token::I8(v) => visitor.visit_i8(v),
            Token::I16(v) => visitor.visit_i16(v),
            Token::I32(v) => visitor.visit_i32(v),
            Token::I64(v) => visitor.visit_i64(v),
            Token::U8(v) => visitor.visit_u8(v),
            Token::U16(v) => visitor.visit_u16(v),
            Token::U32(v) => visitor.visit_u32(v),
            Token::U64(v) => visitor.visit_u64(v),
            Token::F32(v) => visitor.visit_f32(v),
            Token::F64(v) => visitor.visit_f64(v),
            Token::Char(v) => visitor.visit_char(v),
            Token::Str(v) => visitor.visit_borrowed_str(v),
            Token::String(v) => visitor.visit_string(v.to_owned()),
            Token::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Token::ByteBuf(v) => visitor.visit_byte_buf(v.to_vec()),
            Token::None => visitor.visit_none(),
            Token::Some => visitor.visit_some(self),
            Token::Unit | Token::UnitStruct { .. } => visitor.visit_unit(),
            Token::NewtypeStruct { .. } => visitor.visit_newtype_struct(self),
            Token::Seq { len } => self.visit_until(Token::SeqEnd, false, visitor, len),
            Token::Tuple { len } => self.visit_until(Token::TupleEnd, false, visitor, Some(len)),
            Token::TupleStruct { len, .. } => {
                self.visit_until(Token::TupleStructEnd, false, visitor, Some(len))
            }
            Token::Map { len } => self.visit_until(Token::MapEnd, true, visitor, len),
            Token::Struct { len, .. } => {
                self.visit_until(Token::StructEnd, true, visitor, Some(len))
            }
            Token::UnitVariant { variant, .. } => visitor.visit_str(variant),
            Token::NewtypeVariant { variant, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                variant: Some(variant),
                kind: VariantKind::Newtype,
            }),
            Token::TupleVariant { variant, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                variant: Some(variant),
                kind: VariantKind::Tuple,
            }),
            Token::StructVariant { variant, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                variant: Some(variant),
                kind: VariantKind::Struct,
            }),
            Token::Enum { .. } => visitor.visit_enum(EnumTokens { de: self }),
            Token::SeqEnd
            | Token::TupleEnd
            | Token::TupleStructEnd
            | Token::TupleVariantEnd
            | Token::MapEnd
            | Token::StructEnd
            | Token::StructVariantEnd => Err(Error::Tokens(format!(
                "expected a value but found {:?}",
                token
            ))),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.peek() {
            Some(Token::None) | Some(Token::Unit) => {
                self.pos += 1;
                visitor.visit_none()
            }
            Some(Token::Some) => {
                self.pos += 1;
                visitor.visit_some(self)
            }
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, Error> {
        if let Some(token @ Token::UnitStruct { name: found }) = self.peek() {
            self.check_name(token, found, name)?;
        }
        self.deserialize_any(visitor)
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, Error> {
        match self.peek() {
            Some(token @ Token::NewtypeStruct { name: found }) => {
                self.check_name(token, found, name)?;
                self.pos += 1;
                visitor.visit_newtype_struct(self)
            }
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_tuple_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        _: usize,
        visitor: V,
    ) -> Result<V::Value, Error> {
        if let Some(token @ Token::TupleStruct { name: found, .. }) = self.peek() {
            self.check_name(token, found, name)?;
        }
        self.deserialize_any(visitor)
    }

    fn deserialize_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        if let Some(token @ Token::Struct { name: found, .. }) = self.peek() {
            self.check_name(token, found, name)?;
        }
        self.deserialize_any(visitor)
    }

    /// Variant tokens, an `Enum` token, or a bare string naming a unit variant.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        let token = match self.peek() {
            Some(token) => token,
            None => return Err(Error::Tokens("the tokens ended early".to_owned())),
        };
        let (found, variant, kind) = match token {
            Token::UnitVariant { name, variant, .. } => (name, variant, VariantKind::Unit),
            Token::NewtypeVariant { name, variant, .. } => (name, variant, VariantKind::Newtype),
            Token::TupleVariant { name, variant, .. } => (name, variant, VariantKind::Tuple),
            Token::StructVariant { name, variant, .. } => (name, variant, VariantKind::Struct),
            Token::Enum { name: found } => {
                self.check_name(token, found, name)?;
                self.pos += 1;
                return visitor.visit_enum(EnumTokens { de: self });
            }
            Token::Str(variant) | Token::String(variant) => (name, variant, VariantKind::Unit),
            _ => return self.deserialize_any(visitor),
        };
        self.check_name(token, found, name)?;
        self.pos += 1;
        visitor.visit_enum(VariantTokens {
            de: self,
            variant,
            kind,
        })
    }
}

struct Elements<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    end: Token,
    len: Option<usize>,
}

impl<'de> SeqAccess<'de> for Elements<'_, 'de> {
    type Error = Error;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, Error> {
        if self.de.peek() == Some(self.end) {
            return Ok(None);
        }
        self.len = self.len.map(|len| len.saturating_sub(1));
        seed.deserialize(&mut *self.de).map(Some)
    }
    fn size_hint(&self) -> Option<usize> {
        self.len
    }
}

impl<'de> MapAccess<'de> for Elements<'_, 'de> {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        if self.de.peek() == Some(self.end) {
            return Ok(None);
        }
        self.len = self.len.map(|len| len.saturating_sub(1));
        seed.deserialize(&mut *self.de).map(Some)
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        seed.deserialize(&mut *self.de)
    }
    fn size_hint(&self) -> Option<usize> {
        self.len
    }
}

#[derive(Clone, Copy)]
enum VariantKind {
    Unit,
    Newtype,
    Tuple,
    Struct,
}

impl VariantKind {
    fn unexpected(self) -> Unexpected<'static> {
        match self {
            VariantKind::Unit => Unexpected::UnitVariant,
            VariantKind::Newtype => Unexpected::NewtypeVariant,
            VariantKind::Tuple => Unexpected::TupleVariant,
            VariantKind::Struct => Unexpected::StructVariant,
        }
    }
}

/// The content of a variant token, read by its kind.
fn variant_content<'de, V: Visitor<'de>>(
    de: &mut Deserializer<'de>,
    kind: VariantKind,
    visitor: V,
) -> Result<V::Value, Error> {
    match kind {
        VariantKind::Unit => visitor.visit_unit(),
        VariantKind::Newtype => de::Deserializer::deserialize_any(de, visitor),
        VariantKind::Tuple => de.visit_until(Token::TupleVariantEnd, false, visitor, None),
        VariantKind::Struct => de.visit_until(Token::StructVariantEnd, true, visitor, None),
    }
}

/// The one entry, variant name to content, that a non-unit variant token reads as.
struct VariantAsMap<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    variant: Option<&'static str>,
    kind: VariantKind,
}

impl<'de> MapAccess<'de> for VariantAsMap<'_, 'de> {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        match self.variant.take() {
            Some(variant) => seed.deserialize(Name(variant)).map(Some),
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        seed.deserialize(VariantContent {
            de: &mut *self.de,
            kind: self.kind,
        })
    }
}

struct VariantContent<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    kind: VariantKind,
}

impl<'de> de::Deserializer<'de> for VariantContent<'_, 'de> {
    type Error = Error;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        variant_content(self.de, self.kind, visitor)
    }
}

/// A variant or field name handed to an identifier.
struct Name(&'static str);

impl<'de> de::Deserializer<'de> for Name {
    type Error = Error;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        visitor.visit_str(self.0)
    }
}

/// Enum access over a variant token.
struct VariantTokens<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    variant: &'static str,
    kind: VariantKind,
}

impl<'a, 'de> EnumAccess<'de> for VariantTokens<'a, 'de> {
    type Error = Error;
    type Variant = Self;
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self), Error> {
        let value = seed.deserialize(Name(self.variant))?;
        Ok((value, self))
    }
}

impl<'de> VariantAccess<'de> for VariantTokens<'_, 'de> {
    type Error = Error;
    fn unit_variant(self) -> Result<(), Error> {
        match self.kind {
            VariantKind::Unit => Ok(()),
            kind => Err(Error::invalid_type(kind.unexpected(), &"unit variant")),
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        match self.kind {
            VariantKind::Newtype => seed.deserialize(&mut *self.de),
            kind => Err(Error::invalid_type(kind.unexpected(), &"newtype variant")),
        }
    }
    fn tuple_variant<V: Visitor<'de>>(self, _: usize, visitor: V) -> Result<V::Value, Error> {
        match self.kind {
            VariantKind::Tuple => variant_content(self.de, self.kind, visitor),
            kind => Err(Error::invalid_type(kind.unexpected(), &"tuple variant")),
        }
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        match self.kind {
            VariantKind::Struct => variant_content(self.de, self.kind, visitor),
            kind => Err(Error::invalid_type(kind.unexpected(), &"struct variant")),
        }
    }
}

/// Enum access after an `Enum` token: the identifier is the next token, then the content.
struct EnumTokens<'a, 'de> {
    de: &'a mut Deserializer<'de>,
}

impl<'a, 'de> EnumAccess<'de> for EnumTokens<'a, 'de> {
    type Error = Error;
    type Variant = Self;
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self), Error> {
        let value = seed.deserialize(&mut *self.de)?;
        Ok((value, self))
    }
}

impl<'de> VariantAccess<'de> for EnumTokens<'_, 'de> {
    type Error = Error;
    fn unit_variant(self) -> Result<(), Error> {
        self.de.expect(Token::Unit)
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        seed.deserialize(&mut *self.de)
    }
    fn tuple_variant<V: Visitor<'de>>(self, _: usize, visitor: V) -> Result<V::Value, Error> {
        de::Deserializer::deserialize_any(&mut *self.de, visitor)
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        de::Deserializer::deserialize_any(&mut *self.de, visitor)
    }
}
