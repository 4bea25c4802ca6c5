//! A test data format for the tamro stand-in runtime: serializing records the data model as a
//! list of [`Token`]s, deserializing replays a token list into any `Deserialize` type.

mod bytes;
mod de;
mod error;
mod ser;
mod token;

pub use bytes::{ByteBuf, Bytes};
pub use de::Deserializer;
pub use error::Error;
pub use ser::Serializer;
pub use token::Token;

use std::fmt::Debug;
use tamro::{Deserialize, Serialize};

/// The tokens a value serializes to, or the error serializing ends in.
pub fn to_tokens<T: ?Sized + Serialize>(value: &T) -> Result<Vec<Token>, Error> {
    let mut serializer = Serializer::new();
    value.serialize(&mut serializer)?;
    Ok(serializer.into_tokens())
}

/// The value a token list deserializes to; every token must be read.
pub fn from_tokens<'de, T: Deserialize<'de>>(tokens: &'de [Token]) -> Result<T, Error> {
    let mut deserializer = Deserializer::new(tokens);
    let value = T::deserialize(&mut deserializer)?;
    match deserializer.remaining() {
        [] => Ok(value),
        rest => Err(Error::Tokens(format!(
            "{} tokens left over: {:?}",
            rest.len(),
            rest
        ))),
    }
}

#[track_caller]
pub fn assert_ser_tokens<T: ?Sized + Serialize>(value: &T, expected: &[Token]) {
    match to_tokens(value) {
        Ok(tokens) => assert_eq!(
            tokens, expected,
            "serialized tokens (left) differ from expected (right)"
        ),
        Err(error) => panic!(
            "serializing failed with {:?}, expected tokens {:?}",
            error, expected
        ),
    }
}

#[track_caller]
pub fn assert_ser_error<T: ?Sized + Serialize>(value: &T, expected: Error) {
    match to_tokens(value) {
        Ok(tokens) => panic!(
            "serializing succeeded with {:?}, expected error {:?}",
            tokens, expected
        ),
        Err(error) => assert_eq!(
            error, expected,
            "serialize error (left) differs from expected (right)"
        ),
    }
}

#[track_caller]
pub fn assert_de_tokens<'de, T>(expected: &T, tokens: &'de [Token])
where
    T: Deserialize<'de> + PartialEq + Debug,
{
    match from_tokens::<T>(tokens) {
        Ok(value) => assert_eq!(
            &value, expected,
            "deserialized value (left) differs from expected (right)"
        ),
        Err(error) => panic!(
            "deserializing {:?} failed with {:?}, expected {:?}",
            tokens, error, expected
        ),
    }
}

/// Serializes to exactly `tokens` and deserializes them back to an equal value.
#[track_caller]
pub fn assert_tokens<'de, T>(value: &T, tokens: &'de [Token])
where
    T: Serialize + Deserialize<'de> + PartialEq + Debug,
{
    assert_ser_tokens(value, tokens);
    assert_de_tokens(value, tokens);
}

#[track_caller]
pub fn assert_de_error<'de, T>(tokens: &'de [Token], expected: Error)
where
    T: Deserialize<'de> + Debug,
{
    match from_tokens::<T>(tokens) {
        Ok(value) => panic!(
            "deserializing {:?} succeeded with {:?}, expected error {:?}",
            tokens, value, expected
        ),
        Err(error) => assert_eq!(
            error, expected,
            "deserialize error (left) differs from expected (right)"
        ),
    }
}
