//! Enums the front end accepts but that few crates write: every expansion must compile under
//! `deny(warnings)`, read what the Serialize derive writes where the attributes keep the value
//! whole, and refuse what it must. One table, one row per behaviour.
#![deny(warnings)]

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::fmt::Debug;
use std::sync::atomic::Ordering;

use tamro::{Deserialize, Serialize};
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{from_tokens, to_tokens, Error, Token};

// Neither `Serialize` nor `Deserialize`: only a field that is never read or written holds it, or
// one read and written by functions.
#[derive(Debug, Default, PartialEq)]
pub struct Opaque;

/// `Opaque` written as the byte 0.
mod opaque_as_zero {
    use tamro::{Deserializer, Serializer};

    pub fn serialize<S: Serializer>(_: &super::Opaque, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u8(0)
    }

    pub fn deserialize<'de, D: Deserializer<'de>>(
        deserializer: D,
    ) -> Result<super::Opaque, D::Error> {
        <u8 as tamro::Deserialize>::deserialize(deserializer)?;
        Ok(super::Opaque)
    }
}

// --- every variant skipped when deserializing ---

#[derive(Serialize, Deserialize, Debug)]
pub enum NoneReadExternal {
    #[tamro(skip_deserializing)]
    A,
    #[tamro(skip_deserializing)]
    B(u8),
}

#[derive(Serialize, Deserialize, Debug)]
#[tamro(tag = "t")]
pub enum NoneReadInternal {
    #[tamro(skip_deserializing)]
    A,
    #[tamro(skip_deserializing)]
    B { x: u8 },
}

#[derive(Serialize, Deserialize, Debug)]
#[tamro(tag = "t", content = "c")]
pub enum NoneReadAdjacent {
    #[tamro(skip_deserializing)]
    A,
    #[tamro(skip_deserializing)]
    B(u8),
}

#[derive(Serialize, Deserialize, Debug)]
#[tamro(untagged)]
pub enum NoneReadUntagged {
    #[tamro(skip_deserializing)]
    A,
    #[tamro(skip_deserializing)]
    B(u8),
}

#[derive(Deserialize, Debug)]
#[tamro(tag = "t", content = "c")]
pub enum NoVariantsAdjacent {}

