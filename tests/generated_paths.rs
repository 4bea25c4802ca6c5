//! Paths the user hands the derive, written into generated code, name what the user meant
//! wherever the derive writes them: a `remote` enum path with lifetime arguments before its
//! variants, and `Self` at the head of a function path inside the derive's hidden helper types.
#![deny(warnings)]

use std::fmt::Debug;
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_tokens, from_tokens, to_tokens, Token};

/// Serializes `value`, reads the tokens back and compares; the tokens live for the whole test
/// run, so that values may borrow `'static` text from them. An adjacent tag is written as a unit
/// variant and read as an identifier, which the format replays only from a string.
fn round_trip<T>(value: &T) -> Result<(), String>
where
    T: tamro::Serialize + tamro::Deserialize<'static> + PartialEq + Debug,
{
    let mut tokens = to_tokens(value).map_err(|e| format!("serializing {:?}: {:?}", value, e))?;
    for token in &mut tokens {
        if let Token::UnitVariant { variant, .. } = *token {
            *token = Token::Str(variant);
        }
    }
    let tokens: &'static [Token] = Box::leak(tokens.into_boxed_slice());
    let back: T = from_tokens(tokens).map_err(|e| format!("reading {:?}: {:?}", tokens, e))?;
    if &back != value {
        return Err(format!("{:?} came back as {:?}", value, back));
    }
    Ok(())
}

mod m {
    #[derive(Debug, PartialEq)]
    pub enum Borrowed<'a> {
        Named { text: &'a str, n: u8 },
        Tuple(&'a str, u8),
        Newtype(&'a str),
        Unit,
    }

    #[derive(Debug, PartialEq)]
    pub enum Tagged<'a, T> {
        Named { text: &'a str, value: T },
        Unit,
    }

    #[derive(Debug, PartialEq)]
    pub enum Mixed<'a, T, const N: usize> {
        Named { text: &'a str, items: [T; N] },
        Unit,
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Borrowed<'static>")]
enum BorrowedDef {
    Named { text: &'static str, n: u8 },
    Tuple(&'static str, u8),
    Newtype(&'static str),
    Unit,
}

// Type and const arguments stay on the variant paths.
#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Mixed<'static, u8, 2>")]
enum MixedDef {
    Named { text: &'static str, items: [u8; 2] },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", tag = "t")]
enum InternalDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", tag = "t", content = "c")]
enum AdjacentDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", untagged)]
enum UntaggedDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HoldsTagged {
    #[tamro(borrow, with = "InternalDef")]
    internal: m::Tagged<'static, u8>,
    #[tamro(borrow, with = "AdjacentDef")]
    adjacent: m::Tagged<'static, u8>,
    #[tamro(borrow, with = "UntaggedDef")]
    untagged: m::Tagged<'static, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HoldsRemote {
    #[tamro(borrow, with = "BorrowedDef")]
    borrowed: m::Borrowed<'static>,
    #[tamro(borrow, with = "MixedDef")]
    mixed: m::Mixed<'static, u8, 2>,
}

#[test]
fn remote_enum_paths_with_lifetime_arguments_reach_every_variant_shape() {
    let tail = [
        Token::Str("mixed"),
        Token::StructVariant {
            name: "MixedDef",
            index: 0,
            variant: "Named",
            len: 2,
        },
        Token::Str("text"),
        Token::Str("b"),
        Token::Str("items"),
        Token::Tuple { len: 2 },
        Token::U8(1),
        Token::U8(2),
        Token::TupleEnd,
        Token::StructVariantEnd,
        Token::StructEnd,
    ];
    let cases: Vec<(m::Borrowed<'static>, Vec<Token>)> = vec![
        (
            m::Borrowed::Named { text: "a", n: 1 },
            vec![
                Token::StructVariant {
                    name: "BorrowedDef",
                    index: 0,
                    variant: "Named",
                    len: 2,
                },
                Token::Str("text"),
                Token::Str("a"),
                Token::Str("n"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
        ),
        (
            m::Borrowed::Tuple("a", 1),
            vec![
                Token::TupleVariant {
                    name: "BorrowedDef",
                    index: 1,
                    variant: "Tuple",
                    len: 2,
                },
                Token::Str("a"),
                Token::U8(1),
                Token::TupleVariantEnd,
            ],
        ),
        (
            m::Borrowed::Newtype("a"),
            vec![
                Token::NewtypeVariant {
                    name: "BorrowedDef",
                    index: 2,
                    variant: "Newtype",
                },
                Token::Str("a"),
            ],
        ),
        (
            m::Borrowed::Unit,
            vec![Token::UnitVariant {
                name: "BorrowedDef",
                index: 3,
                variant: "Unit",
            }],
        ),
    ];
    for (borrowed, tokens) in cases {
        let mut all = vec![
            Token::Struct {
                name: "HoldsRemote",
                len: 2,
            },
            Token::Str("borrowed"),
        ];
        all.extend(tokens);
        all.extend(tail.iter().cloned());
        let all: &'static [Token] = Box::leak(all.into_boxed_slice());
        assert_tokens(
            &HoldsRemote {
                borrowed,
                mixed: m::Mixed::Named {
                    text: "b",
                    items: [1, 2],
                },
            },
            all,
        );
    }
}

#[test]
fn remote_enum_paths_with_lifetime_arguments_in_every_tagging() {
    let named = || m::Tagged::Named {
        text: "t",
        value: 3,
    };
    for value in [
        HoldsTagged {
            internal: named(),
            adjacent: named(),
            untagged: named(),
        },
        HoldsTagged {
            internal: m::Tagged::Unit,
            adjacent: m::Tagged::Unit,
            untagged: m::Tagged::Unit,
        },
    ] {
        round_trip(&value).unwrap();
    }
}
