//! Deserializing structs with named fields: from maps and from sequences, missing, duplicate
//! and unknown keys, defaults, borrowed fields and flattened fields.
#![deny(warnings)]

mod common;

use common::{invalid_length, invalid_type, map_of, seq_of};
use std::borrow::Cow;
use std::collections::BTreeMap;
use tamro_derive::Deserialize;
use tamro_test::{assert_de_error, assert_de_tokens, from_tokens, Error, Token};

// ---------------------------------------------------------------------------------------------
// Missing keys

#[derive(Deserialize, Debug, PartialEq)]
struct Plain {
    a: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Optional {
    a: Option<u8>,
}

fn option_from_u8<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<Option<u8>, D::Error> {
    tamro::Deserialize::deserialize(d).map(|v: u8| Some(v + 1))
}

#[derive(Deserialize, Debug, PartialEq)]
struct OptionalWith {
    #[tamro(deserialize_with = "option_from_u8")]
    a: Option<u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct FieldDefault {
    #[tamro(default)]
    a: u8,
}

fn seven() -> u8 {
    7
}

#[derive(Deserialize, Debug, PartialEq)]
struct FieldDefaultPath {
    #[tamro(default = "seven")]
    a: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default)]
struct ContainerDefault {
    a: u8,
    b: u8,
}

impl Default for ContainerDefault {
    fn default() -> Self {
        ContainerDefault { a: 5, b: 6 }
    }
}

fn made() -> ContainerDefaultPath {
    ContainerDefaultPath { a: 8, b: 9 }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default = "made")]
struct ContainerDefaultPath {
    a: u8,
    b: u8,
}

