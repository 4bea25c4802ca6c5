//! Every runtime path that generated `Deserialize` code names, called with the argument lists
//! the generator writes, in hand-written expansions of the generator's shapes (`P` is the
//! private module, as the generated `_tamro::__private229`). Compiling this file is the check of
//! the paths and signatures; running it checks the helpers' behaviour.
// The expansions are written exactly as the generator writes them; clippy does not lint
// generated code, so the lints that its fixed shapes trip are allowed here.
#![allow(
    clippy::identity_op,
    clippy::redundant_closure_call,
    clippy::redundant_static_lifetimes,
    clippy::repr_packed_without_abi,
    clippy::single_match
)]

use std::collections::BTreeMap;
use tamro::de::Error as _;
use tamro_test::{assert_de_error, assert_de_tokens, Error, Token};

// --- unit, tuple and newtype structs ---

#[derive(Debug, PartialEq)]
pub struct Unit;

#[derive(Debug, PartialEq, Default)]
pub struct Pair(u8, u8);

#[derive(Debug, PartialEq)]
pub struct Newtype(u8);

const _: () = {
    #[allow(unused_extern_crates, clippy::useless_attribute)]
    extern crate tamro as _tamro;
    _tamro::__require_tamro_not_tamro_core!();
    use _tamro::__private229 as P;

    #[automatically_derived]
    impl<'de> _tamro::Deserialize<'de> for Unit {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            #[doc(hidden)]
            struct __Visitor<'de> {
                marker: P::PhantomData<Unit>,
                lifetime: P::PhantomData<&'de ()>,
            }
            #[automatically_derived]
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Unit;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "unit struct Unit")
                }
                #[inline]
                fn visit_unit<__E>(self) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    P::Ok(Unit)
                }
            }
            _tamro::Deserializer::deserialize_unit_struct(
                __deserializer,
                "Unit",
                __Visitor {
                    marker: P::PhantomData::<Unit>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Pair {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            struct __Visitor<'de> {
                marker: P::PhantomData<Pair>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Pair;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "tuple struct Pair")
                }
                #[inline]
                fn visit_seq<__A>(self, mut __seq: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::SeqAccess<'de>,
                {
                    let __default: Self::Value = P::Default::default();
                    let __field0 = match _tamro::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                        P::Some(__value) => __value,
                        P::None => {
                            return P::Err(_tamro::de::Error::invalid_length(
                                0usize,
                                &"tuple struct Pair with 2 elements",
                            ))
                        }
                    };
                    let __field1 = match _tamro::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                        P::Some(__value) => __value,
                        P::None => __default.1,
                    };
                    P::Ok(Pair(__field0, __field1))
                }
            }
            _tamro::Deserializer::deserialize_tuple_struct(
                __deserializer,
                "Pair",
                2usize,
                __Visitor {
                    marker: P::PhantomData::<Pair>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Newtype {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            struct __Visitor<'de> {
                marker: P::PhantomData<Newtype>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Newtype;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "tuple struct Newtype")
                }
                #[inline]
                fn visit_newtype_struct<__E>(self, __e: __E) -> P::Result<Self::Value, __E::Error>
                where
                    __E: _tamro::Deserializer<'de>,
                {
                    let __field0: u8 = <u8 as _tamro::Deserialize>::deserialize(__e)?;
                    P::Ok(Newtype(__field0))
                }
                #[inline]
                fn visit_seq<__A>(self, mut __seq: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::SeqAccess<'de>,
                {
                    let __field0 = match _tamro::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                        P::Some(__value) => __value,
                        P::None => {
                            return P::Err(_tamro::de::Error::invalid_length(
                                0usize,
                                &"tuple struct Newtype with 1 element",
                            ))
                        }
                    };
                    P::Ok(Newtype(__field0))
                }
            }
            _tamro::Deserializer::deserialize_newtype_struct(
                __deserializer,
                "Newtype",
                __Visitor {
                    marker: P::PhantomData::<Newtype>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }
};

