//! Deserialize derived on enums in every tagging mode, run through the token format; round trips
//! where the Serialize derive writes the same enum.
#![deny(warnings)]

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::fmt::Debug;

mod common;

use common::{invalid_length, invalid_type, invalid_value};
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{
    assert_de_error, assert_de_tokens, assert_ser_tokens, assert_tokens, from_tokens, Error, Token,
};

// --- helpers ---

/// Reads a `u16` and splits it into its high and low byte.
fn pair_from_u16<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<(u8, u8), D::Error> {
    let value = <u16 as tamro::Deserialize>::deserialize(deserializer)?;
    Ok(((value >> 8) as u8, value as u8))
}

/// Reads a string and keeps its length.
fn text_length<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    let text = <String as tamro::Deserialize>::deserialize(deserializer)?;
    Ok(text.len() as u8)
}

/// Reads a unit, as a variant-level function of a unit variant does.
fn nothing<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<(), D::Error> {
    <() as tamro::Deserialize>::deserialize(deserializer)
}

/// A byte written as its double in a `u16`.
mod doubled {
    use tamro::{Deserializer, Serializer};

    pub fn serialize<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u16(u16::from(*value) * 2)
    }

    pub fn deserialize<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
        let value = <u16 as tamro::Deserialize>::deserialize(deserializer)?;
        Ok((value / 2) as u8)
    }
}

fn unknown_variant(variant: &str, expected: &'static [&'static str]) -> Error {
    Error::UnknownVariant {
        variant: variant.to_owned(),
        expected,
    }
}

fn custom(message: &str) -> Error {
    Error::Custom(message.to_owned())
}

/// The value reads back from the tokens it writes.
#[track_caller]
fn assert_round_trip<T>(value: &T)
where
    T: tamro::Serialize + tamro::Deserialize<'static> + PartialEq + Debug,
{
    let tokens = tamro_test::to_tokens(value).unwrap();
    assert_de_tokens(value, Vec::leak(tokens));
}

