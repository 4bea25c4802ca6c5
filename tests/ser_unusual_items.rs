//! Items the front end accepts but that few crates write: every expansion must compile under
//! `deny(warnings)` and serialize as its plain counterpart would. One table, one row per item.
#![deny(warnings)]

use std::collections::BTreeMap;

use tamro::{Serialize, Serializer};
use tamro_derive::Serialize;
use tamro_test::{to_tokens, Error, Token};

fn as_len<T: AsRef<[u8]> + ?Sized, S: Serializer>(
    value: &T,
    serializer: S,
) -> Result<S::Ok, S::Error> {
    serializer.serialize_u64(value.as_ref().len() as u64)
}

fn as_text<S: Serializer>(value: &&str, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(value)
}

fn nothing<S: Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_unit()
}

// Not `Serialize`: only a field that is never written may hold it.
pub struct Opaque;

// --- every field skipped ---

#[derive(Serialize)]
pub struct NoneKept {
    #[tamro(skip_serializing)]
    pub a: Opaque,
}

#[derive(Serialize)]
pub struct NoneKeptTuple(
    #[tamro(skip_serializing)] pub Opaque,
    #[tamro(skip)] pub Opaque,
);

#[derive(Serialize)]
pub enum NoneKeptExternal {
    Struct {
        #[tamro(skip_serializing)]
        a: Opaque,
    },
    Tuple(
        #[tamro(skip_serializing)] Opaque,
        #[tamro(skip_serializing)] Opaque,
    ),
    Flat {
        #[tamro(flatten, skip_serializing)]
        m: Opaque,
    },
}

#[derive(Serialize)]
#[tamro(tag = "t")]
pub enum NoneKeptInternal {
    Struct {
        #[tamro(skip_serializing)]
        a: Opaque,
    },
    Flat {
        #[tamro(flatten, skip_serializing)]
        m: Opaque,
    },
}

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
pub enum NoneKeptAdjacent {
    Struct {
        #[tamro(skip_serializing)]
        a: Opaque,
    },
    Tuple(
        #[tamro(skip_serializing)] Opaque,
        #[tamro(skip_serializing)] Opaque,
    ),
}

#[derive(Serialize)]
#[tamro(untagged)]
pub enum NoneKeptUntagged {
    Flat {
        #[tamro(flatten, skip_serializing)]
        m: Opaque,
    },
}

// --- lifetimes as the only parameters, through every hidden type ---

#[derive(Serialize)]
pub struct Borrows<'a, 'b: 'a> {
    #[tamro(serialize_with = "as_text")]
    pub a: &'a str,
    pub b: &'b str,
}

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
pub enum BorrowsAdjacent<'a> {
    Pair(&'a str, &'a str),
    #[tamro(serialize_with = "nothing")]
    With,
}

#[derive(Serialize)]
pub enum BorrowsFlat<'a> {
    Flat {
        #[tamro(flatten)]
        m: BTreeMap<&'a str, u8>,
    },
}

// --- raw identifiers as field and variant names ---

#[derive(Serialize)]
#[allow(non_camel_case_types)]
#[tamro(tag = "t", content = "c")]
pub enum RawAdjacent {
    r#struct { r#type: u8 },
    r#fn(u8, u8),
}

#[derive(Serialize)]
#[allow(non_camel_case_types)]
pub enum RawFlat {
    r#loop {
        r#in: u8,
        #[tamro(flatten)]
        r#ref: BTreeMap<&'static str, u8>,
    },
}

// --- `Self` in field types, also where a hidden type holds the field ---

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
pub enum SelfAdjacent {
    Leaf,
    Node(Box<Self>, u8),
}

#[derive(Serialize)]
pub struct SelfWith {
    #[tamro(serialize_with = "as_len")]
    pub children: Vec<u8>,
    pub next: Option<Box<Self>>,
}

// --- const parameters with serialize-with wrappers ---

#[derive(Serialize)]
pub struct ConstWith<const N: usize> {
    #[tamro(serialize_with = "as_len")]
    pub bytes: [u8; N],
}

