//! Error values and token lists the deserialize tests share.
// Each test crate uses its own part of these.
#![allow(dead_code)]

use tamro_test::{Error, Token};

pub fn invalid_length(len: usize, expected: &str) -> Error {
    Error::InvalidLength {
        len,
        expected: expected.to_owned(),
    }
}

pub fn invalid_type(unexpected: &str, expected: &str) -> Error {
    Error::InvalidType {
        unexpected: unexpected.to_owned(),
        expected: expected.to_owned(),
    }
}

pub fn invalid_value(unexpected: &str, expected: &str) -> Error {
    Error::InvalidValue {
        unexpected: unexpected.to_owned(),
        expected: expected.to_owned(),
    }
}

/// A sequence of `u8` elements.
pub fn seq_of(values: &[u8]) -> Vec<Token> {
    let mut tokens = vec![Token::Seq {
        len: Some(values.len()),
    }];
    tokens.extend(values.iter().map(|v| Token::U8(*v)));
    tokens.push(Token::SeqEnd);
    tokens
}

/// A map from the given keys to `u8` values.
pub fn map_of(entries: &[(Token, u8)]) -> Vec<Token> {
    let mut tokens = vec![Token::Map {
        len: Some(entries.len()),
    }];
    for (key, value) in entries {
        tokens.push(*key);
        tokens.push(Token::U8(*value));
    }
    tokens.push(Token::MapEnd);
    tokens
}
