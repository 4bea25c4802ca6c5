//! Every struct form that serializes reads its own tokens back to an equal value.
#![deny(warnings)]

use std::borrow::Cow;
use std::collections::BTreeMap;
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_tokens, Token};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Newtype(u32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Tuple(u8, String, #[tamro(skip)] u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(rename_all = "camelCase")]
struct Named {
    first_name: String,
    #[tamro(rename = "years")]
    age: u8,
    #[tamro(skip)]
    cache: u8,
    maybe: Option<u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Empty {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    a: u8,
    #[tamro(flatten)]
    inner: Inner,
    #[tamro(flatten)]
    rest: BTreeMap<String, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(transparent)]
struct Transparent {
    inner: Inner,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Borrowed<'a> {
    text: &'a str,
    #[tamro(borrow)]
    cow: Cow<'a, str>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tamro(from = "u16", into = "u16")]
struct Converted(u8, u8);

impl From<u16> for Converted {
    fn from(v: u16) -> Self {
        Converted((v >> 8) as u8, v as u8)
    }
}

impl From<Converted> for u16 {
    fn from(c: Converted) -> u16 {
        (u16::from(c.0) << 8) | u16::from(c.1)
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Generic<T> {
    value: T,
    list: Vec<T>,
}

#[test]
fn struct_forms_round_trip_through_their_tokens() {
    assert_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_tokens(
        &Newtype(7),
        &[Token::NewtypeStruct { name: "Newtype" }, Token::U32(7)],
    );
    assert_tokens(
        &Tuple(1, "two".to_owned(), 0),
        &[
            Token::TupleStruct {
                name: "Tuple",
                len: 2,
            },
            Token::U8(1),
            Token::Str("two"),
            Token::TupleStructEnd,
        ],
    );
    assert_tokens(
        &Named {
            first_name: "Ann".to_owned(),
            age: 30,
            cache: 0,
            maybe: Some(1),
        },
        &[
            Token::Struct {
                name: "Named",
                len: 3,
            },
            Token::Str("firstName"),
            Token::Str("Ann"),
            Token::Str("years"),
            Token::U8(30),
            Token::Str("maybe"),
            Token::Some,
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Empty {},
        &[
            Token::Struct {
                name: "Empty",
                len: 0,
            },
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Flattened {
            a: 1,
            inner: Inner { x: 2 },
            rest: BTreeMap::from([("k".to_owned(), 3)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("x"),
            Token::U8(2),
            Token::Str("k"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_tokens(
        &Transparent {
            inner: Inner { x: 4 },
        },
        &[
            Token::Struct {
                name: "Inner",
                len: 1,
            },
            Token::Str("x"),
            Token::U8(4),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Borrowed {
            text: "t",
            cow: Cow::Borrowed("c"),
        },
        &[
            Token::Struct {
                name: "Borrowed",
                len: 2,
            },
            Token::Str("text"),
            Token::Str("t"),
            Token::Str("cow"),
            Token::Str("c"),
            Token::StructEnd,
        ],
    );
    assert_tokens(&Converted(1, 2), &[Token::U16(0x0102)]);
    assert_tokens(
        &Generic {
            value: 1u8,
            list: vec![2],
        },
        &[
            Token::Struct {
                name: "Generic",
                len: 2,
            },
            Token::Str("value"),
            Token::U8(1),
            Token::Str("list"),
            Token::Seq { len: Some(1) },
            Token::U8(2),
            Token::SeqEnd,
            Token::StructEnd,
        ],
    );
}
