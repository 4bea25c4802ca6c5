//! Deserializers over one scalar, for identifiers handed on to another type.

use super::{Deserializer, Error, Visitor};
use std::marker::PhantomData;

macro_rules! scalar_deserializer {
    ($(#[$doc:meta])* $name:ident<$($lt:lifetime),*>($ty:ty) => $visit:ident) => {
        $(#[$doc])*
        pub struct $name<$($lt,)* E> {
            value: $ty,
            marker: PhantomData<E>,
        }

        impl<$($lt,)* E> $name<$($lt,)* E> {
            pub fn new(value: $ty) -> Self {
                $name { value, marker: PhantomData }
            }
        }

        impl<'de, $($lt,)* E: Error> Deserializer<'de> for $name<$($lt,)* E>
        where $($lt: 'de,)*
        {
            type Error = E;
            fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
                visitor.$visit(self.value)
            }
        }
    };
}

scalar_deserializer!(
    /// Hands over an index with `visit_u64`.
    U64Deserializer<>(u64) => visit_u64
);
scalar_deserializer!(
    /// Hands over a string with `visit_borrowed_str`: the string lives as long as the input.
    BorrowedStrDeserializer<'de_>(&'de_ str) => visit_borrowed_str
);
scalar_deserializer!(
    /// Hands over bytes with `visit_borrowed_bytes`: they live as long as the input.
    BorrowedBytesDeserializer<'de_>(&'de_ [u8]) => visit_borrowed_bytes
);

/// Hands over a string with `visit_str`: the visitor may not keep it.
pub struct StrDeserializer<'a, E> {
    value: &'a str,
    marker: PhantomData<E>,
}

impl<'a, E> StrDeserializer<'a, E> {
    pub fn new(value: &'a str) -> Self {
        StrDeserializer {
            value,
            marker: PhantomData,
        }
    }
}

impl<'de, E: Error> Deserializer<'de> for StrDeserializer<'_, E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_str(self.value)
    }
}

/// Hands over bytes with `visit_bytes`: the visitor may not keep them.
pub struct BytesDeserializer<'a, E> {
    value: &'a [u8],
    marker: PhantomData<E>,
}

impl<'a, E> BytesDeserializer<'a, E> {
    pub fn new(value: &'a [u8]) -> Self {
        BytesDeserializer {
            value,
            marker: PhantomData,
        }
    }
}

impl<'de, E: Error> Deserializer<'de> for BytesDeserializer<'_, E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_bytes(self.value)
    }
}
