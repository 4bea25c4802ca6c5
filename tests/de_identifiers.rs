//! Enums declared as field or variant identifiers: read from a name, bytes or an index.
#![deny(warnings)]

mod common;

use common::{invalid_type, invalid_value};
use tamro_derive::Deserialize;
use tamro_test::{from_tokens, Error, Token};

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier, rename_all = "lowercase")]
enum Key {
    Alpha,
    #[tamro(alias = "b")]
    Beta,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(variant_identifier)]
enum Kind {
    Small,
    #[tamro(rename = "big")]
    Large,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
enum KeyOrOther {
    Name,
    #[tamro(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
enum KeyOrText {
    Name,
    Text(String),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
enum KeyOrBorrowed<'a> {
    Name,
    Borrowed(&'a str),
}

// Borrowing `'static` binds the implementation to `'static`; the borrowed visitor methods must
// take their input for that lifetime.
#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
enum KeyOrStatic {
    Name,
    Static(&'static str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(variant_identifier, expecting = "a colour")]
enum Colour {
    Red,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(variant_identifier)]
enum Nothing {}

#[test]
fn a_field_identifier_reads_names_aliases_bytes_and_indices() {
    let cases: [(Token, Result<Key, Error>); 9] = [
        (Token::Str("alpha"), Ok(Key::Alpha)),
        (Token::String("beta"), Ok(Key::Beta)),
        (Token::Str("b"), Ok(Key::Beta)),
        (Token::Bytes(b"b"), Ok(Key::Beta)),
        (Token::U64(1), Ok(Key::Beta)),
        (
            Token::Str("Alpha"),
            Err(Error::UnknownField {
                field: "Alpha".to_owned(),
                expected: &["alpha", "b", "beta"],
            }),
        ),
        (
            Token::ByteBuf(b"\xffx"),
            Err(Error::UnknownField {
                field: "\u{fffd}x".to_owned(),
                expected: &["alpha", "b", "beta"],
            }),
        ),
        (
            Token::U64(2),
            Err(invalid_value("integer `2`", "field index 0 <= i < 2")),
        ),
        (
            Token::Bool(true),
            Err(invalid_type("boolean `true`", "field identifier")),
        ),
    ];
    for (token, expected) in cases {
        assert_eq!(from_tokens::<Key>(&[token]), expected, "{:?}", token);
    }
}

#[test]
fn a_variant_identifier_reports_unknown_variants() {
    let cases: [(Token, Result<Kind, Error>); 6] = [
        (Token::Str("Small"), Ok(Kind::Small)),
        (Token::Bytes(b"big"), Ok(Kind::Large)),
        (Token::U64(0), Ok(Kind::Small)),
        (
            Token::Str("Large"),
            Err(Error::UnknownVariant {
                variant: "Large".to_owned(),
                expected: &["Small", "big"],
            }),
        ),
        (
            Token::U64(7),
            Err(invalid_value("integer `7`", "variant index 0 <= i < 2")),
        ),
        (
            Token::Unit,
            Err(invalid_type("unit value", "variant identifier")),
        ),
    ];
    for (token, expected) in cases {
        assert_eq!(from_tokens::<Kind>(&[token]), expected, "{:?}", token);
    }
    assert_eq!(
        from_tokens::<Colour>(&[Token::Bool(false)]),
        Err(invalid_type("boolean `false`", "a colour"))
    );
    assert_eq!(
        from_tokens::<Nothing>(&[Token::U64(0)]),
        Err(invalid_value("integer `0`", "variant index 0 <= i < 0"))
    );
    assert_eq!(
        from_tokens::<Nothing>(&[Token::Str("x")]),
        Err(Error::UnknownVariant {
            variant: "x".to_owned(),
            expected: &[],
        })
    );
}

#[test]
fn an_other_variant_takes_every_unmatched_name_or_index() {
    let cases = [
        (Token::Str("Name"), KeyOrOther::Name),
        (Token::U64(0), KeyOrOther::Name),
        (Token::Str("zz"), KeyOrOther::Unknown),
        (Token::Bytes(b"zz"), KeyOrOther::Unknown),
        (Token::U64(1), KeyOrOther::Unknown),
    ];
    for (token, expected) in cases {
        assert_eq!(
            from_tokens::<KeyOrOther>(&[token]),
            Ok(expected),
            "{:?}",
            token
        );
    }
}

#[test]
fn a_newtype_last_variant_reads_the_unmatched_name_as_its_field() {
    assert_eq!(
        from_tokens::<KeyOrText>(&[Token::Str("Name")]),
        Ok(KeyOrText::Name)
    );
    assert_eq!(
        from_tokens::<KeyOrText>(&[Token::Str("zz")]),
        Ok(KeyOrText::Text("zz".to_owned()))
    );
    assert_eq!(
        from_tokens::<KeyOrText>(&[Token::Bytes(b"zz")]),
        Ok(KeyOrText::Text("zz".to_owned()))
    );
    assert_eq!(
        from_tokens::<KeyOrText>(&[Token::U64(3)]),
        Err(invalid_type("integer `3`", "a string"))
    );

    static BORROWED: [Token; 1] = [Token::Str("borrowed")];
    let Ok(KeyOrBorrowed::Borrowed(text)) = from_tokens::<KeyOrBorrowed>(&BORROWED) else {
        panic!("not borrowed");
    };
    let Token::Str(input) = BORROWED[0] else {
        unreachable!()
    };
    assert_eq!(text.as_ptr(), input.as_ptr());
    assert_eq!(
        from_tokens::<KeyOrBorrowed>(&[Token::String("owned")]),
        Err(invalid_type("string \"owned\"", "a borrowed string"))
    );

    assert_eq!(
        from_tokens::<KeyOrStatic>(&[Token::Str("static")]),
        Ok(KeyOrStatic::Static("static"))
    );
    assert_eq!(
        from_tokens::<KeyOrStatic>(&[Token::Str("Name")]),
        Ok(KeyOrStatic::Name)
    );
}