#[test]
fn a_missing_key_takes_the_default_of_its_field_or_container_or_fails() {
    let only_b = |name| {
        [
            Token::Struct { name, len: 1 },
            Token::Str("b"),
            Token::U8(1),
            Token::StructEnd,
        ]
    };
    assert_de_error::<Plain>(&only_b("Plain"), Error::MissingField("a"));
    assert_de_tokens(&Optional { a: None }, &only_b("Optional"));
    assert_de_error::<OptionalWith>(&only_b("OptionalWith"), Error::MissingField("a"));
    assert_de_tokens(&FieldDefault { a: 0 }, &only_b("FieldDefault"));
    assert_de_tokens(&FieldDefaultPath { a: 7 }, &only_b("FieldDefaultPath"));
    assert_de_tokens(
        &ContainerDefault { a: 5, b: 1 },
        &only_b("ContainerDefault"),
    );
    assert_de_tokens(
        &ContainerDefaultPath { a: 8, b: 1 },
        &only_b("ContainerDefaultPath"),
    );
    // The deserialize-with function runs when the key is there.
    assert_de_tokens(
        &OptionalWith { a: Some(3) },
        &[
            Token::Struct {
                name: "OptionalWith",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

// ---------------------------------------------------------------------------------------------
// Duplicate and unknown keys

#[derive(Deserialize, Debug, PartialEq)]
struct Keys {
    a: u8,
    #[tamro(rename = "bee")]
    b: u8,
    #[tamro(alias = "see")]
    c: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
struct StrictKeys {
    a: u8,
    b: u8,
}

#[test]
fn a_key_given_twice_is_a_duplicate_under_its_deserialize_name() {
    let cases = [
        (
            vec![(Token::Str("a"), 1), (Token::Str("a"), 2)],
            Error::DuplicateField("a"),
        ),
        (
            vec![(Token::Str("bee"), 1), (Token::Str("bee"), 2)],
            Error::DuplicateField("bee"),
        ),
        (
            vec![(Token::Str("c"), 1), (Token::Str("see"), 2)],
            Error::DuplicateField("c"),
        ),
        // An index names the field at that position of the keyed fields.
        (
            vec![(Token::Str("a"), 1), (Token::U64(0), 2)],
            Error::DuplicateField("a"),
        ),
    ];
    for (entries, error) in cases {
        let tokens = map_of(&entries);
        assert_eq!(
            from_tokens::<Keys>(&tokens).unwrap_err(),
            error,
            "{:?}",
            tokens
        );
    }
}

#[test]
fn keys_are_read_as_strings_bytes_or_indices() {
    let tokens = map_of(&[
        (Token::String("a"), 1),
        (Token::Bytes(b"bee"), 2),
        (Token::U64(2), 3),
    ]);
    assert_eq!(from_tokens::<Keys>(&tokens), Ok(Keys { a: 1, b: 2, c: 3 }));
    let tokens = map_of(&[
        (Token::Str("see"), 3),
        (Token::ByteBuf(b"a"), 1),
        (Token::Str("bee"), 2),
    ]);
    assert_eq!(from_tokens::<Keys>(&tokens), Ok(Keys { a: 1, b: 2, c: 3 }));
}

#[test]
fn unknown_keys_are_skipped_unless_denied() {
    let unknown_keys = [
        Token::Str("zz"),
        Token::Bytes(b"zz"),
        Token::U64(3),
        Token::Str("b"),
    ];
    for key in unknown_keys {
        let tokens = map_of(&[
            (Token::Str("a"), 1),
            (key, 9),
            (Token::Str("bee"), 2),
            (Token::Str("c"), 3),
        ]);
        assert_eq!(
            from_tokens::<Keys>(&tokens),
            Ok(Keys { a: 1, b: 2, c: 3 }),
            "{:?}",
            key
        );
    }

    let denied = [
        (
            Token::Str("zz"),
            Error::UnknownField {
                field: "zz".to_owned(),
                expected: &["a", "b"],
            },
        ),
        (
            Token::Bytes(b"z\xffz"),
            Error::UnknownField {
                field: "z\u{fffd}z".to_owned(),
                expected: &["a", "b"],
            },
        ),
        (
            Token::U64(2),
            Error::InvalidValue {
                unexpected: "integer `2`".to_owned(),
                expected: "field index 0 <= i < 2".to_owned(),
            },
        ),
        (
            Token::Bool(true),
            invalid_type("boolean `true`", "field identifier"),
        ),
    ];
    for (key, error) in denied {
        let tokens = map_of(&[(Token::Str("a"), 1), (key, 9)]);
        assert_eq!(
            from_tokens::<StrictKeys>(&tokens).unwrap_err(),
            error,
            "{:?}",
            key
        );
    }
    let tokens = map_of(&[(Token::U64(1), 2), (Token::Str("a"), 1)]);
    assert_eq!(
        from_tokens::<StrictKeys>(&tokens),
        Ok(StrictKeys { a: 1, b: 2 })
    );
}

// Two fields that accept one name: the earlier one takes it.
#[derive(Deserialize, Debug, PartialEq)]
struct SharedName {
    a: u8,
    #[tamro(rename = "a", default)]
    b: u8,
}

#[test]
fn a_name_two_fields_accept_goes_to_the_first() {
    let tokens = map_of(&[(Token::Str("a"), 1)]);
    assert_eq!(
        from_tokens::<SharedName>(&tokens),
        Ok(SharedName { a: 1, b: 0 })
    );
    let tokens = map_of(&[(Token::Bytes(b"a"), 1), (Token::Bytes(b"a"), 2)]);
    assert_de_error::<SharedName>(&tokens, Error::DuplicateField("a"));
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
struct NoKeys {
    #[tamro(skip_deserializing)]
    a: u8,
}

#[test]
fn a_struct_without_keys_that_denies_unknown_fields_accepts_only_an_empty_map() {
    assert_de_tokens(
        &NoKeys { a: 0 },
        &[Token::Map { len: Some(0) }, Token::MapEnd],
    );
    assert_de_error::<NoKeys>(
        &[
            Token::Map { len: Some(1) },
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
        Error::UnknownField {
            field: "a".to_owned(),
            expected: &[],
        },
    );
}

// ---------------------------------------------------------------------------------------------
// The sequence form

#[derive(Deserialize, Debug, PartialEq)]
struct Positional {
    a: u8,
    #[tamro(skip_deserializing)]
    b: u8,
    c: u8,
    #[tamro(default)]
    d: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Single {
    a: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default)]
struct DefaultedSeq {
    a: u8,
    b: u8,
}

impl Default for DefaultedSeq {
    fn default() -> Self {
        DefaultedSeq { a: 4, b: 5 }
    }
}

#[test]
fn a_struct_reads_its_kept_fields_from_a_sequence_in_order() {
    assert_eq!(
        from_tokens::<Positional>(&seq_of(&[1, 2, 3])),
        Ok(Positional {
            a: 1,
            b: 0,
            c: 2,
            d: 3
        })
    );
    // A missing trailing element with a default takes it.
    assert_eq!(
        from_tokens::<Positional>(&seq_of(&[1, 2])),
        Ok(Positional {
            a: 1,
            b: 0,
            c: 2,
            d: 0
        })
    );
    assert_eq!(
        from_tokens::<DefaultedSeq>(&seq_of(&[1])),
        Ok(DefaultedSeq { a: 1, b: 5 })
    );
    // The length counts the elements read before the missing one; the skipped field reads none.
    let cases = [
        (
            seq_of(&[1]),
            invalid_length(1, "struct Positional with 3 elements"),
        ),
        (
            seq_of(&[]),
            invalid_length(0, "struct Positional with 3 elements"),
        ),
    ];
    for (tokens, error) in cases {
        assert_eq!(from_tokens::<Positional>(&tokens).unwrap_err(), error);
    }
    assert_de_error::<Single>(
        &seq_of(&[]),
        invalid_length(0, "struct Single with 1 element"),
    );
}

#[test]
fn a_struct_names_itself_in_its_expecting_text() {
    assert_de_error::<Single>(
        &[Token::Bool(true)],
        invalid_type("boolean `true`", "struct Single"),
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(expecting = "a single number")]
struct Expecting {
    a: u8,
}

#[test]
fn an_expecting_text_replaces_every_default_text() {
    assert_de_error::<Expecting>(
        &[Token::Bool(true)],
        invalid_type("boolean `true`", "a single number"),
    );
    assert_de_error::<Expecting>(&seq_of(&[]), invalid_length(0, "a single number"));
}

// ---------------------------------------------------------------------------------------------
// Borrowed fields

#[derive(Deserialize, Debug, PartialEq)]
struct Borrowing<'a, 'b> {
    text: &'a str,
    bytes: &'b [u8],
    #[tamro(borrow)]
    cow: Cow<'a, str>,
    owned: Cow<'b, str>,
}

static BORROWED_INPUT: [Token; 10] = [
    Token::Struct {
        name: "Borrowing",
        len: 4,
    },
    Token::Str("text"),
    Token::Str("some text"),
    Token::Str("bytes"),
    Token::Bytes(b"some bytes"),
    Token::Str("cow"),
    Token::Str("cow text"),
    Token::Str("owned"),
    Token::Str("owned text"),
    Token::StructEnd,
];

#[test]
fn borrowed_fields_point_into_the_input() {
    let value: Borrowing = from_tokens(&BORROWED_INPUT).unwrap();
    let Token::Str(text) = BORROWED_INPUT[2] else {
        unreachable!()
    };
    assert_eq!(value.text.as_ptr(), text.as_ptr());
    let Token::Bytes(bytes) = BORROWED_INPUT[4] else {
        unreachable!()
    };
    assert_eq!(value.bytes.as_ptr(), bytes.as_ptr());
    assert!(matches!(value.cow, Cow::Borrowed("cow text")));
    // Without `borrow` a `Cow` owns its copy.
    assert!(matches!(value.owned, Cow::Owned(_)));
}

#[test]
fn a_borrowed_field_cannot_take_an_owned_string() {
    let tokens = [
        Token::Struct {
            name: "Borrowing",
            len: 1,
        },
        Token::Str("text"),
        Token::String("owned"),
        Token::StructEnd,
    ];
    assert_de_error::<Borrowing>(
        &tokens,
        invalid_type("string \"owned\"", "a borrowed string"),
    );
    // A borrowing `Cow` takes a copy instead.
    let tokens = [
        Token::Map { len: Some(4) },
        Token::Str("text"),
        Token::Str("t"),
        Token::Str("bytes"),
        Token::Bytes(b"b"),
        Token::Str("cow"),
        Token::String("owned"),
        Token::Str("owned"),
        Token::String("owned"),
        Token::MapEnd,
    ];
    let value: Borrowing = from_tokens(&tokens).unwrap();
    assert!(matches!(value.cow, Cow::Owned(ref s) if s == "owned"));
}

// A `'static` borrow binds the implementation to `'static` alone; the identifier of a struct
// with a flattened field then still reads borrowed keys.
#[derive(Deserialize, Debug, PartialEq)]
struct StaticWithFlatten {
    name: &'static str,
    #[tamro(flatten)]
    rest: BTreeMap<String, u8>,
}

#[test]
fn a_static_borrow_with_a_flattened_field_deserializes() {
    let value: StaticWithFlatten = from_tokens(&[
        Token::Map { len: Some(2) },
        Token::Str("name"),
        Token::Str("static"),
        Token::Str("extra"),
        Token::U8(1),
        Token::MapEnd,
    ])
    .unwrap();
    assert_eq!(value.name, "static");
    assert_eq!(value.rest, BTreeMap::from([("extra".to_owned(), 1)]));
}

// ---------------------------------------------------------------------------------------------
// Flattened fields

#[derive(Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
    y: Option<u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Flattened {
    a: u8,
    #[tamro(flatten)]
    inner: Inner,
    #[tamro(flatten)]
    rest: BTreeMap<String, u8>,
}

// With a flattened field, a numeric key is captured like any other, never taken as an index.
#[derive(Deserialize, Debug, PartialEq)]
struct FlattenedByNumber {
    a: u8,
    #[tamro(flatten)]
    rest: BTreeMap<u64, u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(deny_unknown_fields)]
struct StrictFlattened {
    a: u8,
    #[tamro(flatten)]
    inner: Inner,
}

#[test]
fn flattened_fields_take_the_keys_no_named_field_claims() {
    let tokens = map_of(&[
        (Token::Str("x"), 1),
        (Token::Str("a"), 2),
        (Token::Str("other"), 3),
        (Token::Str("y"), 4),
    ]);
    assert_eq!(
        from_tokens::<Flattened>(&tokens),
        Ok(Flattened {
            a: 2,
            inner: Inner { x: 1, y: Some(4) },
            rest: BTreeMap::from([("other".to_owned(), 3)]),
        })
    );
    let tokens = map_of(&[(Token::U64(0), 1), (Token::Str("a"), 2)]);
    assert_eq!(
        from_tokens::<FlattenedByNumber>(&tokens),
        Ok(FlattenedByNumber {
            a: 2,
            rest: BTreeMap::from([(0, 1)]),
        })
    );
    // A struct with flattened fields has no sequence form.
    assert_de_error::<Flattened>(&seq_of(&[1]), invalid_type("sequence", "struct Flattened"));
}

#[test]
fn leftover_keys_fail_when_unknown_fields_are_denied() {
    let tokens = map_of(&[(Token::Str("a"), 1), (Token::Str("x"), 2)]);
    assert_eq!(
        from_tokens::<StrictFlattened>(&tokens),
        Ok(StrictFlattened {
            a: 1,
            inner: Inner { x: 2, y: None },
        })
    );
    let cases = [
        (
            Token::Str("zz"),
            Error::Custom("unknown field `zz`".to_owned()),
        ),
        (Token::U8(7), Error::Custom("unexpected map key".to_owned())),
    ];
    for (key, error) in cases {
        let tokens = map_of(&[(Token::Str("a"), 1), (Token::Str("x"), 2), (key, 3)]);
        assert_eq!(from_tokens::<StrictFlattened>(&tokens).unwrap_err(), error);
    }
    let tokens = map_of(&[(Token::Str("a"), 1), (Token::Str("a"), 2)]);
    assert_de_error::<StrictFlattened>(&tokens, Error::DuplicateField("a"));
    let tokens = map_of(&[(Token::Str("a"), 1)]);
    assert_de_error::<StrictFlattened>(&tokens, Error::MissingField("x"));
}

// ---------------------------------------------------------------------------------------------
// Deserialize-with functions

fn doubled<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
    tamro::Deserialize::deserialize(d).map(|v: u8| v * 2)
}

#[derive(Deserialize, Debug, PartialEq)]
struct With {
    #[tamro(deserialize_with = "doubled")]
    a: u8,
    #[tamro(deserialize_with = "doubled", default)]
    b: u8,
}

#[test]
fn a_deserialize_with_function_reads_its_field_in_both_forms() {
    assert_eq!(
        from_tokens::<With>(&seq_of(&[1, 2])),
        Ok(With { a: 2, b: 4 })
    );
    assert_eq!(from_tokens::<With>(&seq_of(&[1])), Ok(With { a: 2, b: 0 }));
    assert_de_error::<With>(
        &seq_of(&[]),
        invalid_length(0, "struct With with 2 elements"),
    );
    let tokens = map_of(&[(Token::Str("a"), 3)]);
    assert_eq!(from_tokens::<With>(&tokens), Ok(With { a: 6, b: 0 }));
    assert_de_error::<With>(&map_of(&[]), Error::MissingField("a"));
    let tokens = map_of(&[(Token::Str("a"), 3), (Token::Str("a"), 3)]);
    assert_de_error::<With>(&tokens, Error::DuplicateField("a"));
}

// ---------------------------------------------------------------------------------------------
// Generic structs get the bounds their fields need

#[derive(Deserialize, Debug, PartialEq)]
struct Generic<T, U> {
    value: T,
    #[tamro(default)]
    fallback: U,
    #[tamro(skip_deserializing)]
    marker: std::marker::PhantomData<fn() -> U>,
}

#[test]
fn generic_fields_deserialize_through_their_parameters() {
    let tokens = map_of(&[(Token::Str("value"), 3)]);
    assert_eq!(
        from_tokens::<Generic<u8, u16>>(&tokens),
        Ok(Generic {
            value: 3,
            fallback: 0,
            marker: std::marker::PhantomData,
        })
    );
}