// --- newtype fields that are skipped or read by a function, without content ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum AdjacentFields {
    Skipped(#[tamro(skip)] Opaque),
    SkippedByte(#[tamro(skip)] u8),
    Function(#[tamro(with = "opaque_as_zero")] Opaque),
}

// --- only an untagged tail ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum TailExternal {
    #[tamro(untagged)]
    A(u8),
    #[tamro(untagged)]
    B { s: String },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t")]
pub enum TailInternal {
    #[tamro(untagged)]
    A(u8),
    #[tamro(untagged)]
    B { s: String },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum TailAdjacent {
    #[tamro(untagged)]
    A(u8),
    #[tamro(untagged)]
    B { s: String },
}

// An untagged enum whose last variant is marked untagged as well.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
pub enum TailUntagged {
    A(u8),
    #[tamro(untagged)]
    B(String),
}

// The tagged head keeps no variant: what it wrote is read by nothing.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum SkippedHead {
    #[tamro(skip_deserializing)]
    A,
    #[tamro(untagged)]
    B(u8),
}

// --- `other` with aliases ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum OtherExternal {
    A,
    #[tamro(other, alias = "o", alias = "p")]
    Unknown,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t")]
pub enum OtherInternal {
    A {
        x: u8,
    },
    #[tamro(other, alias = "o")]
    Unknown,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum OtherAdjacent {
    A(u8),
    #[tamro(other, alias = "o")]
    Unknown,
}

// --- keys that need escapes ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t\"q", content = "c\\d")]
pub enum EscapedAdjacent {
    A(u8),
    B,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t\"q")]
pub enum EscapedInternal {
    A { x: u8 },
}

// --- lifetimes, `'static` borrows and generics ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum StaticAdjacent {
    A(&'static str),
    B {
        #[tamro(borrow)]
        c: Cow<'static, str>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t")]
pub enum StaticInternal {
    A {
        s: &'static str,
    },
    B {
        #[tamro(borrow)]
        c: Cow<'static, str>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
pub enum LifetimesUntagged<'a, 'b: 'a, T>
where
    T: Clone,
{
    A(&'a str, T),
    B {
        #[tamro(borrow)]
        b: Cow<'b, str>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum LifetimesMixed<'a, T> {
    A(T),
    #[tamro(untagged)]
    B(&'a str),
}

// --- remote enums of a foreign enum that may grow ---

#[derive(Serialize, Deserialize)]
#[tamro(remote = "Ordering")]
#[non_exhaustive]
enum OrderingExternal {
    Relaxed,
    Release,
    Acquire,
    AcqRel,
    SeqCst,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "Ordering", tag = "t")]
#[non_exhaustive]
enum OrderingInternal {
    Relaxed,
    Release,
    Acquire,
    AcqRel,
    SeqCst,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "Ordering", tag = "t", content = "c")]
#[non_exhaustive]
enum OrderingAdjacent {
    Relaxed,
    Release,
    Acquire,
    AcqRel,
    SeqCst,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Orderings {
    #[tamro(with = "OrderingExternal")]
    external: Ordering,
    #[tamro(with = "OrderingInternal")]
    internal: Ordering,
}

// The adjacent tag names the type it is resolved for (`Ordering`), not the mirror, so the token
// format cannot replay what the mirror writes.
#[derive(Deserialize, Debug, PartialEq)]
pub struct AdjacentOrdering {
    #[tamro(with = "OrderingAdjacent")]
    adjacent: Ordering,
}

// --- identifier enums beside ordinary ones ---

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum Key {
    A,
    B,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(variant_identifier)]
pub enum VariantKey {
    A,
    B,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum BesideKeys {
    A,
    B(u8),
}

// --- struct variants whose fields are all flattened ---

type Entries = BTreeMap<String, u8>;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum FlatExternal {
    V {
        #[tamro(flatten)]
        m: Entries,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t")]
pub enum FlatInternal {
    V {
        #[tamro(flatten)]
        m: Entries,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum FlatAdjacent {
    V {
        #[tamro(flatten)]
        m: Entries,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
pub enum FlatUntagged {
    V {
        #[tamro(flatten)]
        m: Entries,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
pub enum FlatDenied {
    V {
        #[tamro(flatten)]
        m: Entries,
    },
}

// --- helpers ---

type Outcome = Result<(), String>;

fn written<T: Serialize>(value: &T) -> Vec<Token> {
    to_tokens(value).expect("serializes")
}

fn reads<T>(expected: T, tokens: Vec<Token>) -> Outcome
where
    T: Deserialize<'static> + PartialEq + Debug,
{
    let tokens = Vec::leak(tokens);
    match from_tokens::<T>(tokens) {
        Ok(got) if got == expected => Ok(()),
        Ok(got) => Err(format!("{tokens:?} read {got:?}, not {expected:?}")),
        Err(error) => Err(format!("{tokens:?} failed with {error:?}")),
    }
}

fn round_trips<T>(value: T) -> Outcome
where
    T: Serialize + Deserialize<'static> + PartialEq + Debug,
{
    let tokens = written(&value);
    reads(value, tokens)
}

fn refuses<T>(tokens: Vec<Token>, expected: Error) -> Outcome
where
    T: Deserialize<'static> + Debug,
{
    let tokens = Vec::leak(tokens);
    match from_tokens::<T>(tokens) {
        Err(error) if error == expected => Ok(()),
        Err(error) => Err(format!(
            "{tokens:?} failed with {error:?}, not {expected:?}"
        )),
        Ok(got) => Err(format!("{tokens:?} read {got:?}")),
    }
}

fn unknown_variant(variant: &str, expected: &'static [&'static str]) -> Error {
    Error::UnknownVariant {
        variant: variant.to_owned(),
        expected,
    }
}

fn map(entries: &[(&'static str, Token)]) -> Vec<Token> {
    let mut tokens = vec![Token::Map { len: None }];
    for (key, value) in entries {
        tokens.push(Token::Str(key));
        tokens.push(*value);
    }
    tokens.push(Token::MapEnd);
    tokens
}

fn entries(pairs: &[(&str, u8)]) -> Entries {
    pairs.iter().map(|(k, v)| (k.to_string(), *v)).collect()
}

#[test]
fn unusual_enums_read_what_they_should_and_refuse_the_rest() {
    let rows: Vec<(&str, Outcome)> = vec![
        (
            "no externally tagged variant is read",
            refuses::<NoneReadExternal>(
                written(&NoneReadExternal::B(1)),
                unknown_variant("B", &[]),
            ),
        ),
        (
            "no internally tagged variant is read",
            refuses::<NoneReadInternal>(
                written(&NoneReadInternal::B { x: 1 }),
                unknown_variant("B", &[]),
            ),
        ),
        (
            "no adjacently tagged variant is read",
            refuses::<NoneReadAdjacent>(written(&NoneReadAdjacent::A), unknown_variant("A", &[])),
        ),
        (
            "no untagged variant is read",
            refuses::<NoneReadUntagged>(
                written(&NoneReadUntagged::B(1)),
                Error::Custom(
                    "data did not match any variant of untagged enum NoneReadUntagged".to_owned(),
                ),
            ),
        ),
        (
            "an adjacently tagged enum without variants reads no tag",
            refuses::<NoVariantsAdjacent>(
                map(&[("t", Token::Str("A")), ("c", Token::Unit)]),
                unknown_variant("A", &[]),
            ),
        ),
        (
            "a skipped newtype field of a type that cannot be read needs no content",
            round_trips(AdjacentFields::Skipped(Opaque)),
        ),
        (
            "a skipped newtype field is filled from its default without content",
            reads(
                AdjacentFields::SkippedByte(0),
                written(&AdjacentFields::SkippedByte(7)),
            ),
        ),
        (
            "a skipped newtype field takes a unit content",
            reads(
                AdjacentFields::Skipped(Opaque),
                map(&[("c", Token::Unit), ("t", Token::Str("Skipped"))]),
            ),
        ),
        (
            "a newtype field read by its function round-trips",
            round_trips(AdjacentFields::Function(Opaque)),
        ),
        (
            "a newtype field read by its function needs its content",
            refuses::<AdjacentFields>(
                map(&[("t", Token::Str("Function"))]),
                Error::MissingField("c"),
            ),
        ),
        ("an external untagged tail", round_trips(TailExternal::A(3))),
        (
            "an external untagged tail struct",
            round_trips(TailExternal::B { s: "x".into() }),
        ),
        ("an internal untagged tail", round_trips(TailInternal::A(3))),
        (
            "an internal untagged tail struct",
            round_trips(TailInternal::B { s: "x".into() }),
        ),
        ("an adjacent untagged tail", round_trips(TailAdjacent::A(3))),
        (
            "an adjacent untagged tail struct",
            round_trips(TailAdjacent::B { s: "x".into() }),
        ),
        ("an untagged enum's head", round_trips(TailUntagged::A(3))),
        (
            "an untagged enum's untagged tail",
            round_trips(TailUntagged::B("x".into())),
        ),
        (
            "a tail after a skipped head",
            round_trips(SkippedHead::B(4)),
        ),
        (
            "a skipped head variant matches nothing",
            refuses::<SkippedHead>(
                written(&SkippedHead::A),
                Error::Custom("data did not match any variant of untagged enum SkippedHead".into()),
            ),
        ),
        ("an other variant", round_trips(OtherExternal::Unknown)),
        (
            "an other variant by its alias",
            reads(
                OtherExternal::Unknown,
                vec![Token::UnitVariant {
                    name: "OtherExternal",
                    index: 0,
                    variant: "p",
                }],
            ),
        ),
        (
            "an unknown name and an unknown index are the other variant",
            reads(
                [OtherExternal::Unknown, OtherExternal::Unknown],
                vec![
                    Token::Tuple { len: 2 },
                    Token::UnitVariant {
                        name: "OtherExternal",
                        index: 0,
                        variant: "zz",
                    },
                    Token::Enum {
                        name: "OtherExternal",
                    },
                    Token::U64(9),
                    Token::Unit,
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "an internal other variant by alias and by unknown tag",
            reads(
                [OtherInternal::Unknown, OtherInternal::Unknown],
                [
                    vec![Token::Tuple { len: 2 }],
                    map(&[("t", Token::Str("o"))]),
                    map(&[("t", Token::Str("zz"))]),
                    vec![Token::TupleEnd],
                ]
                .concat(),
            ),
        ),
        (
            "an internal other variant",
            round_trips(OtherInternal::Unknown),
        ),
        (
            "an adjacent other variant by alias without content",
            reads(OtherAdjacent::Unknown, map(&[("t", Token::Str("o"))])),
        ),
        (
            "an adjacent known variant beside other",
            round_trips(OtherAdjacent::A(2)),
        ),
        ("escaped adjacent keys", round_trips(EscapedAdjacent::A(1))),
        (
            "escaped adjacent keys, content first",
            reads(
                EscapedAdjacent::A(1),
                map(&[("c\\d", Token::U8(1)), ("t\"q", Token::Str("A"))]),
            ),
        ),
        (
            "an escaped adjacent tag alone",
            round_trips(EscapedAdjacent::B),
        ),
        (
            "an escaped internal tag",
            round_trips(EscapedInternal::A { x: 1 }),
        ),
        (
            "an adjacent newtype borrowing 'static",
            round_trips(StaticAdjacent::A("s")),
        ),
        (
            "an adjacent struct borrowing 'static",
            round_trips(StaticAdjacent::B { c: "s".into() }),
        ),
        (
            "an internal struct borrowing 'static",
            round_trips(StaticInternal::A { s: "s" }),
        ),
        (
            "an internal borrowing struct with a 'static field",
            round_trips(StaticInternal::B { c: "s".into() }),
        ),
        (
            "an untagged enum with bounded lifetimes and a parameter",
            round_trips(LifetimesUntagged::<'static, 'static, u8>::A("a", 1)),
        ),
        (
            "an untagged struct with a borrowing lifetime",
            round_trips::<LifetimesUntagged<'static, 'static, u8>>(LifetimesUntagged::B {
                b: "b".into(),
            }),
        ),
        (
            "a generic tagged head",
            round_trips(LifetimesMixed::<'static, u8>::A(1)),
        ),
        (
            "a borrowing untagged tail",
            round_trips(LifetimesMixed::<'static, u8>::B("b")),
        ),
        (
            "remote enums of a foreign enum that may grow",
            round_trips(Orderings {
                external: Ordering::AcqRel,
                internal: Ordering::SeqCst,
            }),
        ),
        (
            "an adjacently tagged remote enum of a foreign enum that may grow",
            reads(
                AdjacentOrdering {
                    adjacent: Ordering::Release,
                },
                vec![
                    Token::Struct {
                        name: "AdjacentOrdering",
                        len: 1,
                    },
                    Token::Str("adjacent"),
                    Token::Struct {
                        name: "OrderingAdjacent",
                        len: 1,
                    },
                    Token::Str("t"),
                    Token::UnitVariant {
                        name: "Ordering",
                        index: 1,
                        variant: "Release",
                    },
                    Token::StructEnd,
                    Token::StructEnd,
                ],
            ),
        ),
        (
            "a field identifier beside an ordinary enum",
            reads([Key::B, Key::A], {
                vec![
                    Token::Tuple { len: 2 },
                    Token::Str("B"),
                    Token::U64(0),
                    Token::TupleEnd,
                ]
            }),
        ),
        (
            "a variant identifier beside an ordinary enum",
            reads(
                [VariantKey::B, VariantKey::A],
                vec![
                    Token::Tuple { len: 2 },
                    Token::U64(1),
                    Token::Bytes(b"A"),
                    Token::TupleEnd,
                ],
            ),
        ),
        (
            "the ordinary enum beside identifiers",
            round_trips(BesideKeys::B(1)),
        ),
        (
            "an external struct variant of flattened fields only",
            round_trips(FlatExternal::V {
                m: entries(&[("k", 1), ("l", 2)]),
            }),
        ),
        (
            "an internal struct variant of flattened fields only",
            round_trips(FlatInternal::V {
                m: entries(&[("k", 1)]),
            }),
        ),
        (
            "an adjacent struct variant of flattened fields only",
            round_trips(FlatAdjacent::V {
                m: entries(&[("k", 1)]),
            }),
        ),
        (
            "an untagged struct variant of flattened fields only",
            round_trips(FlatUntagged::V {
                m: entries(&[("k", 1)]),
            }),
        ),
        (
            "flattened fields only leave no key unknown",
            round_trips(FlatDenied::V {
                m: entries(&[("k", 1)]),
            }),
        ),
    ];
    let failures: Vec<String> = rows
        .into_iter()
        .filter_map(|(behaviour, outcome)| outcome.err().map(|why| format!("{behaviour}: {why}")))
        .collect();
    assert!(failures.is_empty(), "{}", failures.join("\n"));
}