#[test]
fn unit_tuple_and_newtype_structs_read_their_tokens() {
    assert_de_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_de_tokens(
        &Pair(1, 2),
        &[
            Token::TupleStruct {
                name: "Pair",
                len: 2,
            },
            Token::U8(1),
            Token::U8(2),
            Token::TupleStructEnd,
        ],
    );
    assert_de_tokens(
        &Pair(1, 0),
        &[Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
    );
    assert_de_error::<Pair>(
        &[Token::Seq { len: Some(0) }, Token::SeqEnd],
        Error::invalid_length(0, &"tuple struct Pair with 2 elements"),
    );
    assert_de_tokens(
        &Newtype(3),
        &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(3)],
    );
    assert_de_tokens(
        &Newtype(3),
        &[Token::Seq { len: Some(1) }, Token::U8(3), Token::SeqEnd],
    );
    assert_de_error::<Unit>(
        &[Token::UnitStruct { name: "Other" }],
        Error::Tokens(
            "asked for `Unit` but the tokens hold UnitStruct { name: \"Other\" }".to_owned(),
        ),
    );
}

// --- a struct with an identifier, a deserialize_with field, an optional field ---

#[derive(Debug, PartialEq)]
pub struct Record {
    a: u8,
    b: Option<u8>,
    c: u16,
}

fn halve<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<u16, D::Error> {
    <u16 as tamro::Deserialize>::deserialize(deserializer).map(|v| v / 2)
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de> _tamro::Deserialize<'de> for Record {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            #[allow(non_camel_case_types)]
            #[doc(hidden)]
            enum __Field {
                __field0,
                __field1,
                __field2,
                __ignore,
            }
            #[doc(hidden)]
            struct __FieldVisitor;
            #[automatically_derived]
            impl<'de> _tamro::de::Visitor<'de> for __FieldVisitor {
                type Value = __Field;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "field identifier")
                }
                fn visit_u64<__E>(self, __value: u64) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        0u64 => P::Ok(__Field::__field0),
                        1u64 => P::Ok(__Field::__field1),
                        2u64 => P::Ok(__Field::__field2),
                        _ => P::Ok(__Field::__ignore),
                    }
                }
                fn visit_str<__E>(self, __value: &str) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        "a" => P::Ok(__Field::__field0),
                        "b" => P::Ok(__Field::__field1),
                        "c" => P::Ok(__Field::__field2),
                        _ => P::Ok(__Field::__ignore),
                    }
                }
                fn visit_bytes<__E>(self, __value: &[u8]) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        b"a" => P::Ok(__Field::__field0),
                        b"b" => P::Ok(__Field::__field1),
                        b"c" => P::Ok(__Field::__field2),
                        _ => P::Ok(__Field::__ignore),
                    }
                }
            }
            #[automatically_derived]
            impl<'de> _tamro::Deserialize<'de> for __Field {
                #[inline]
                fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
                where
                    __D: _tamro::Deserializer<'de>,
                {
                    _tamro::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
                }
            }
            struct __Visitor<'de> {
                marker: P::PhantomData<Record>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Record;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct Record")
                }
                #[inline]
                fn visit_map<__A>(self, mut __map: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::MapAccess<'de>,
                {
                    let mut __field0: P::Option<u8> = P::None;
                    let mut __field1: P::Option<Option<u8>> = P::None;
                    let mut __field2: P::Option<u16> = P::None;
                    while let P::Some(__key) =
                        _tamro::de::MapAccess::next_key::<__Field>(&mut __map)?
                    {
                        match __key {
                            __Field::__field0 => {
                                if P::Option::is_some(&__field0) {
                                    return P::Err(
                                        <__A::Error as _tamro::de::Error>::duplicate_field("a"),
                                    );
                                }
                                __field0 =
                                    P::Some(_tamro::de::MapAccess::next_value::<u8>(&mut __map)?);
                            }
                            __Field::__field1 => {
                                if P::Option::is_some(&__field1) {
                                    return P::Err(
                                        <__A::Error as _tamro::de::Error>::duplicate_field("b"),
                                    );
                                }
                                __field1 = P::Some(
                                    _tamro::de::MapAccess::next_value::<Option<u8>>(&mut __map)?,
                                );
                            }
                            __Field::__field2 => {
                                if P::Option::is_some(&__field2) {
                                    return P::Err(
                                        <__A::Error as _tamro::de::Error>::duplicate_field("c"),
                                    );
                                }
                                __field2 = P::Some({
                                    #[doc(hidden)]
                                    struct __DeserializeWith<'de> {
                                        value: u16,
                                        phantom: P::PhantomData<Record>,
                                        lifetime: P::PhantomData<&'de ()>,
                                    }
                                    #[automatically_derived]
                                    impl<'de> _tamro::Deserialize<'de> for __DeserializeWith<'de> {
                                        fn deserialize<__D>(
                                            __deserializer: __D,
                                        ) -> P::Result<Self, __D::Error>
                                        where
                                            __D: _tamro::Deserializer<'de>,
                                        {
                                            P::Ok(__DeserializeWith {
                                                value: halve(__deserializer)?,
                                                phantom: P::PhantomData,
                                                lifetime: P::PhantomData,
                                            })
                                        }
                                    }
                                    match _tamro::de::MapAccess::next_value::<__DeserializeWith<'de>>(
                                        &mut __map,
                                    ) {
                                        P::Ok(__wrapper) => __wrapper.value,
                                        P::Err(__err) => {
                                            return P::Err(__err);
                                        }
                                    }
                                });
                            }
                            _ => {
                                let _ = _tamro::de::MapAccess::next_value::<_tamro::de::IgnoredAny>(
                                    &mut __map,
                                )?;
                            }
                        }
                    }
                    let __field0 = match __field0 {
                        P::Some(__field0) => __field0,
                        P::None => P::de::missing_field("a")?,
                    };
                    let __field1 = match __field1 {
                        P::Some(__field1) => __field1,
                        P::None => P::de::missing_field("b")?,
                    };
                    let __field2 = match __field2 {
                        P::Some(__field2) => __field2,
                        P::None => {
                            return P::Err(<__A::Error as _tamro::de::Error>::missing_field("c"))
                        }
                    };
                    P::Ok(Record {
                        a: __field0,
                        b: __field1,
                        c: __field2,
                    })
                }
            }
            #[doc(hidden)]
            const FIELDS: &'static [&'static str] = &["a", "b", "c"];
            _tamro::Deserializer::deserialize_struct(
                __deserializer,
                "Record",
                FIELDS,
                __Visitor {
                    marker: P::PhantomData::<Record>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }
};