#[derive(Serialize)]
pub struct ConstNewtype<const N: usize>(#[tamro(serialize_with = "as_len")] pub [u8; N]);

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
pub enum ConstAdjacent<const N: usize> {
    Pair([u8; N], #[tamro(serialize_with = "as_len")] [u8; N]),
    #[tamro(serialize_with = "as_len")]
    Whole([u8; N]),
}

// --- names and tags that need escapes in a string literal ---

#[derive(Serialize)]
#[tamro(rename = "q\"uote", tag = "back\\slash")]
pub enum Escapes {
    #[tamro(rename = "new\nline")]
    A {
        #[tamro(rename = "t\tab\u{e9}")]
        x: u8,
    },
}

fn tokens<T: Serialize>(value: &T) -> Result<Vec<Token>, Error> {
    to_tokens(value)
}

fn adjacent(
    name: &'static str,
    index: u32,
    variant: &'static str,
    content: &[Token],
) -> Vec<Token> {
    let mut out = vec![
        Token::Struct { name, len: 2 },
        Token::Str("t"),
        Token::UnitVariant {
            name,
            index,
            variant,
        },
        Token::Str("c"),
    ];
    out.extend_from_slice(content);
    out.push(Token::StructEnd);
    out
}

fn empty_struct(name: &'static str, len: usize) -> Vec<Token> {
    vec![Token::Struct { name, len }, Token::StructEnd]
}

#[test]
fn unusual_but_accepted_items_serialize_as_their_plain_forms() {
    let map: BTreeMap<&str, u8> = [("k", 1)].into_iter().collect();
    let cases: Vec<(&str, Result<Vec<Token>, Error>, Vec<Token>)> = vec![
        (
            "a struct whose fields are all skipped",
            tokens(&NoneKept { a: Opaque }),
            empty_struct("NoneKept", 0),
        ),
        (
            "a tuple struct whose fields are all skipped",
            tokens(&NoneKeptTuple(Opaque, Opaque)),
            vec![
                Token::TupleStruct {
                    name: "NoneKeptTuple",
                    len: 0,
                },
                Token::TupleStructEnd,
            ],
        ),
        (
            "an externally tagged struct variant with nothing kept",
            tokens(&NoneKeptExternal::Struct { a: Opaque }),
            vec![
                Token::StructVariant {
                    name: "NoneKeptExternal",
                    index: 0,
                    variant: "Struct",
                    len: 0,
                },
                Token::StructVariantEnd,
            ],
        ),
        (
            "an externally tagged tuple variant with nothing kept",
            tokens(&NoneKeptExternal::Tuple(Opaque, Opaque)),
            vec![
                Token::TupleVariant {
                    name: "NoneKeptExternal",
                    index: 1,
                    variant: "Tuple",
                    len: 0,
                },
                Token::TupleVariantEnd,
            ],
        ),
        (
            "an externally tagged variant whose skipped flattened field is all it has",
            tokens(&NoneKeptExternal::Flat { m: Opaque }),
            vec![
                Token::NewtypeVariant {
                    name: "NoneKeptExternal",
                    index: 2,
                    variant: "Flat",
                },
                Token::Map { len: None },
                Token::MapEnd,
            ],
        ),
        (
            "an internally tagged struct variant with nothing kept writes its tag",
            tokens(&NoneKeptInternal::Struct { a: Opaque }),
            vec![
                Token::Struct {
                    name: "NoneKeptInternal",
                    len: 1,
                },
                Token::Str("t"),
                Token::Str("Struct"),
                Token::StructEnd,
            ],
        ),
        (
            "an internally tagged flattened variant with nothing kept writes its tag",
            tokens(&NoneKeptInternal::Flat { m: Opaque }),
            vec![
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Flat"),
                Token::MapEnd,
            ],
        ),
        (
            "an adjacently tagged struct variant with nothing kept",
            tokens(&NoneKeptAdjacent::Struct { a: Opaque }),
            adjacent("NoneKeptAdjacent", 0, "Struct", &empty_struct("Struct", 0)),
        ),
        (
            "an adjacently tagged tuple variant with nothing kept",
            tokens(&NoneKeptAdjacent::Tuple(Opaque, Opaque)),
            adjacent(
                "NoneKeptAdjacent",
                1,
                "Tuple",
                &[Token::Tuple { len: 0 }, Token::TupleEnd],
            ),
        ),
        (
            "an untagged flattened variant with nothing kept is an empty map",
            tokens(&NoneKeptUntagged::Flat { m: Opaque }),
            vec![Token::Map { len: None }, Token::MapEnd],
        ),
        (
            "lifetime parameters reach a field's wrapper",
            tokens(&Borrows { a: "x", b: "y" }),
            vec![
                Token::Struct {
                    name: "Borrows",
                    len: 2,
                },
                Token::Str("a"),
                Token::Str("x"),
                Token::Str("b"),
                Token::Str("y"),
                Token::StructEnd,
            ],
        ),
        (
            "lifetime parameters reach the adjacent content type",
            tokens(&BorrowsAdjacent::Pair("x", "y")),
            adjacent(
                "BorrowsAdjacent",
                0,
                "Pair",
                &[
                    Token::Tuple { len: 2 },
                    Token::Str("x"),
                    Token::Str("y"),
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "lifetime parameters reach a unit variant's wrapper, which holds no reference",
            tokens(&BorrowsAdjacent::With),
            adjacent("BorrowsAdjacent", 1, "With", &[Token::Unit]),
        ),
        (
            "lifetime parameters reach the flattened variant type",
            tokens(&BorrowsFlat::Flat { m: map.clone() }),
            vec![
                Token::NewtypeVariant {
                    name: "BorrowsFlat",
                    index: 0,
                    variant: "Flat",
                },
                Token::Map { len: None },
                Token::Str("k"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (
            "raw identifiers as an adjacent struct variant and its field",
            tokens(&RawAdjacent::r#struct { r#type: 1 }),
            adjacent(
                "RawAdjacent",
                0,
                "struct",
                &[
                    Token::Struct {
                        name: "struct",
                        len: 1,
                    },
                    Token::Str("type"),
                    Token::U8(1),
                    Token::StructEnd,
                ],
            ),
        ),
        (
            "a raw identifier as an adjacent tuple variant",
            tokens(&RawAdjacent::r#fn(1, 2)),
            adjacent(
                "RawAdjacent",
                1,
                "fn",
                &[
                    Token::Tuple { len: 2 },
                    Token::U8(1),
                    Token::U8(2),
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "raw identifiers as a flattened variant and its fields",
            tokens(&RawFlat::r#loop {
                r#in: 3,
                r#ref: map.clone(),
            }),
            vec![
                Token::NewtypeVariant {
                    name: "RawFlat",
                    index: 0,
                    variant: "loop",
                },
                Token::Map { len: None },
                Token::Str("in"),
                Token::U8(3),
                Token::Str("k"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (
            "`Self` in an adjacent content type",
            tokens(&SelfAdjacent::Node(Box::new(SelfAdjacent::Leaf), 2)),
            adjacent(
                "SelfAdjacent",
                1,
                "Node",
                &[
                    Token::Tuple { len: 2 },
                    Token::Struct {
                        name: "SelfAdjacent",
                        len: 1,
                    },
                    Token::Str("t"),
                    Token::UnitVariant {
                        name: "SelfAdjacent",
                        index: 0,
                        variant: "Leaf",
                    },
                    Token::StructEnd,
                    Token::U8(2),
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "`Self` beside a wrapped field",
            tokens(&SelfWith {
                children: vec![1, 2],
                next: None,
            }),
            vec![
                Token::Struct {
                    name: "SelfWith",
                    len: 2,
                },
                Token::Str("children"),
                Token::U64(2),
                Token::Str("next"),
                Token::None,
                Token::StructEnd,
            ],
        ),
        (
            "a const parameter in a field's wrapper",
            tokens(&ConstWith { bytes: [0u8; 3] }),
            vec![
                Token::Struct {
                    name: "ConstWith",
                    len: 1,
                },
                Token::Str("bytes"),
                Token::U64(3),
                Token::StructEnd,
            ],
        ),
        (
            "a const parameter in a newtype struct's wrapper",
            tokens(&ConstNewtype([0u8; 2])),
            vec![
                Token::NewtypeStruct {
                    name: "ConstNewtype",
                },
                Token::U64(2),
            ],
        ),
        (
            "a const parameter in the adjacent content type and a field wrapper inside it",
            tokens(&ConstAdjacent::Pair([7u8; 1], [0u8; 1])),
            adjacent(
                "ConstAdjacent",
                0,
                "Pair",
                &[
                    Token::Tuple { len: 2 },
                    Token::Tuple { len: 1 },
                    Token::U8(7),
                    Token::TupleEnd,
                    Token::U64(1),
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "a const parameter in a variant's wrapper",
            tokens(&ConstAdjacent::Whole([0u8; 4])),
            adjacent("ConstAdjacent", 1, "Whole", &[Token::U64(4)]),
        ),
        (
            "names and a tag that need escapes keep their text",
            tokens(&Escapes::A { x: 1 }),
            vec![
                Token::Struct {
                    name: "q\"uote",
                    len: 2,
                },
                Token::Str("back\\slash"),
                Token::Str("new\nline"),
                Token::Str("t\tab\u{e9}"),
                Token::U8(1),
                Token::StructEnd,
            ],
        ),
    ];
    for (behaviour, got, expected) in cases {
        assert_eq!(got, Ok(expected), "{behaviour}");
    }
}

// An enum without variants has no value to serialize; that it implements the trait is the test.
#[derive(Serialize)]
pub enum NoVariants {}

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
pub enum NoVariantsAdjacent {}

#[test]
fn enums_without_variants_implement_serialize() {
    fn implements<T: Serialize>() {}
    implements::<NoVariants>();
    implements::<NoVariantsAdjacent>();
}
