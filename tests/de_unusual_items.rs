//! Structs and identifier enums the front end accepts but that few crates write: every expansion
//! must compile under `deny(warnings)` and read what its plain counterpart would. One table, one
//! row per item and input.
#![deny(warnings)]

use std::collections::BTreeMap;
use std::fmt::Debug;
use std::marker::PhantomData;

use tamro::{Deserialize, Deserializer};
use tamro_derive::Deserialize;
use tamro_test::{from_tokens, Error, Token};

fn doubled<'de, D: Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
    u8::deserialize(d).map(|v| v * 2)
}

fn borrowed_text<'de: 'a, 'a, D: Deserializer<'de>>(d: D) -> Result<&'a str, D::Error> {
    <&str>::deserialize(d)
}

// Not `Deserialize`: only a field that is never read may hold it.
#[derive(Debug, PartialEq, Default)]
pub struct Opaque;

// --- every field skipped ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct NoneKept {
    #[tamro(skip_deserializing)]
    pub a: Opaque,
    #[tamro(skip)]
    pub b: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
pub struct NoneKeptStrict {
    #[tamro(skip_deserializing)]
    pub a: Opaque,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct NoneKeptTuple(
    #[tamro(skip_deserializing)] pub Opaque,
    #[tamro(skip)] pub u8,
);

#[derive(Deserialize, Debug, PartialEq)]
pub struct NoFields {}

// --- only flattened fields ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct OnlyFlat {
    #[tamro(flatten)]
    pub m: BTreeMap<String, u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct Inner {
    pub x: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
pub struct OnlyFlatStrict {
    #[tamro(flatten)]
    pub inner: Inner,
    #[tamro(flatten, skip_deserializing)]
    pub skipped: Opaque,
}

// --- lifetimes as the only parameters, through every hidden type ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct Borrows<'a, 'b: 'a> {
    #[tamro(deserialize_with = "borrowed_text")]
    pub a: &'a str,
    pub b: &'b [u8],
    pub p: PhantomData<&'b ()>,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct BorrowsTuple<'a>(&'a str, #[tamro(deserialize_with = "doubled")] u8);

#[derive(Deserialize, Debug, PartialEq)]
pub struct BorrowsFlat<'a> {
    pub a: &'a str,
    #[tamro(flatten)]
    pub m: BTreeMap<&'a str, u8>,
}

// --- const parameters ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct ConstParam<const N: usize> {
    pub bytes: [u8; N],
    #[tamro(deserialize_with = "doubled")]
    pub n: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct ConstNewtype<T, const N: usize>([T; N]);

// --- raw identifiers ---

#[derive(Deserialize, Debug, PartialEq)]
#[allow(non_camel_case_types)]
pub struct r#loop {
    pub r#type: u8,
    #[tamro(default)]
    pub r#match: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
#[allow(non_camel_case_types)]
pub enum RawKey {
    r#in,
    r#fn,
}

// --- `Self` in field types ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct SelfRef {
    pub next: Option<Box<Self>>,
    #[tamro(default)]
    pub all: Vec<Self>,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct SelfNewtype(Option<Box<Self>>);

// --- `'static` borrows beside type parameters ---

#[derive(Deserialize, Debug, PartialEq)]
pub struct StaticGeneric<T> {
    pub s: &'static str,
    pub t: T,
    #[tamro(deserialize_with = "doubled")]
    pub w: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
pub struct StaticTuple<T>(&'static str, T);

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
pub struct StaticFlat<T> {
    pub s: &'static str,
    #[tamro(flatten)]
    pub m: BTreeMap<String, T>,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum GenericKey<T> {
    Name,
    Other(T),
}

// --- `default = "path"` on generic containers ---

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default = "made")]
pub struct DefaultPath<T> {
    pub a: Option<T>,
    pub b: u8,
}

fn made<T>() -> DefaultPath<T> {
    DefaultPath { a: None, b: 41 }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default = "made_tuple")]
pub struct DefaultPathTuple<T>(Option<T>, u8);

fn made_tuple<T>() -> DefaultPathTuple<T> {
    DefaultPathTuple(None, 51)
}

// --- remote definitions with getters and parameters ---

mod other {
    #[derive(Debug, PartialEq)]
    pub struct Pair<T> {
        first: T,
        pub second: u8,
    }

    impl<T> Pair<T> {
        pub fn new(first: T, second: u8) -> Self {
            Pair { first, second }
        }
        pub fn first(&self) -> &T {
            &self.first
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Wrapped<T>(pub T, pub u8);
}

#[derive(Deserialize)]
#[tamro(remote = "other::Pair")]
pub struct PairDef<T> {
    #[tamro(getter = "other::Pair::first")]
    first: T,
    second: u8,
}

impl<T> From<PairDef<T>> for other::Pair<T> {
    fn from(def: PairDef<T>) -> Self {
        other::Pair::new(def.first, def.second)
    }
}

#[derive(Deserialize)]
#[tamro(remote = "other::Wrapped")]
pub struct WrappedDef<T>(T, #[tamro(default)] u8);

#[derive(Deserialize, Debug, PartialEq)]
pub struct HoldsRemote {
    #[tamro(with = "PairDef")]
    pub pair: other::Pair<u16>,
    #[tamro(with = "WrappedDef")]
    pub wrapped: other::Wrapped<u16>,
}

// --- names that need escapes ---

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(rename = "q\"uote")]
pub struct Escapes {
    #[tamro(rename = "back\\slash")]
    pub a: u8,
    #[tamro(alias = "t\tab\u{e9}")]
    pub b: u8,
}

fn read<'de, T: Deserialize<'de> + Debug>(tokens: &'de [Token]) -> String {
    format!("{:?}", from_tokens::<T>(tokens))
}

fn ok<T: Debug>(value: T) -> String {
    format!("{:?}", Ok::<T, Error>(value))
}

fn err(error: Error) -> String {
    format!("{:?}", Err::<(), Error>(error))
}

fn map(entries: &[Token]) -> Vec<Token> {
    let mut tokens = vec![Token::Map {
        len: Some(entries.len() / 2),
    }];
    tokens.extend_from_slice(entries);
    tokens.push(Token::MapEnd);
    tokens
}

fn seq(elements: &[Token]) -> Vec<Token> {
    let mut tokens = vec![Token::Seq {
        len: Some(elements.len()),
    }];
    tokens.extend_from_slice(elements);
    tokens.push(Token::SeqEnd);
    tokens
}

#[test]
fn unusual_items_read_their_values() {
    use Token::{Bytes, Str, U8};
    // Borrowed rows read from inputs that outlive the values.
    let borrows = map(&[
        Str("a"),
        Str("text"),
        Str("b"),
        Bytes(b"raw"),
        Str("p"),
        Token::Unit,
    ]);
    let borrows_flat = map(&[Str("k"), U8(1), Str("a"), Str("t")]);
    let static_tuple: &'static [Token] = &[
        Token::TupleStruct {
            name: "StaticTuple",
            len: 2,
        },
        Str("s"),
        U8(3),
        Token::TupleStructEnd,
    ];
    let static_flat: &'static [Token] = &[
        Token::Map { len: Some(2) },
        Str("s"),
        Str("t"),
        Str("k"),
        U8(2),
        Token::MapEnd,
    ];
    let static_generic: &'static [Token] = &[
        Token::Map { len: Some(3) },
        Str("w"),
        U8(2),
        Str("s"),
        Str("t"),
        Str("t"),
        Token::Bool(true),
        Token::MapEnd,
    ];
    let cases: Vec<(&str, String, String)> = vec![
        (
            "every field skipped, from a map",
            read::<NoneKept>(&map(&[Str("a"), U8(1)])),
            ok(NoneKept { a: Opaque, b: 0 }),
        ),
        (
            "every field skipped, from a sequence",
            read::<NoneKept>(&seq(&[])),
            ok(NoneKept { a: Opaque, b: 0 }),
        ),
        (
            "every field skipped, unknown keys denied",
            read::<NoneKeptStrict>(&map(&[])),
            ok(NoneKeptStrict { a: Opaque }),
        ),
        (
            "every element skipped",
            read::<NoneKeptTuple>(&seq(&[])),
            ok(NoneKeptTuple(Opaque, 0)),
        ),
        (
            "no fields at all",
            read::<NoFields>(&map(&[Str("x"), U8(1)])),
            ok(NoFields {}),
        ),
        (
            "only a flattened field",
            read::<OnlyFlat>(&map(&[Str("k"), U8(1)])),
            ok(OnlyFlat {
                m: BTreeMap::from([("k".to_owned(), 1)]),
            }),
        ),
        (
            "only a flattened field, unknown keys denied",
            read::<OnlyFlatStrict>(&map(&[Str("x"), U8(1)])),
            ok(OnlyFlatStrict {
                inner: Inner { x: 1 },
                skipped: Opaque,
            }),
        ),
        (
            "only a flattened field, an unknown key denied",
            read::<OnlyFlatStrict>(&map(&[Str("x"), U8(1), Str("y"), U8(2)])),
            err(Error::Custom("unknown field `y`".to_owned())),
        ),
        (
            "lifetimes only, through a field wrapper",
            read::<Borrows>(&borrows),
            ok(Borrows {
                a: "text",
                b: b"raw",
                p: PhantomData,
            }),
        ),
        (
            "lifetimes only, a tuple with a wrapper",
            read::<BorrowsTuple>(&seq(&[Str("t"), U8(2)])),
            ok(BorrowsTuple("t", 4)),
        ),
        (
            "lifetimes only, borrowed keys of a flattened map",
            read::<BorrowsFlat>(&borrows_flat),
            ok(BorrowsFlat {
                a: "t",
                m: BTreeMap::from([("k", 1)]),
            }),
        ),
        (
            "a const parameter beside a field wrapper",
            read::<ConstParam<2>>(&map(&[
                Str("bytes"),
                Token::Tuple { len: 2 },
                U8(1),
                U8(2),
                Token::TupleEnd,
                Str("n"),
                U8(3),
            ])),
            ok(ConstParam {
                bytes: [1, 2],
                n: 6,
            }),
        ),
        (
            "a const parameter in a newtype",
            read::<ConstNewtype<u8, 1>>(&seq(&[Token::Tuple { len: 1 }, U8(9), Token::TupleEnd])),
            ok(ConstNewtype([9])),
        ),
        (
            "raw identifiers are read under their plain names",
            read::<r#loop>(&map(&[Str("type"), U8(1)])),
            ok(r#loop {
                r#type: 1,
                r#match: 0,
            }),
        ),
        (
            "a raw struct's expecting text",
            read::<r#loop>(&[Token::Bool(true)]),
            err(Error::InvalidType {
                unexpected: "boolean `true`".to_owned(),
                expected: "struct r#loop".to_owned(),
            }),
        ),
        (
            "a raw variant of a field identifier",
            read::<RawKey>(&[Str("fn")]),
            ok(RawKey::r#fn),
        ),
        (
            "`Self` in field types",
            read::<SelfRef>(&map(&[
                Str("next"),
                Token::Some,
                Token::Map { len: Some(1) },
                Str("next"),
                Token::None,
                Token::MapEnd,
            ])),
            ok(SelfRef {
                next: Some(Box::new(SelfRef {
                    next: None,
                    all: Vec::new(),
                })),
                all: Vec::new(),
            }),
        ),
        (
            "`Self` in a newtype",
            read::<SelfNewtype>(&[
                Token::NewtypeStruct {
                    name: "SelfNewtype",
                },
                Token::None,
            ]),
            ok(SelfNewtype(None)),
        ),
        (
            "a 'static borrow beside a parameter and a wrapper",
            read::<StaticGeneric<bool>>(static_generic),
            ok(StaticGeneric {
                s: "t",
                t: true,
                w: 4,
            }),
        ),
        (
            "a 'static borrow in a generic tuple",
            read::<StaticTuple<u8>>(static_tuple),
            ok(StaticTuple("s", 3)),
        ),
        (
            "a 'static borrow beside a generic flattened map",
            read::<StaticFlat<u8>>(static_flat),
            ok(StaticFlat {
                s: "t",
                m: BTreeMap::from([("k".to_owned(), 2)]),
            }),
        ),
        (
            "a generic identifier's last variant takes an unknown name",
            read::<GenericKey<String>>(&[Str("x")]),
            ok(GenericKey::Other("x".to_owned())),
        ),
        (
            "a generic identifier's named variant",
            read::<GenericKey<String>>(&[Str("Name")]),
            ok(GenericKey::<String>::Name),
        ),
        (
            "a default path on a generic struct",
            read::<DefaultPath<u16>>(&map(&[Str("b"), U8(1)])),
            ok(DefaultPath::<u16> { a: None, b: 1 }),
        ),
        (
            "a default path on a generic tuple",
            read::<DefaultPathTuple<u16>>(&seq(&[Token::Some, Token::U16(1)])),
            ok(DefaultPathTuple(Some(1u16), 51)),
        ),
        (
            "remote definitions with getters and parameters",
            read::<HoldsRemote>(&map(&[
                Str("pair"),
                Token::Map { len: Some(2) },
                Str("first"),
                Token::U16(1),
                Str("second"),
                U8(2),
                Token::MapEnd,
                Str("wrapped"),
                Token::Seq { len: Some(1) },
                Token::U16(3),
                Token::SeqEnd,
            ])),
            ok(HoldsRemote {
                pair: other::Pair::new(1u16, 2),
                wrapped: other::Wrapped(3, 0),
            }),
        ),
        (
            "names that need escapes, as text and as bytes",
            read::<Escapes>(&[
                Token::Struct {
                    name: "q\"uote",
                    len: 2,
                },
                Str("back\\slash"),
                U8(1),
                Bytes("t\tab\u{e9}".as_bytes()),
                U8(2),
                Token::StructEnd,
            ]),
            ok(Escapes { a: 1, b: 2 }),
        ),
    ];
    for (behaviour, got, expected) in cases {
        assert_eq!(got, expected, "{behaviour}");
    }
}