/// Every row's tokens deserialize to the row's value.
#[track_caller]
fn assert_de_rows<T>(rows: &[(T, &'static [Token])])
where
    T: tamro::Deserialize<'static> + PartialEq + Debug,
{
    for (expected, tokens) in rows {
        assert_de_tokens(expected, tokens);
    }
}

/// Every row's tokens fail with the row's error.
#[track_caller]
fn assert_de_error_rows<T>(rows: &[(&'static [Token], Error)])
where
    T: tamro::Deserialize<'static> + Debug,
{
    for (tokens, expected) in rows {
        assert_de_error::<T>(tokens, expected.clone());
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
}

// --- externally tagged ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Ext {
    Unit,
    Newtype(u8),
    Tuple(u8, u16),
    Struct {
        a: u8,
        b: u16,
    },
    #[tamro(skip_deserializing)]
    Skipped,
    #[tamro(rename = "Renamed", alias = "also")]
    Aliased,
    FilledIn(#[tamro(skip_deserializing)] u8),
}

const EXT_VARIANTS: &[&str] = &[
    "Unit", "Newtype", "Tuple", "Struct", "Renamed", "also", "FilledIn",
];

#[test]
fn externally_tagged_variants_are_read_by_name() {
    assert_de_rows(&[
        (
            Ext::Unit,
            &[Token::UnitVariant {
                name: "Ext",
                index: 0,
                variant: "Unit",
            }],
        ),
        (
            Ext::Newtype(3),
            &[
                Token::NewtypeVariant {
                    name: "Ext",
                    index: 1,
                    variant: "Newtype",
                },
                Token::U8(3),
            ],
        ),
        (
            Ext::Tuple(1, 2),
            &[
                Token::TupleVariant {
                    name: "Ext",
                    index: 2,
                    variant: "Tuple",
                    len: 2,
                },
                Token::U8(1),
                Token::U16(2),
                Token::TupleVariantEnd,
            ],
        ),
        (
            Ext::Struct { a: 1, b: 2 },
            &[
                Token::StructVariant {
                    name: "Ext",
                    index: 3,
                    variant: "Struct",
                    len: 2,
                },
                Token::Str("b"),
                Token::U16(2),
                Token::Str("a"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
        ),
        // A struct variant's content may also be a sequence of its fields.
        (
            Ext::Struct { a: 1, b: 2 },
            &[
                Token::Enum { name: "Ext" },
                Token::Str("Struct"),
                Token::Seq { len: Some(2) },
                Token::U8(1),
                Token::U16(2),
                Token::SeqEnd,
            ],
        ),
        (
            Ext::Aliased,
            &[Token::UnitVariant {
                name: "Ext",
                index: 5,
                variant: "Renamed",
            }],
        ),
        (
            Ext::Aliased,
            &[Token::UnitVariant {
                name: "Ext",
                index: 5,
                variant: "also",
            }],
        ),
        // The skipped field is not read: the variant comes as a unit variant.
        (
            Ext::FilledIn(0),
            &[Token::UnitVariant {
                name: "Ext",
                index: 6,
                variant: "FilledIn",
            }],
        ),
    ]);
}

#[test]
fn externally_tagged_variants_are_read_by_index_and_by_bytes() {
    assert_de_rows(&[
        (
            Ext::Unit,
            &[Token::Enum { name: "Ext" }, Token::U32(0), Token::Unit],
        ),
        // Indices count the kept variants: the skipped one has none.
        (
            Ext::Aliased,
            &[Token::Enum { name: "Ext" }, Token::U64(4), Token::Unit],
        ),
        (
            Ext::Newtype(3),
            &[
                Token::Enum { name: "Ext" },
                Token::Bytes(b"Newtype"),
                Token::U8(3),
            ],
        ),
        (
            Ext::Aliased,
            &[
                Token::Enum { name: "Ext" },
                Token::ByteBuf(b"also"),
                Token::Unit,
            ],
        ),
    ]);
}

#[test]
fn externally_tagged_errors_name_the_kept_variants() {
    assert_de_error_rows::<Ext>(&[
        (
            &[Token::UnitVariant {
                name: "Ext",
                index: 0,
                variant: "Nope",
            }],
            unknown_variant("Nope", EXT_VARIANTS),
        ),
        // A skipped variant is never selected, by name or by index.
        (
            &[Token::UnitVariant {
                name: "Ext",
                index: 4,
                variant: "Skipped",
            }],
            unknown_variant("Skipped", EXT_VARIANTS),
        ),
        (
            &[Token::Enum { name: "Ext" }, Token::Bytes(b"Skipped")],
            unknown_variant("Skipped", EXT_VARIANTS),
        ),
        (
            &[Token::Enum { name: "Ext" }, Token::U32(6)],
            invalid_value("integer `6`", "variant index 0 <= i < 6"),
        ),
        (&[Token::U8(1)], invalid_type("integer `1`", "enum Ext")),
        (
            &[Token::Enum { name: "Ext" }, Token::Bool(true)],
            invalid_type("boolean `true`", "variant identifier"),
        ),
        (
            &[
                Token::Enum { name: "Ext" },
                Token::Str("Tuple"),
                Token::U8(1),
            ],
            invalid_type("integer `1`", "tuple variant Ext::Tuple"),
        ),
        (
            &[
                Token::Enum { name: "Ext" },
                Token::Str("Struct"),
                Token::U8(1),
            ],
            invalid_type("integer `1`", "struct variant Ext::Struct"),
        ),
        (
            &[Token::UnitVariant {
                name: "Ext",
                index: 1,
                variant: "Newtype",
            }],
            invalid_type("unit variant", "newtype variant"),
        ),
        (
            &[
                Token::TupleVariant {
                    name: "Ext",
                    index: 2,
                    variant: "Tuple",
                    len: 1,
                },
                Token::U8(1),
                Token::TupleVariantEnd,
            ],
            invalid_length(1, "tuple variant Ext::Tuple with 2 elements"),
        ),
        (
            &[
                Token::StructVariant {
                    name: "Ext",
                    index: 3,
                    variant: "Struct",
                    len: 1,
                },
                Token::Str("a"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
            Error::MissingField("b"),
        ),
    ]);
}

#[test]
fn externally_tagged_round_trips() {
    assert_tokens(
        &Ext::Unit,
        &[Token::UnitVariant {
            name: "Ext",
            index: 0,
            variant: "Unit",
        }],
    );
    assert_tokens(
        &Ext::Newtype(3),
        &[
            Token::NewtypeVariant {
                name: "Ext",
                index: 1,
                variant: "Newtype",
            },
            Token::U8(3),
        ],
    );
    assert_tokens(
        &Ext::Tuple(1, 2),
        &[
            Token::TupleVariant {
                name: "Ext",
                index: 2,
                variant: "Tuple",
                len: 2,
            },
            Token::U8(1),
            Token::U16(2),
            Token::TupleVariantEnd,
        ],
    );
    assert_tokens(
        &Ext::Struct { a: 1, b: 2 },
        &[
            Token::StructVariant {
                name: "Ext",
                index: 3,
                variant: "Struct",
                len: 2,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U16(2),
            Token::StructVariantEnd,
        ],
    );
    assert_tokens(
        &Ext::Aliased,
        &[Token::UnitVariant {
            name: "Ext",
            index: 5,
            variant: "Renamed",
        }],
    );
    // Skipped only when deserializing: still written, under its own index.
    assert_ser_tokens(
        &Ext::Skipped,
        &[Token::UnitVariant {
            name: "Ext",
            index: 4,
            variant: "Skipped",
        }],
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(rename = "Shape", expecting = "a shape")]
enum ExtOther {
    Known,
    #[tamro(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
enum Never {}

#[derive(Deserialize, Debug, PartialEq)]
enum AllSkipped {
    #[tamro(skip_deserializing)]
    #[allow(dead_code)]
    Gone,
}

#[test]
fn other_takes_unknown_names_and_indices_and_expecting_replaces_the_text() {
    assert_de_rows(&[
        (
            ExtOther::Known,
            &[Token::UnitVariant {
                name: "Shape",
                index: 0,
                variant: "Known",
            }],
        ),
        (
            ExtOther::Unknown,
            &[Token::UnitVariant {
                name: "Shape",
                index: 0,
                variant: "anything",
            }],
        ),
        (
            ExtOther::Unknown,
            &[Token::Enum { name: "Shape" }, Token::U32(9), Token::Unit],
        ),
    ]);
    // The container's deserialize name is what the deserializer is asked for.
    assert_de_error::<ExtOther>(
        &[Token::UnitVariant {
            name: "ExtOther",
            index: 0,
            variant: "Known",
        }],
        Error::Tokens(
            "asked for `Shape` but the tokens hold UnitVariant { name: \"ExtOther\", index: 0, \
             variant: \"Known\" }"
                .to_owned(),
        ),
    );
    assert_de_error::<ExtOther>(
        &[Token::Bool(true)],
        invalid_type("boolean `true`", "a shape"),
    );
}

#[test]
fn an_enum_without_kept_variants_accepts_no_variant() {
    assert_de_error::<Never>(
        &[Token::UnitVariant {
            name: "Never",
            index: 0,
            variant: "A",
        }],
        unknown_variant("A", &[]),
    );
    assert_de_error::<AllSkipped>(
        &[Token::UnitVariant {
            name: "AllSkipped",
            index: 0,
            variant: "Gone",
        }],
        unknown_variant("Gone", &[]),
    );
    assert_de_error::<AllSkipped>(
        &[Token::Enum { name: "AllSkipped" }, Token::U32(0)],
        invalid_value("integer `0`", "variant index 0 <= i < 0"),
    );
}

// --- deserialize_with and with on variants ---

#[derive(Deserialize, Debug, PartialEq)]
enum ExtWith {
    #[tamro(deserialize_with = "pair_from_u16")]
    Pair(u8, u8),
    #[tamro(deserialize_with = "doubled::deserialize")]
    Named {
        x: u8,
    },
    #[tamro(deserialize_with = "nothing")]
    Empty,
    Field(#[tamro(deserialize_with = "text_length")] u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum ExtRoundTrip {
    #[tamro(with = "doubled")]
    Half(u8),
    Plain(u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum AdjRoundTrip {
    #[tamro(with = "doubled")]
    Half(u8),
    Plain(u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum UntRoundTrip {
    #[tamro(with = "doubled")]
    Half(u8),
}

#[test]
fn variant_functions_read_the_whole_variant_content() {
    assert_de_rows(&[
        (
            ExtWith::Pair(1, 2),
            &[
                Token::NewtypeVariant {
                    name: "ExtWith",
                    index: 0,
                    variant: "Pair",
                },
                Token::U16(0x0102),
            ],
        ),
        (
            ExtWith::Named { x: 4 },
            &[
                Token::NewtypeVariant {
                    name: "ExtWith",
                    index: 1,
                    variant: "Named",
                },
                Token::U16(8),
            ],
        ),
        (
            ExtWith::Empty,
            &[
                Token::NewtypeVariant {
                    name: "ExtWith",
                    index: 2,
                    variant: "Empty",
                },
                Token::Unit,
            ],
        ),
        (
            ExtWith::Field(5),
            &[
                Token::NewtypeVariant {
                    name: "ExtWith",
                    index: 3,
                    variant: "Field",
                },
                Token::Str("hello"),
            ],
        ),
    ]);
    assert_round_trip(&ExtRoundTrip::Plain(3));
    assert_round_trip(&AdjRoundTrip::Half(3));
    assert_round_trip(&AdjRoundTrip::Plain(3));
    assert_tokens(&UntRoundTrip::Half(3), &[Token::U16(6)]);
    assert_tokens(
        &ExtRoundTrip::Half(3),
        &[
            Token::NewtypeVariant {
                name: "ExtRoundTrip",
                index: 0,
                variant: "Half",
            },
            Token::U16(6),
        ],
    );
}

// --- borrowed fields in variants ---

#[derive(Deserialize, Debug, PartialEq)]
enum Borrowing<'a> {
    Text(&'a str),
    #[tamro(borrow)]
    Cow(Cow<'a, str>),
    Named {
        #[tamro(borrow)]
        text: Cow<'a, str>,
        bytes: &'a [u8],
    },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "type")]
enum StaticText {
    Text { text: &'static str },
}

#[test]
fn variant_fields_borrow_from_the_input() {
    static TEXT: [Token; 2] = [
        Token::NewtypeVariant {
            name: "Borrowing",
            index: 0,
            variant: "Text",
        },
        Token::Str("hi"),
    ];
    let Borrowing::Text(text) = from_tokens::<Borrowing>(&TEXT).unwrap() else {
        panic!("not the text variant")
    };
    let Token::Str(source) = TEXT[1] else {
        unreachable!()
    };
    assert!(std::ptr::eq(text, source));

    let borrowed = from_tokens::<Borrowing>(&[
        Token::NewtypeVariant {
            name: "Borrowing",
            index: 1,
            variant: "Cow",
        },
        Token::Str("hi"),
    ])
    .unwrap();
    assert!(matches!(borrowed, Borrowing::Cow(Cow::Borrowed("hi"))));
    let owned = from_tokens::<Borrowing>(&[
        Token::NewtypeVariant {
            name: "Borrowing",
            index: 1,
            variant: "Cow",
        },
        Token::String("hi"),
    ])
    .unwrap();
    assert!(matches!(owned, Borrowing::Cow(Cow::Owned(_))));

    let named = from_tokens::<Borrowing>(&[
        Token::StructVariant {
            name: "Borrowing",
            index: 2,
            variant: "Named",
            len: 2,
        },
        Token::Str("text"),
        Token::Str("t"),
        Token::Str("bytes"),
        Token::Bytes(b"b"),
        Token::StructVariantEnd,
    ])
    .unwrap();
    assert!(matches!(
        named,
        Borrowing::Named {
            text: Cow::Borrowed("t"),
            bytes: b"b"
        }
    ));

    // A field that borrows `'static` reads from input that lives that long.
    assert_de_tokens(
        &StaticText::Text { text: "s" },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("Text"),
            Token::Str("text"),
            Token::Str("s"),
            Token::MapEnd,
        ],
    );
}

// --- internally tagged ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "type")]
enum Int {
    Unit,
    Struct {
        a: u8,
        b: u16,
    },
    Holds(Inner),
    Map(BTreeMap<String, u8>),
    #[tamro(skip_deserializing)]
    Skipped,
    #[tamro(alias = "also")]
    Aliased,
    FilledIn(#[tamro(skip_deserializing)] Option<u8>),
}

const INT_VARIANTS: &[&str] = &[
    "Unit", "Struct", "Holds", "Map", "Aliased", "also", "FilledIn",
];

fn string_map(entries: &[(&str, u8)]) -> BTreeMap<String, u8> {
    entries.iter().map(|&(k, v)| (k.to_owned(), v)).collect()
}

#[test]
fn internally_tagged_tag_may_stand_anywhere_among_the_fields() {
    assert_de_rows(&[
        (
            Int::Struct { a: 1, b: 2 },
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Struct"),
                Token::Str("a"),
                Token::U8(1),
                Token::Str("b"),
                Token::U16(2),
                Token::MapEnd,
            ],
        ),
        (
            Int::Struct { a: 1, b: 2 },
            &[
                Token::Struct {
                    name: "Int",
                    len: 3,
                },
                Token::Str("a"),
                Token::U8(1),
                Token::Str("type"),
                Token::Str("Struct"),
                Token::Str("b"),
                Token::U16(2),
                Token::StructEnd,
            ],
        ),
        (
            Int::Struct { a: 1, b: 2 },
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::Str("b"),
                Token::U16(2),
                Token::Str("type"),
                Token::Str("Struct"),
                Token::MapEnd,
            ],
        ),
        // A sequence holds the tag first, then the fields in order.
        (
            Int::Struct { a: 1, b: 2 },
            &[
                Token::Seq { len: Some(3) },
                Token::Str("Struct"),
                Token::U8(1),
                Token::U16(2),
                Token::SeqEnd,
            ],
        ),
    ]);
}

#[test]
fn internally_tagged_unit_and_newtype_variants_read_the_rest_of_the_map() {
    assert_de_rows(&[
        (
            Int::Unit,
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Unit"),
                Token::MapEnd,
            ],
        ),
        // A unit variant ignores the other entries.
        (
            Int::Unit,
            &[
                Token::Map { len: None },
                Token::Str("extra"),
                Token::U8(1),
                Token::Str("type"),
                Token::Str("Unit"),
                Token::MapEnd,
            ],
        ),
        (
            Int::Aliased,
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("also"),
                Token::MapEnd,
            ],
        ),
        (
            Int::Holds(Inner { x: 4 }),
            &[
                Token::Map { len: None },
                Token::Str("x"),
                Token::U8(4),
                Token::Str("type"),
                Token::Str("Holds"),
                Token::MapEnd,
            ],
        ),
        (
            Int::Map(string_map(&[("k", 1), ("l", 2)])),
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Map"),
                Token::Str("k"),
                Token::U8(1),
                Token::Str("l"),
                Token::U8(2),
                Token::MapEnd,
            ],
        ),
        (
            Int::Map(BTreeMap::new()),
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Map"),
                Token::MapEnd,
            ],
        ),
        // The skipped field is filled in; the variant is read as a unit.
        (
            Int::FilledIn(None),
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("FilledIn"),
                Token::MapEnd,
            ],
        ),
    ]);
}

#[test]
fn internally_tagged_errors() {
    assert_de_error_rows::<Int>(&[
        (
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::MapEnd,
            ],
            Error::MissingField("type"),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Nope"),
                Token::MapEnd,
            ],
            unknown_variant("Nope", INT_VARIANTS),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Skipped"),
                Token::MapEnd,
            ],
            unknown_variant("Skipped", INT_VARIANTS),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Unit"),
                Token::Str("type"),
                Token::Str("Unit"),
                Token::MapEnd,
            ],
            Error::DuplicateField("type"),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Struct"),
                Token::Str("a"),
                Token::U8(1),
                Token::MapEnd,
            ],
            Error::MissingField("b"),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Holds"),
                Token::MapEnd,
            ],
            Error::MissingField("x"),
        ),
        (
            &[Token::U8(1)],
            invalid_type("integer `1`", "internally tagged enum Int"),
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            invalid_length(0, "internally tagged enum Int"),
        ),
    ]);
}

#[test]
fn internally_tagged_round_trips() {
    assert_tokens(
        &Int::Unit,
        &[
            Token::Struct {
                name: "Int",
                len: 1,
            },
            Token::Str("type"),
            Token::Str("Unit"),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Int::Struct { a: 1, b: 2 },
        &[
            Token::Struct {
                name: "Int",
                len: 3,
            },
            Token::Str("type"),
            Token::Str("Struct"),
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U16(2),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Int::Holds(Inner { x: 4 }),
        &[
            Token::Struct {
                name: "Inner",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("Holds"),
            Token::Str("x"),
            Token::U8(4),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Int::Map(string_map(&[("k", 1)])),
        &[
            Token::Map { len: Some(2) },
            Token::Str("type"),
            Token::Str("Map"),
            Token::Str("k"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &Int::Skipped,
        &[
            Token::Struct {
                name: "Int",
                len: 1,
            },
            Token::Str("type"),
            Token::Str("Skipped"),
            Token::StructEnd,
        ],
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "kind", deny_unknown_fields, expecting = "a tagged thing")]
enum IntStrict {
    Known {
        a: u8,
    },
    #[tamro(deserialize_with = "pair_from_u16")]
    Pair {
        hi: u8,
        lo: u8,
    },
    #[tamro(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "type")]
enum IntEmpty {}

#[test]
fn internally_tagged_other_deny_unknown_fields_and_expecting() {
    assert_de_rows(&[
        (
            IntStrict::Unknown,
            &[
                Token::Map { len: None },
                Token::Str("kind"),
                Token::Str("zzz"),
                Token::MapEnd,
            ],
        ),
        (
            IntStrict::Known { a: 1 },
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::Str("kind"),
                Token::Str("Known"),
                Token::MapEnd,
            ],
        ),
    ]);
    assert_de_error_rows::<IntStrict>(&[
        (
            &[
                Token::Map { len: None },
                Token::Str("kind"),
                Token::Str("Known"),
                Token::Str("a"),
                Token::U8(1),
                Token::Str("extra"),
                Token::U8(2),
                Token::MapEnd,
            ],
            Error::UnknownField {
                field: "extra".to_owned(),
                expected: &["a"],
            },
        ),
        (
            &[Token::U8(1)],
            invalid_type("integer `1`", "a tagged thing"),
        ),
        // The variant's function reads the content left after the tag: a map, not a number.
        (
            &[
                Token::Map { len: None },
                Token::Str("kind"),
                Token::Str("Pair"),
                Token::MapEnd,
            ],
            invalid_type("map", "u16"),
        ),
    ]);
    assert_de_error::<IntEmpty>(
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("A"),
            Token::MapEnd,
        ],
        unknown_variant("A", &[]),
    );
}

// --- adjacently tagged ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum Adj {
    Unit,
    Newtype(u8),
    Optional(Option<u8>),
    Tuple(u8, u16),
    Struct {
        a: u8,
    },
    #[tamro(skip_deserializing)]
    Skipped,
}

const ADJ_VARIANTS: &[&str] = &["Unit", "Newtype", "Optional", "Tuple", "Struct"];

fn adj_tag(index: u32, variant: &'static str) -> Token {
    Token::UnitVariant {
        name: "Adj",
        index,
        variant,
    }
}

#[test]
fn adjacently_tagged_keys_come_in_either_order() {
    assert_de_rows(&[
        (
            Adj::Newtype(5),
            &[
                Token::Struct {
                    name: "Adj",
                    len: 2,
                },
                Token::Str("t"),
                Token::UnitVariant {
                    name: "Adj",
                    index: 1,
                    variant: "Newtype",
                },
                Token::Str("c"),
                Token::U8(5),
                Token::StructEnd,
            ],
        ),
        (
            Adj::Newtype(5),
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(5),
                Token::Str("t"),
                Token::Str("Newtype"),
                Token::MapEnd,
            ],
        ),
        (
            Adj::Unit,
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::Unit,
                Token::Str("t"),
                Token::Str("Unit"),
                Token::MapEnd,
            ],
        ),
        (
            Adj::Tuple(1, 2),
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Tuple"),
                Token::Str("c"),
                Token::Tuple { len: 2 },
                Token::U8(1),
                Token::U16(2),
                Token::TupleEnd,
                Token::MapEnd,
            ],
        ),
        (
            Adj::Struct { a: 1 },
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::MapEnd,
                Token::Str("t"),
                Token::Str("Struct"),
                Token::MapEnd,
            ],
        ),
        // Keys are accepted by index too: 0 for the tag, 1 for the content.
        (
            Adj::Newtype(5),
            &[
                Token::Map { len: None },
                Token::U8(1),
                Token::U8(5),
                Token::U8(0),
                Token::Str("Newtype"),
                Token::MapEnd,
            ],
        ),
    ]);
}

#[test]
fn adjacently_tagged_missing_content_is_accepted_where_the_variant_needs_none() {
    assert_de_rows(&[
        (
            Adj::Unit,
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Unit"),
                Token::MapEnd,
            ],
        ),
        // A newtype variant reads the absent content as its field's type does.
        (
            Adj::Optional(None),
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Optional"),
                Token::MapEnd,
            ],
        ),
    ]);
    for variant in ["Newtype", "Tuple", "Struct"] {
        let tokens = [
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str(variant),
            Token::MapEnd,
        ];
        match from_tokens::<Adj>(&tokens) {
            Err(error) => assert_eq!(error, Error::MissingField("c"), "{}", variant),
            Ok(value) => panic!("{} read as {:?}", variant, value),
        }
    }
}

#[test]
fn adjacently_tagged_missing_tags_and_duplicate_keys() {
    let t = || Token::Str("t");
    let c = || Token::Str("c");
    let mut cases: Vec<(Vec<Token>, Error)> = vec![
        (
            vec![Token::Map { len: None }, Token::MapEnd],
            Error::MissingField("t"),
        ),
        (
            vec![Token::Map { len: None }, c(), Token::U8(1), Token::MapEnd],
            Error::MissingField("t"),
        ),
        (
            vec![Token::Map { len: None }, t(), adj_tag(0, "Unit"), t()],
            Error::DuplicateField("t"),
        ),
        (
            vec![Token::Map { len: None }, c(), Token::U8(1), c()],
            Error::DuplicateField("c"),
        ),
        (
            vec![Token::Map { len: None }, t(), Token::Str("Nope")],
            unknown_variant("Nope", ADJ_VARIANTS),
        ),
        (
            vec![Token::Map { len: None }, t(), Token::Str("Skipped")],
            unknown_variant("Skipped", ADJ_VARIANTS),
        ),
        (
            vec![
                Token::Map { len: None },
                t(),
                adj_tag(0, "Unit"),
                c(),
                Token::U8(1),
            ],
            invalid_type("integer `1`", "unit variant Adj::Unit"),
        ),
        (
            vec![Token::U8(1)],
            invalid_type("integer `1`", "adjacently tagged enum Adj"),
        ),
    ];
    // After both keys, in either order, neither may come again.
    for content_first in [false, true] {
        for (third, key) in [(t(), "t"), (c(), "c")] {
            let tag = [t(), adj_tag(1, "Newtype")];
            let content = [c(), Token::U8(1)];
            let (first, second) = if content_first {
                (content, tag)
            } else {
                (tag, content)
            };
            let mut tokens = vec![Token::Map { len: None }];
            tokens.extend(first);
            tokens.extend(second);
            tokens.push(third);
            cases.push((tokens, Error::DuplicateField(key)));
        }
    }
    for (tokens, expected) in cases {
        let tokens: &'static [Token] = Vec::leak(tokens);
        assert_de_error::<Adj>(tokens, expected);
    }
}

#[test]
fn adjacently_tagged_unknown_keys_are_skipped_everywhere() {
    assert_de_rows(&[
        (
            Adj::Newtype(5),
            &[
                Token::Map { len: None },
                Token::Str("x"),
                Token::U8(0),
                Token::Str("t"),
                Token::Str("Newtype"),
                Token::Str("y"),
                Token::Seq { len: None },
                Token::Str("skipped"),
                Token::SeqEnd,
                Token::Str("c"),
                Token::U8(5),
                Token::Str("z"),
                Token::Unit,
                Token::MapEnd,
            ],
        ),
        (
            Adj::Newtype(5),
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(5),
                Token::Bool(true),
                Token::U8(0),
                Token::Str("t"),
                Token::Str("Newtype"),
                Token::Str("z"),
                Token::Unit,
                Token::MapEnd,
            ],
        ),
        (
            Adj::Unit,
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Unit"),
                Token::Str("z"),
                Token::Unit,
                Token::MapEnd,
            ],
        ),
    ]);
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(
    tag = "t",
    content = "c",
    deny_unknown_fields,
    expecting = "a tagged value"
)]
enum AdjStrict {
    Known(u8),
    #[tamro(deserialize_with = "pair_from_u16")]
    Pair(u8, u8),
    #[tamro(other)]
    Unknown,
}

#[test]
fn adjacently_tagged_deny_unknown_fields_other_and_expecting() {
    assert_de_rows(&[
        (
            AdjStrict::Known(1),
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                Token::Str("Known"),
                Token::MapEnd,
            ],
        ),
        (
            AdjStrict::Pair(1, 2),
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Pair"),
                Token::Str("c"),
                Token::U16(0x0102),
                Token::MapEnd,
            ],
        ),
        (
            AdjStrict::Unknown,
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("zzz"),
                Token::MapEnd,
            ],
        ),
    ]);
    assert_de_error_rows::<AdjStrict>(&[
        (
            &[Token::Map { len: None }, Token::Str("x")],
            custom("unknown field `x`, expected `t` or `c`"),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Known"),
                Token::Str("x"),
            ],
            custom("unknown field `x`, expected `t` or `c`"),
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Known"),
                Token::Str("c"),
                Token::U8(1),
                Token::Str("x"),
            ],
            custom("unknown field `x`, expected `t` or `c`"),
        ),
        // A variant with its own function needs its content.
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("Pair"),
                Token::MapEnd,
            ],
            Error::MissingField("c"),
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            invalid_length(0, "a tagged value"),
        ),
    ]);
}