#[test]
fn missing_field_is_none_for_an_option_and_an_error_otherwise() {
    let tokens = [
        Token::Struct {
            name: "Record",
            len: 1,
        },
        Token::Str("a"),
        Token::U8(1),
        Token::Str("c"),
        Token::U16(8),
        Token::StructEnd,
    ];
    assert_de_tokens(
        &Record {
            a: 1,
            b: None,
            c: 4,
        },
        &tokens,
    );
    assert_de_error::<Record>(
        &[
            Token::Struct {
                name: "Record",
                len: 1,
            },
            Token::Str("b"),
            Token::None,
            Token::StructEnd,
        ],
        Error::MissingField("a"),
    );
    assert_de_error::<Record>(
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
        Error::DuplicateField("a"),
    );
    // Unknown keys are skipped whole, nested values included.
    assert_de_tokens(
        &Record {
            a: 1,
            b: Some(2),
            c: 1,
        },
        &[
            Token::Map { len: None },
            Token::Str("zz"),
            Token::Seq { len: None },
            Token::Map { len: None },
            Token::Str("k"),
            Token::Bool(true),
            Token::MapEnd,
            Token::SeqEnd,
            Token::Str("b"),
            Token::Some,
            Token::U8(2),
            Token::U64(2),
            Token::U16(3),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
}

// --- flattened fields: take what is used, check what is left ---

#[derive(Debug, PartialEq)]
pub struct Outer {
    id: u8,
    inner: Point,
    rest: BTreeMap<String, u8>,
}

#[derive(Debug, PartialEq)]
pub struct Strict {
    id: u8,
    inner: Point,
}

#[derive(Debug, PartialEq)]
pub struct Point {
    x: u8,
    y: u8,
}

/// The key identifier of a struct with a flattened field: unknown keys are captured as content.
macro_rules! capturing_field_identifier {
    ($P:ident, $_tamro:ident) => {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field<'de> {
            __field0,
            __other($P::de::Content<'de>),
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        #[automatically_derived]
        impl<'de> $_tamro::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field<'de>;
            fn expecting(&self, __formatter: &mut $P::Formatter) -> $P::fmt::Result {
                $P::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_bool<__E>(self, __value: bool) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::Bool(__value)))
            }
            fn visit_i8<__E>(self, __value: i8) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::I8(__value)))
            }
            fn visit_i16<__E>(self, __value: i16) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::I16(__value)))
            }
            fn visit_i32<__E>(self, __value: i32) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::I32(__value)))
            }
            fn visit_i64<__E>(self, __value: i64) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::I64(__value)))
            }
            fn visit_u8<__E>(self, __value: u8) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::U8(__value)))
            }
            fn visit_u16<__E>(self, __value: u16) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::U16(__value)))
            }
            fn visit_u32<__E>(self, __value: u32) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::U32(__value)))
            }
            fn visit_u64<__E>(self, __value: u64) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::U64(__value)))
            }
            fn visit_f32<__E>(self, __value: f32) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::F32(__value)))
            }
            fn visit_f64<__E>(self, __value: f64) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::F64(__value)))
            }
            fn visit_char<__E>(self, __value: char) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::Char(__value)))
            }
            fn visit_unit<__E>(self) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                $P::Ok(__Field::__other($P::de::Content::Unit))
            }
            fn visit_str<__E>(self, __value: &str) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    "id" => $P::Ok(__Field::__field0),
                    _ => {
                        let __value = $P::de::Content::String($P::ToString::to_string(__value));
                        $P::Ok(__Field::__other(__value))
                    }
                }
            }
            fn visit_bytes<__E>(self, __value: &[u8]) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    b"id" => $P::Ok(__Field::__field0),
                    _ => {
                        let __value = $P::de::Content::ByteBuf(__value.to_vec());
                        $P::Ok(__Field::__other(__value))
                    }
                }
            }
            fn visit_borrowed_str<__E>(self, __value: &'de str) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    "id" => $P::Ok(__Field::__field0),
                    _ => {
                        let __value = $P::de::Content::Str(__value);
                        $P::Ok(__Field::__other(__value))
                    }
                }
            }
            fn visit_borrowed_bytes<__E>(self, __value: &'de [u8]) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    b"id" => $P::Ok(__Field::__field0),
                    _ => {
                        let __value = $P::de::Content::Bytes(__value);
                        $P::Ok(__Field::__other(__value))
                    }
                }
            }
        }
        #[automatically_derived]
        impl<'de> $_tamro::Deserialize<'de> for __Field<'de> {
            #[inline]
            fn deserialize<__D>(__deserializer: __D) -> $P::Result<Self, __D::Error>
            where
                __D: $_tamro::Deserializer<'de>,
            {
                $_tamro::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
    };
}

