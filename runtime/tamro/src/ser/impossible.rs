//! A compound state that can never be built, for serializers that reject a whole family of shapes.

use super::{
    Error, Serialize, SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant,
    SerializeTuple, SerializeTupleStruct, SerializeTupleVariant,
};
use std::marker::PhantomData;

pub struct Impossible<Ok, E> {
    never: std::convert::Infallible,
    marker: PhantomData<(Ok, E)>,
}

macro_rules! impossible_state {
    ($trait:ident, $method:ident $(, $key:ty)?) => {
        impl<Ok, E: Error> $trait for Impossible<Ok, E> {
            type Ok = Ok;
            type Error = E;
            fn $method<T: ?Sized + Serialize>(&mut self, $(_: $key,)? _: &T) -> Result<(), E> {
                match self.never {}
            }
            fn end(self) -> Result<Ok, E> {
                match self.never {}
            }
        }
    };
}

impossible_state!(SerializeSeq, serialize_element);
impossible_state!(SerializeTuple, serialize_element);
impossible_state!(SerializeTupleStruct, serialize_field);
impossible_state!(SerializeTupleVariant, serialize_field);
impossible_state!(SerializeStruct, serialize_field, &'static str);
impossible_state!(SerializeStructVariant, serialize_field, &'static str);

impl<Ok, E: Error> SerializeMap for Impossible<Ok, E> {
    type Ok = Ok;
    type Error = E;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, _: &T) -> Result<(), E> {
        match self.never {}
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, _: &T) -> Result<(), E> {
        match self.never {}
    }
    fn end(self) -> Result<Ok, E> {
        match self.never {}
    }
}
