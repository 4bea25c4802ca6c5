//! The test format round-trips every standard type the runtime supports, and replays strictly.

use std::borrow::Cow;
use std::collections::{BTreeMap, HashMap};
use std::marker::PhantomData;
use tamro::de::{Error as _, Unexpected};
use tamro_test::{
    assert_de_error, assert_de_tokens, assert_ser_tokens, assert_tokens, from_tokens, ByteBuf,
    Bytes, Error, Token,
};

#[test]
fn scalars_round_trip() {
    assert_tokens(&true, &[Token::Bool(true)]);
    assert_tokens(&-8i8, &[Token::I8(-8)]);
    assert_tokens(&-16i16, &[Token::I16(-16)]);
    assert_tokens(&-32i32, &[Token::I32(-32)]);
    assert_tokens(&-64i64, &[Token::I64(-64)]);
    assert_tokens(&8u8, &[Token::U8(8)]);
    assert_tokens(&16u16, &[Token::U16(16)]);
    assert_tokens(&32u32, &[Token::U32(32)]);
    assert_tokens(&64u64, &[Token::U64(64)]);
    assert_tokens(&1.5f32, &[Token::F32(1.5)]);
    assert_tokens(&2.5f64, &[Token::F64(2.5)]);
    assert_tokens(&'x', &[Token::Char('x')]);
    assert_tokens(&(), &[Token::Unit]);
    assert_tokens(&"text".to_owned(), &[Token::Str("text")]);
    assert_de_tokens(&"text".to_owned(), &[Token::String("text")]);
}

#[test]
fn integers_convert_when_the_value_fits() {
    assert_de_tokens(&7u8, &[Token::U64(7)]);
    assert_de_tokens(&7i64, &[Token::U8(7)]);
    assert_de_tokens(&2.0f64, &[Token::I32(2)]);
    assert_de_tokens(&'c', &[Token::Str("c")]);
    assert_de_error::<u8>(
        &[Token::U16(300)],
        Error::invalid_value(Unexpected::Unsigned(300), &"u8"),
    );
    assert_de_error::<u32>(
        &[Token::I8(-1)],
        Error::invalid_value(Unexpected::Signed(-1), &"u32"),
    );
    assert_de_error::<bool>(
        &[Token::Str("no")],
        Error::invalid_type(Unexpected::Str("no"), &"a boolean"),
    );
}

#[test]
fn borrowed_text_and_bytes_need_borrowed_input() {
    let tokens = [Token::Str("lent")];
    let value: &str = from_tokens(&tokens).expect("borrowed");
    assert_eq!(value, "lent");
    assert_de_error::<&str>(
        &[Token::String("own")],
        Error::invalid_type(Unexpected::Str("own"), &"a borrowed string"),
    );
    assert_tokens(&Bytes(b"raw"), &[Token::Bytes(b"raw")]);
    assert_de_error::<Bytes>(
        &[Token::ByteBuf(b"raw")],
        Error::invalid_type(Unexpected::Bytes(b"raw"), &"a borrowed byte array"),
    );
    assert_tokens(&ByteBuf(b"raw".to_vec()), &[Token::Bytes(b"raw")]);
    assert_de_tokens(&ByteBuf(b"raw".to_vec()), &[Token::ByteBuf(b"raw")]);
    assert_tokens(&Cow::Borrowed("cow"), &[Token::Str("cow")]);
}

#[test]
fn containers_round_trip() {
    assert_tokens(&Some(1u8), &[Token::Some, Token::U8(1)]);
    assert_tokens(&None::<u8>, &[Token::None]);
    assert_de_tokens(&None::<u8>, &[Token::Unit]);
    assert_tokens(&Box::new(3u8), &[Token::U8(3)]);
    assert_tokens(
        &vec![1u8, 2],
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
    );
    assert_tokens(
        &[1u8, 2],
        &[
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
    );
    assert_tokens(
        &(1u8, "a".to_owned(), true),
        &[
            Token::Tuple { len: 3 },
            Token::U8(1),
            Token::Str("a"),
            Token::Bool(true),
            Token::TupleEnd,
        ],
    );
    assert_tokens(
        &PhantomData::<String>,
        &[Token::UnitStruct {
            name: "PhantomData",
        }],
    );
    assert_tokens(
        &BTreeMap::from([(1u8, 'a'), (2, 'b')]),
        &[
            Token::Map { len: Some(2) },
            Token::U8(1),
            Token::Char('a'),
            Token::U8(2),
            Token::Char('b'),
            Token::MapEnd,
        ],
    );
    assert_tokens(
        &HashMap::<String, u8>::from([("k".to_owned(), 1)]),
        &[
            Token::Map { len: Some(1) },
            Token::Str("k"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(&&&5u8, &[Token::U8(5)]);
}

#[test]
fn lengths_are_checked() {
    assert_de_error::<[u8; 2]>(
        &[Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd],
        Error::invalid_length(1, &"an array of length 2"),
    );
    assert_de_error::<[u8; 1]>(
        &[
            Token::Seq { len: None },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
        Error::invalid_length(2, &"an array of length 1"),
    );
    assert_de_error::<(u8, u8)>(
        &[Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd],
        Error::invalid_length(1, &"a tuple of size 2"),
    );
}

#[test]
fn replay_reports_token_mismatches() {
    assert_de_error::<u8>(&[], Error::Tokens("the tokens ended early".to_owned()));
    assert_de_error::<u8>(
        &[Token::U8(1), Token::U8(2)],
        Error::Tokens("1 tokens left over: [U8(2)]".to_owned()),
    );
    assert_de_error::<(u8,)>(
        &[
            Token::Tuple { len: 1 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
        Error::Tokens("expected TupleEnd but found U8(2)".to_owned()),
    );
    assert_de_error::<u8>(
        &[Token::SeqEnd],
        Error::Tokens("expected a value but found SeqEnd".to_owned()),
    );
}

#[test]
fn variant_tokens_read_through_any_look_self_describing() {
    use tamro::__private229::de::{Content, ContentVisitor};
    use tamro::de::DeserializeSeed;
    let tokens = [
        Token::Seq { len: None },
        Token::UnitVariant {
            name: "E",
            index: 0,
            variant: "A",
        },
        Token::NewtypeVariant {
            name: "E",
            index: 1,
            variant: "B",
        },
        Token::U8(1),
        Token::TupleVariant {
            name: "E",
            index: 2,
            variant: "C",
            len: 1,
        },
        Token::U8(2),
        Token::TupleVariantEnd,
        Token::StructVariant {
            name: "E",
            index: 3,
            variant: "D",
            len: 1,
        },
        Token::Str("x"),
        Token::U8(3),
        Token::StructVariantEnd,
        Token::SeqEnd,
    ];
    let mut deserializer = tamro_test::Deserializer::new(&tokens);
    let content = ContentVisitor::new()
        .deserialize(&mut deserializer)
        .expect("buffered");
    assert!(deserializer.remaining().is_empty());
    let name = |s: &str| Content::String(s.to_owned());
    assert_eq!(
        content,
        Content::Seq(vec![
            name("A"),
            Content::Map(vec![(name("B"), Content::U8(1))]),
            Content::Map(vec![(name("C"), Content::Seq(vec![Content::U8(2)]))]),
            Content::Map(vec![(
                name("D"),
                Content::Map(vec![(Content::Str("x"), Content::U8(3))])
            )]),
        ])
    );
}