#[test]
fn adjacently_tagged_sequences_hold_the_tag_then_the_content() {
    assert_de_rows(&[
        (
            Adj::Newtype(5),
            &[
                Token::Seq { len: Some(2) },
                Token::Str("Newtype"),
                Token::U8(5),
                Token::SeqEnd,
            ],
        ),
        (
            Adj::Tuple(1, 2),
            &[
                Token::Tuple { len: 2 },
                Token::UnitVariant {
                    name: "Adj",
                    index: 3,
                    variant: "Tuple",
                },
                Token::Seq { len: Some(2) },
                Token::U8(1),
                Token::U16(2),
                Token::SeqEnd,
                Token::TupleEnd,
            ],
        ),
    ]);
    assert_de_error_rows::<Adj>(&[
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            invalid_length(0, "adjacently tagged enum Adj"),
        ),
        (
            &[
                Token::Seq { len: Some(1) },
                Token::Str("Unit"),
                Token::SeqEnd,
            ],
            invalid_length(1, "adjacently tagged enum Adj"),
        ),
    ]);
}

#[test]
fn adjacently_tagged_round_trips() {
    assert_tokens(
        &Adj::Unit,
        &[
            Token::Struct {
                name: "Adj",
                len: 1,
            },
            Token::Str("t"),
            adj_tag(0, "Unit"),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Adj::Newtype(5),
        &[
            Token::Struct {
                name: "Adj",
                len: 2,
            },
            Token::Str("t"),
            adj_tag(1, "Newtype"),
            Token::Str("c"),
            Token::U8(5),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Adj::Optional(Some(1)),
        &[
            Token::Struct {
                name: "Adj",
                len: 2,
            },
            Token::Str("t"),
            adj_tag(2, "Optional"),
            Token::Str("c"),
            Token::Some,
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Adj::Tuple(1, 2),
        &[
            Token::Struct {
                name: "Adj",
                len: 2,
            },
            Token::Str("t"),
            adj_tag(3, "Tuple"),
            Token::Str("c"),
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U16(2),
            Token::TupleEnd,
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &Adj::Struct { a: 1 },
        &[
            Token::Struct {
                name: "Adj",
                len: 2,
            },
            Token::Str("t"),
            adj_tag(4, "Struct"),
            Token::Str("c"),
            Token::Struct {
                name: "Struct",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Adj::Skipped,
        &[
            Token::Struct {
                name: "Adj",
                len: 1,
            },
            Token::Str("t"),
            adj_tag(5, "Skipped"),
            Token::StructEnd,
        ],
    );
}

// --- untagged ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum Unt<'a> {
    Unit,
    Byte(u8),
    Wide(u32),
    Pair(u8, u8),
    Named {
        a: u8,
    },
    Text(&'a str),
    #[tamro(borrow)]
    Cow(Cow<'a, str>),
    #[tamro(skip_deserializing)]
    Skipped(bool),
}

#[test]
fn untagged_variants_are_tried_in_declaration_order() {
    assert_de_rows(&[
        (Unt::Unit, &[Token::Unit]),
        // `Wide` would take a byte too; the earlier variant wins.
        (Unt::Byte(1), &[Token::U8(1)]),
        (Unt::Wide(300), &[Token::U16(300)]),
        (
            Unt::Pair(1, 2),
            &[
                Token::Seq { len: Some(2) },
                Token::U8(1),
                Token::U8(2),
                Token::SeqEnd,
            ],
        ),
        (
            Unt::Named { a: 1 },
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (Unt::Text("x"), &[Token::Str("x")]),
        // An owned string cannot be borrowed: `Text` fails and `Cow` takes a copy.
        (Unt::Cow(Cow::Owned("x".to_owned())), &[Token::String("x")]),
    ]);
}

#[test]
fn untagged_borrowed_data_survives_the_content_buffer() {
    static TEXT: [Token; 1] = [Token::Str("borrowed")];
    let Unt::Text(text) = from_tokens::<Unt>(&TEXT).unwrap() else {
        panic!("not the text variant")
    };
    let Token::Str(source) = TEXT[0] else {
        unreachable!()
    };
    assert!(std::ptr::eq(text, source));
    assert!(matches!(
        from_tokens::<UntCow>(&[Token::Str("b")]).unwrap(),
        UntCow::Cow(Cow::Borrowed("b"))
    ));
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum UntCow<'a> {
    #[tamro(borrow)]
    Cow(Cow<'a, str>),
}

#[test]
fn untagged_no_match_is_one_error_after_every_attempt() {
    assert_de_error_rows::<Unt>(&[
        // Only the skipped variant would take a boolean.
        (
            &[Token::Bool(true)],
            custom("data did not match any variant of untagged enum Unt"),
        ),
        // A struct variant takes no sequence when untagged; the pair needs two elements.
        (
            &[Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
            custom("data did not match any variant of untagged enum Unt"),
        ),
    ]);
    assert_de_error::<UntExpect>(&[Token::Bool(true)], custom("a number or a text"));
    assert_de_error::<UntEmpty>(
        &[Token::Unit],
        custom("data did not match any variant of untagged enum UntEmpty"),
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged, expecting = "a number or a text")]
enum UntExpect {
    Number(u8),
    Text(String),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum UntEmpty {}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum UntWith {
    #[tamro(deserialize_with = "pair_from_u16")]
    Pair(u8, u8),
    Length(#[tamro(deserialize_with = "text_length")] u8),
    #[tamro(deserialize_with = "nothing")]
    Nothing,
    Filled(#[tamro(skip_deserializing)] u8),
}

#[test]
fn untagged_functions_and_skipped_fields() {
    assert_de_rows(&[
        (UntWith::Pair(1, 2), &[Token::U16(0x0102)]),
        (UntWith::Length(3), &[Token::Str("abc")]),
        (UntWith::Nothing, &[Token::Unit]),
    ]);
    // A newtype variant whose field is skipped is tried as a unit variant.
    assert_de_tokens(&UntFilled::Filled(0), &[Token::Unit]);
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum UntFilled {
    Filled(#[tamro(skip_deserializing)] u8),
}

#[test]
fn untagged_round_trips() {
    assert_tokens(&Unt::Unit, &[Token::Unit]);
    assert_tokens(&Unt::Byte(1), &[Token::U8(1)]);
    assert_tokens(
        &Unt::Pair(1, 2),
        &[
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
    );
    assert_tokens(
        &Unt::Named { a: 1 },
        &[
            Token::Struct {
                name: "Unt",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_tokens(&Unt::Text("x"), &[Token::Str("x")]);
    assert_ser_tokens(&Unt::Skipped(true), &[Token::Bool(true)]);
}

// --- mixed: untagged variants after tagged ones ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Mixed {
    Tagged(u8),
    Other {
        a: u8,
    },
    #[tamro(untagged)]
    Map(BTreeMap<String, u8>),
    #[tamro(untagged)]
    Number(u8),
}

#[test]
fn mixed_tagged_input_wins_and_the_untagged_tail_comes_after() {
    assert_de_rows(&[
        (
            Mixed::Tagged(1),
            &[
                Token::NewtypeVariant {
                    name: "Mixed",
                    index: 0,
                    variant: "Tagged",
                },
                Token::U8(1),
            ],
        ),
        // A map of one entry under a variant name is that variant, though `Map` would take it.
        (
            Mixed::Tagged(1),
            &[
                Token::Map { len: None },
                Token::Str("Tagged"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (
            Mixed::Other { a: 2 },
            &[
                Token::StructVariant {
                    name: "Mixed",
                    index: 1,
                    variant: "Other",
                    len: 1,
                },
                Token::Str("a"),
                Token::U8(2),
                Token::StructVariantEnd,
            ],
        ),
        (
            Mixed::Map(string_map(&[("zzz", 1)])),
            &[
                Token::Map { len: None },
                Token::Str("zzz"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (
            Mixed::Map(string_map(&[("Tagged", 1), ("x", 2)])),
            &[
                Token::Map { len: None },
                Token::Str("Tagged"),
                Token::U8(1),
                Token::Str("x"),
                Token::U8(2),
                Token::MapEnd,
            ],
        ),
        (Mixed::Number(7), &[Token::U8(7)]),
    ]);
    assert_de_error::<Mixed>(
        &[Token::Bool(true)],
        custom("data did not match any variant of untagged enum Mixed"),
    );
    assert_tokens(
        &Mixed::Tagged(1),
        &[
            Token::NewtypeVariant {
                name: "Mixed",
                index: 0,
                variant: "Tagged",
            },
            Token::U8(1),
        ],
    );
    assert_tokens(&Mixed::Number(7), &[Token::U8(7)]);
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "type")]
enum MixedInt {
    A {
        x: u8,
    },
    #[tamro(untagged)]
    Raw(u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum MixedAdj {
    A(u8),
    #[tamro(untagged)]
    Raw(String),
}

#[derive(Deserialize, Debug, PartialEq)]
enum OnlyTail {
    #[tamro(untagged)]
    Number(u8),
    #[tamro(untagged)]
    Text(String),
}

#[test]
fn mixed_enums_in_every_tagging_mode() {
    assert_de_rows(&[
        (
            MixedInt::A { x: 1 },
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("A"),
                Token::Str("x"),
                Token::U8(1),
                Token::MapEnd,
            ],
        ),
        (MixedInt::Raw(3), &[Token::U8(3)]),
    ]);
    assert_de_error::<MixedInt>(
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("Nope"),
            Token::MapEnd,
        ],
        custom("data did not match any variant of untagged enum MixedInt"),
    );
    assert_de_rows(&[
        (
            MixedAdj::A(1),
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                Token::Str("A"),
                Token::MapEnd,
            ],
        ),
        (MixedAdj::Raw("s".to_owned()), &[Token::Str("s")]),
    ]);
    // Every variant untagged: the tagged head has no variant and never succeeds.
    assert_de_rows(&[
        (OnlyTail::Number(1), &[Token::U8(1)]),
        (OnlyTail::Text("s".to_owned()), &[Token::Str("s")]),
    ]);
}

// --- struct variants with flattened fields ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum FlatExt {
    V {
        a: u8,
        #[tamro(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "type")]
enum FlatInt {
    V {
        a: u8,
        #[tamro(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum FlatAdj {
    V {
        a: u8,
        #[tamro(flatten)]
        inner: Inner,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum FlatUnt {
    V {
        a: u8,
        #[tamro(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[test]
fn flattened_fields_of_struct_variants_take_the_other_entries_in_every_mode() {
    let rest = || string_map(&[("b", 2), ("c", 3)]);
    assert_de_tokens(
        &FlatExt::V { a: 1, rest: rest() },
        &[
            Token::NewtypeVariant {
                name: "FlatExt",
                index: 0,
                variant: "V",
            },
            Token::Map { len: None },
            Token::Str("b"),
            Token::U8(2),
            Token::Str("a"),
            Token::U8(1),
            Token::Str("c"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &FlatInt::V { a: 1, rest: rest() },
        &[
            Token::Map { len: None },
            Token::Str("b"),
            Token::U8(2),
            Token::Str("type"),
            Token::Str("V"),
            Token::Str("a"),
            Token::U8(1),
            Token::Str("c"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &FlatAdj::V {
            a: 1,
            inner: Inner { x: 2 },
        },
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
            Token::Str("t"),
            Token::Str("V"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &FlatUnt::V { a: 1, rest: rest() },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("c"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_error::<FlatExt>(
        &[
            Token::NewtypeVariant {
                name: "FlatExt",
                index: 0,
                variant: "V",
            },
            Token::Map { len: None },
            Token::Str("b"),
            Token::U8(2),
            Token::MapEnd,
        ],
        Error::MissingField("a"),
    );
}

#[test]
fn flattened_struct_variants_round_trip() {
    assert_round_trip(&FlatExt::V {
        a: 1,
        rest: string_map(&[("b", 2)]),
    });
    assert_round_trip(&FlatInt::V {
        a: 1,
        rest: string_map(&[("b", 2)]),
    });
    assert_round_trip(&FlatAdj::V {
        a: 1,
        inner: Inner { x: 2 },
    });
    assert_round_trip(&FlatUnt::V {
        a: 1,
        rest: string_map(&[("b", 2)]),
    });
}

// --- names, generics and remote enums ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(rename_all = "snake_case", rename_all_fields = "camelCase")]
enum Renamed {
    LongName {
        field_name: u8,
    },
    #[tamro(rename_all = "SCREAMING_SNAKE_CASE")]
    OwnRule {
        field_name: u8,
    },
}

#[test]
fn rename_all_fields_names_the_fields_of_every_variant() {
    assert_de_rows(&[
        (
            Renamed::LongName { field_name: 1 },
            &[
                Token::StructVariant {
                    name: "Renamed",
                    index: 0,
                    variant: "long_name",
                    len: 1,
                },
                Token::Str("fieldName"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
        ),
        (
            Renamed::OwnRule { field_name: 2 },
            &[
                Token::StructVariant {
                    name: "Renamed",
                    index: 1,
                    variant: "own_rule",
                    len: 1,
                },
                Token::Str("FIELD_NAME"),
                Token::U8(2),
                Token::StructVariantEnd,
            ],
        ),
    ]);
    assert_round_trip(&Renamed::LongName { field_name: 1 });
    assert_round_trip(&Renamed::OwnRule { field_name: 2 });
}

/// Not deserializable: a parameter instantiated with it shows that it got no bound.
#[derive(Debug, PartialEq)]
struct Opaque;

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum Generic<T, U> {
    Value(T),
    Named {
        t: T,
    },
    #[tamro(skip_deserializing)]
    #[allow(dead_code)]
    Never(U),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum GenericUntagged<'a, T> {
    Value(T),
    Text(&'a str),
}

#[derive(Deserialize, Debug, PartialEq)]
enum GenericMixed<'a, T, const N: usize>
where
    T: Clone,
{
    Bytes([u8; N]),
    #[tamro(untagged)]
    Value(T),
    #[tamro(untagged)]
    Named {
        t: T,
        s: &'a str,
    },
}

#[test]
fn generic_enums_bound_only_the_parameters_they_read() {
    assert_de_tokens(
        &Generic::<u8, Opaque>::Value(1),
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("Value"),
            Token::Str("c"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &Generic::<String, Opaque>::Named { t: "x".to_owned() },
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("x"),
            Token::MapEnd,
            Token::Str("t"),
            Token::Str("Named"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(&GenericUntagged::<u8>::Text("x"), &[Token::Str("x")]);
    assert_de_tokens(&GenericUntagged::<u8>::Value(1), &[Token::U8(1)]);
    assert_de_tokens(
        &GenericMixed::<bool, 2>::Bytes([1, 2]),
        &[
            Token::NewtypeVariant {
                name: "GenericMixed",
                index: 0,
                variant: "Bytes",
            },
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
    );
    assert_de_tokens(&GenericMixed::<bool, 2>::Value(true), &[Token::Bool(true)]);
    let named: GenericMixed<bool, 2> = GenericMixed::Named { t: false, s: "s" };
    assert_de_tokens(
        &named,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Bool(false),
            Token::Str("s"),
            Token::Str("s"),
            Token::MapEnd,
        ],
    );
}

mod foreign {
    #[derive(Debug, PartialEq)]
    pub enum Shape {
        Dot,
        Circle { r: u8 },
        Rect { w: u8, h: u8 },
    }

    #[derive(Debug, PartialEq)]
    pub enum Wrapped<T> {
        Value(T),
        Empty,
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Shape", tag = "kind")]
enum ShapeDef {
    Dot,
    Circle { r: u8 },
    Rect { w: u8, h: u8 },
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Wrapped<u8>")]
enum WrappedDef {
    Value(u8),
    Empty,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct UsesForeign {
    #[tamro(with = "ShapeDef")]
    shape: foreign::Shape,
    #[tamro(with = "WrappedDef")]
    wrapped: foreign::Wrapped<u8>,
}

#[test]
fn remote_enums_build_the_foreign_type() {
    assert_de_tokens(
        &UsesForeign {
            shape: foreign::Shape::Rect { w: 1, h: 2 },
            wrapped: foreign::Wrapped::Value(3),
        },
        &[
            Token::Struct {
                name: "UsesForeign",
                len: 2,
            },
            Token::Str("shape"),
            Token::Map { len: None },
            Token::Str("kind"),
            Token::Str("Rect"),
            Token::Str("w"),
            Token::U8(1),
            Token::Str("h"),
            Token::U8(2),
            Token::MapEnd,
            Token::Str("wrapped"),
            // The deserializer is asked for the mirror's name, the texts name the foreign type.
            Token::NewtypeVariant {
                name: "WrappedDef",
                index: 0,
                variant: "Value",
            },
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_de_error::<UsesForeign>(
        &[
            Token::Map { len: None },
            Token::Str("wrapped"),
            Token::U8(3),
        ],
        invalid_type("integer `3`", "enum Wrapped"),
    );
    for (shape, wrapped) in [
        (foreign::Shape::Dot, foreign::Wrapped::Empty),
        (foreign::Shape::Circle { r: 4 }, foreign::Wrapped::Value(5)),
    ] {
        assert_round_trip(&UsesForeign { shape, wrapped });
    }
}

// --- deprecated and raw-named variants ---

#[derive(Deserialize, Debug, PartialEq)]
enum DeprecatedExt {
    #[deprecated]
    Old,
    New(u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "t")]
enum DeprecatedInt {
    #[deprecated]
    Old,
    New {
        x: u8,
    },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum DeprecatedAdj {
    #[deprecated]
    Old,
    New(u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
enum DeprecatedUnt {
    #[deprecated]
    Old,
    New(u8),
}

#[test]
#[allow(deprecated)]
fn deprecated_variants_are_built_without_warnings() {
    assert_de_tokens(
        &DeprecatedExt::Old,
        &[Token::UnitVariant {
            name: "DeprecatedExt",
            index: 0,
            variant: "Old",
        }],
    );
    assert_de_tokens(
        &DeprecatedInt::Old,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("Old"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &DeprecatedAdj::Old,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("Old"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(&DeprecatedUnt::Old, &[Token::Unit]);
    assert_de_tokens(&DeprecatedUnt::New(1), &[Token::U8(1)]);
}

#[derive(Deserialize, Debug, PartialEq)]
#[allow(non_camel_case_types)]
#[tamro(tag = "t", content = "c")]
enum RawNames {
    r#type,
    r#struct { r#fn: u8 },
}

#[test]
fn raw_named_variants_and_fields_are_read_by_their_plain_names() {
    assert_de_rows(&[
        (
            RawNames::r#type,
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("type"),
                Token::MapEnd,
            ],
        ),
        (
            RawNames::r#struct { r#fn: 1 },
            &[
                Token::Map { len: None },
                Token::Str("t"),
                Token::Str("struct"),
                Token::Str("c"),
                Token::Map { len: None },
                Token::Str("fn"),
                Token::U8(1),
                Token::MapEnd,
                Token::MapEnd,
            ],
        ),
    ]);
}