/// `visit_map` of a struct `{ id: u8, #[flatten] inner: Point, FLATTENED_REST }`, optionally
/// with the left-over check of `deny_unknown_fields`.
macro_rules! flatten_visit_map {
    ($P:ident, $_tamro:ident, $map:ident, $($rest:ident: $rest_ty:ty)?; $($deny:ident)?) => {{
        let mut __field0: $P::Option<u8> = $P::None;
        let mut __collect = $P::Vec::<$P::Option<($P::de::Content, $P::de::Content)>>::new();
        while let $P::Some(__key) = $_tamro::de::MapAccess::next_key::<__Field>(&mut $map)? {
            match __key {
                __Field::__field0 => {
                    if $P::Option::is_some(&__field0) {
                        return $P::Err(<__A::Error as $_tamro::de::Error>::duplicate_field("id"));
                    }
                    __field0 = $P::Some($_tamro::de::MapAccess::next_value::<u8>(&mut $map)?);
                }
                __Field::__other(__name) => {
                    __collect.push($P::Some((
                        __name,
                        $_tamro::de::MapAccess::next_value_seed(&mut $map, $P::de::ContentVisitor::new())?,
                    )));
                }
            }
        }
        let __field0 = match __field0 {
            $P::Some(__field0) => __field0,
            $P::None => $P::de::missing_field("id")?,
        };
        let __field1: Point = $_tamro::de::Deserialize::deserialize($P::de::FlatMapDeserializer(&mut __collect, $P::PhantomData))?;
        $(let __field2: $rest_ty = $_tamro::de::Deserialize::deserialize($P::de::FlatMapDeserializer(&mut __collect, $P::PhantomData))?;)?
        $(
            let _ = stringify!($deny);
            if let $P::Some($P::Some((__key, _))) = __collect.into_iter().filter($P::Option::is_some).next() {
                if let $P::Some(__key) = $P::de::content_as_str(&__key) {
                    return $P::Err($_tamro::de::Error::custom(format_args!("unknown field `{}`", &__key)));
                } else {
                    return $P::Err($_tamro::de::Error::custom(format_args!("unexpected map key")));
                }
            }
        )?
        (__field0, __field1 $(, { let $rest: $rest_ty = __field2; $rest })?)
    }};
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de> _tamro::Deserialize<'de> for Point {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            struct __Visitor;
            impl<'de> _tamro::de::Visitor<'de> for __Visitor {
                type Value = Point;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct Point")
                }
                fn visit_map<__A>(self, mut __map: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::MapAccess<'de>,
                {
                    let (mut x, mut y) = (None, None);
                    while let Some(key) = _tamro::de::MapAccess::next_key::<String>(&mut __map)? {
                        match key.as_str() {
                            "x" => x = Some(_tamro::de::MapAccess::next_value::<u8>(&mut __map)?),
                            "y" => y = Some(_tamro::de::MapAccess::next_value::<u8>(&mut __map)?),
                            _ => return P::Err(_tamro::de::Error::unknown_field(&key, FIELDS)),
                        }
                    }
                    Ok(Point {
                        x: x.ok_or_else(|| _tamro::de::Error::missing_field("x"))?,
                        y: y.ok_or_else(|| _tamro::de::Error::missing_field("y"))?,
                    })
                }
            }
            const FIELDS: &'static [&'static str] = &["x", "y"];
            _tamro::Deserializer::deserialize_struct(__deserializer, "Point", FIELDS, __Visitor)
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Outer {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            capturing_field_identifier!(P, _tamro);
            struct __Visitor<'de> {
                marker: P::PhantomData<Outer>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Outer;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct Outer")
                }
                #[inline]
                fn visit_map<__A>(self, mut __map: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::MapAccess<'de>,
                {
                    let (id, inner, rest) =
                        flatten_visit_map!(P, _tamro, __map, rest: BTreeMap<String, u8>;);
                    P::Ok(Outer { id, inner, rest })
                }
            }
            _tamro::Deserializer::deserialize_map(
                __deserializer,
                __Visitor {
                    marker: P::PhantomData::<Outer>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Strict {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            capturing_field_identifier!(P, _tamro);
            struct __Visitor<'de> {
                marker: P::PhantomData<Strict>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Strict;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct Strict")
                }
                #[inline]
                fn visit_map<__A>(self, mut __map: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::MapAccess<'de>,
                {
                    let (id, inner) = flatten_visit_map!(P, _tamro, __map, ; deny);
                    P::Ok(Strict { id, inner })
                }
            }
            _tamro::Deserializer::deserialize_map(
                __deserializer,
                __Visitor {
                    marker: P::PhantomData::<Strict>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }
};

#[test]
fn flattened_fields_take_their_entries_and_leave_the_rest() {
    let tokens = [
        Token::Map { len: None },
        Token::Str("x"),
        Token::U8(1),
        Token::Str("extra"),
        Token::U8(9),
        Token::Str("id"),
        Token::U8(7),
        Token::Str("y"),
        Token::U8(2),
        Token::MapEnd,
    ];
    assert_de_tokens(
        &Outer {
            id: 7,
            inner: Point { x: 1, y: 2 },
            rest: BTreeMap::from([("extra".to_owned(), 9)]),
        },
        &tokens,
    );
    assert_de_error::<Strict>(&tokens, Error::Custom("unknown field `extra`".to_owned()));
    assert_de_tokens(
        &Strict {
            id: 7,
            inner: Point { x: 1, y: 2 },
        },
        &[
            Token::Map { len: None },
            Token::Str("y"),
            Token::U8(2),
            Token::Str("id"),
            Token::U8(7),
            Token::Str("x"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_de_error::<Strict>(
        &[
            Token::Map { len: None },
            Token::Str("id"),
            Token::U8(7),
            Token::U8(3),
            Token::U8(0),
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::MapEnd,
        ],
        Error::Custom("unexpected map key".to_owned()),
    );
    assert_de_error::<Outer>(
        &[
            Token::Map { len: None },
            Token::Str("id"),
            Token::U8(7),
            Token::Str("x"),
            Token::U8(1),
            Token::MapEnd,
        ],
        Error::MissingField("y"),
    );
}
