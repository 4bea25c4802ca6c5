//! Generated code names nothing through the user's scope: items that shadow the standard names
//! or reuse the generated helper names beside a derive do not break it.
#![deny(warnings)]

use tamro_test::{from_tokens, Token};

mod user {
    use tamro_derive::Deserialize;

    // Everything the expansion could trip over, in scope through a glob import (which shadows
    // the prelude) so that the lints allowed for it do not apply to the derived code.
    #[allow(
        dead_code,
        non_camel_case_types,
        non_snake_case,
        non_upper_case_globals
    )]
    mod shadows {
        pub struct __Visitor;
        pub struct __Field;
        pub struct __FieldVisitor;
        pub struct __DeserializeWith;
        pub struct __Seed;
        pub struct Result;
        pub struct Option;
        pub struct Default;
        pub struct PhantomData;
        pub fn Ok() {}
        pub fn Err() {}
        pub fn Some() {}
        pub const None: () = ();
        pub mod _tamro {}
    }
    #[allow(unused_imports)]
    use shadows::*;

    fn parse_with<'de, D: tamro::Deserializer<'de>>(d: D) -> std::result::Result<u8, D::Error> {
        tamro::Deserialize::deserialize(d)
    }

    #[derive(Deserialize, Debug, PartialEq)]
    pub struct Record {
        pub a: u8,
        #[tamro(default)]
        pub b: std::option::Option<u8>,
        #[tamro(deserialize_with = "parse_with")]
        pub c: u8,
        #[tamro(flatten)]
        pub rest: std::collections::BTreeMap<String, u8>,
    }

    #[derive(Deserialize, Debug, PartialEq)]
    pub enum External {
        Unit,
        #[tamro(deserialize_with = "parse_with")]
        With(u8),
        Named {
            a: u8,
        },
        #[tamro(untagged)]
        Untagged(u8),
    }

    #[derive(Deserialize, Debug, PartialEq)]
    #[tamro(tag = "type")]
    pub enum Internal {
        Unit,
        Named { a: u8 },
    }

    #[derive(Deserialize, Debug, PartialEq)]
    #[tamro(tag = "t", content = "c")]
    pub enum Adjacent {
        Unit,
        Newtype(std::option::Option<u8>),
    }

    #[derive(Deserialize, Debug, PartialEq)]
    pub struct Tuple(pub u8, #[tamro(skip_deserializing)] pub u8);

    // The implementation allows what it names of a deprecated item (which nothing else uses).
    #[deprecated]
    #[allow(dead_code)]
    #[derive(Deserialize)]
    pub struct Old {
        pub a: u8,
    }

    #[derive(Deserialize, Debug, PartialEq)]
    #[tamro(field_identifier)]
    pub enum Key {
        A,
        #[tamro(other)]
        Other,
    }
}

use user::{Adjacent, External, Internal, Key, Record, Tuple};

#[test]
fn shadowing_items_leave_the_expansion_alone() {
    let tokens = [
        Token::Map { len: Some(3) },
        Token::Str("a"),
        Token::U8(1),
        Token::Str("c"),
        Token::U8(2),
        Token::Str("d"),
        Token::U8(3),
        Token::MapEnd,
    ];
    let record: Record = from_tokens(&tokens).unwrap();
    assert_eq!(
        (record.a, record.b, record.c, record.rest.len()),
        (1, None, 2, 1)
    );
    let tokens = [Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd];
    assert_eq!(from_tokens::<Tuple>(&tokens).unwrap(), Tuple(1, 0));
    assert_eq!(from_tokens::<Key>(&[Token::Str("x")]).unwrap(), Key::Other);
}

#[test]
fn shadowing_items_leave_the_enum_expansions_alone() {
    let unit = |name| Token::UnitVariant {
        name,
        index: 0,
        variant: "Unit",
    };
    assert_eq!(
        from_tokens::<External>(&[unit("External")]).unwrap(),
        External::Unit
    );
    let tokens = [
        Token::NewtypeVariant {
            name: "External",
            index: 1,
            variant: "With",
        },
        Token::U8(2),
    ];
    assert_eq!(from_tokens::<External>(&tokens).unwrap(), External::With(2));
    assert_eq!(
        from_tokens::<External>(&[Token::U8(3)]).unwrap(),
        External::Untagged(3)
    );
    let tokens = [
        Token::Map { len: None },
        Token::Str("a"),
        Token::U8(1),
        Token::Str("type"),
        Token::Str("Named"),
        Token::MapEnd,
    ];
    assert_eq!(
        from_tokens::<Internal>(&tokens).unwrap(),
        Internal::Named { a: 1 }
    );
    let tokens = [
        Token::Map { len: None },
        Token::Str("t"),
        Token::Str("Newtype"),
        Token::MapEnd,
    ];
    assert_eq!(
        from_tokens::<Adjacent>(&tokens).unwrap(),
        Adjacent::Newtype(None)
    );
}
