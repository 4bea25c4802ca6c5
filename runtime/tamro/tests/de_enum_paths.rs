//! The runtime paths of generated `Deserialize` code for enums, identifiers, conversions and
//! borrowed fields, in hand-written expansions of the generator's shapes (`P` is the private
//! module, as the generated `_tamro::__private229`).
// The expansions are written exactly as the generator writes them; clippy does not lint
// generated code, so the lints that its fixed shapes trip are allowed here.
#![allow(
    clippy::identity_op,
    clippy::redundant_closure_call,
    clippy::redundant_static_lifetimes,
    clippy::repr_packed_without_abi,
    clippy::single_match
)]

use std::borrow::Cow;
use tamro::de::{Error as _, Unexpected};
use tamro_test::{assert_de_error, assert_de_tokens, from_tokens, Error, Token};

/// `__Field` and `__FieldVisitor` of variant names without fallthrough, as the identifier
/// generator writes them.
macro_rules! variant_identifier {
    ($P:ident, $_tamro:ident, $($name:literal => $member:ident = $index:literal,)*) => {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field {
            $($member,)*
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        #[automatically_derived]
        impl<'de> $_tamro::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field;
            fn expecting(&self, __formatter: &mut $P::Formatter) -> $P::fmt::Result {
                $P::Formatter::write_str(__formatter, "variant identifier")
            }
            fn visit_u64<__E>(self, __value: u64) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    $($index => $P::Ok(__Field::$member),)*
                    _ => $P::Err($_tamro::de::Error::invalid_value(
                        $_tamro::de::Unexpected::Unsigned(__value),
                        &"variant index 0 <= i < N",
                    )),
                }
            }
            fn visit_str<__E>(self, __value: &str) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    $($name => $P::Ok(__Field::$member),)*
                    _ => $P::Err($_tamro::de::Error::unknown_variant(__value, VARIANTS)),
                }
            }
            fn visit_bytes<__E>(self, __value: &[u8]) -> $P::Result<Self::Value, __E>
            where
                __E: $_tamro::de::Error,
            {
                match __value {
                    _ => {
                        let __value = &$P::from_utf8_lossy(__value);
                        $P::Err($_tamro::de::Error::unknown_variant(__value, VARIANTS))
                    }
                }
            }
        }
        #[automatically_derived]
        impl<'de> $_tamro::Deserialize<'de> for __Field {
            #[inline]
            fn deserialize<__D>(__deserializer: __D) -> $P::Result<Self, __D::Error>
            where
                __D: $_tamro::Deserializer<'de>,
            {
                $_tamro::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
        #[doc(hidden)]
        const VARIANTS: &'static [&'static str] = &[$($name),*];
    };
}

/// Visitor of a one-field struct variant `{ x: u8 }` read as a map.
macro_rules! x_struct_visitor {
    ($P:ident, $_tamro:ident, $Type:ty, $Enum:ident :: $Variant:ident $(, $lt:lifetime)?) => {
        struct __XVisitor<'de $(: $lt, $lt)?> {
            marker: $P::PhantomData<$Type>,
            lifetime: $P::PhantomData<&'de ()>,
        }
        impl<'de $(: $lt, $lt)?> $_tamro::de::Visitor<'de> for __XVisitor<'de $(, $lt)?> {
            type Value = $Type;
            fn expecting(&self, __formatter: &mut $P::Formatter) -> $P::fmt::Result {
                $P::Formatter::write_str(__formatter, concat!("struct variant ", stringify!($Enum), "::", stringify!($Variant)))
            }
            fn visit_map<__A>(self, mut __map: __A) -> $P::Result<Self::Value, __A::Error>
            where
                __A: $_tamro::de::MapAccess<'de>,
            {
                let mut __field0: $P::Option<u8> = $P::None;
                while let $P::Some(__key) = $_tamro::de::MapAccess::next_key::<&str>(&mut __map)? {
                    match __key {
                        "x" => __field0 = $P::Some($_tamro::de::MapAccess::next_value::<u8>(&mut __map)?),
                        _ => {
                            let _ = $_tamro::de::MapAccess::next_value::<$_tamro::de::IgnoredAny>(&mut __map)?;
                        }
                    }
                }
                let __field0 = match __field0 {
                    $P::Some(__field0) => __field0,
                    $P::None => $P::de::missing_field("x")?,
                };
                $P::Ok($Enum::$Variant { x: __field0 })
            }
        }
    };
}

// --- externally tagged ---

#[derive(Debug, PartialEq)]
pub enum Ext {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
    F(u16),
}

#[derive(Debug, PartialEq)]
pub enum Never {}

fn doubled<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<u16, D::Error> {
    <u16 as tamro::Deserialize>::deserialize(deserializer).map(|v| v * 2)
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de> _tamro::Deserialize<'de> for Ext {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            variant_identifier!(P, _tamro, "A" => __field0 = 0u64, "B" => __field1 = 1u64, "C" => __field2 = 2u64, "D" => __field3 = 3u64, "F" => __field4 = 4u64,);
            struct __Visitor<'de> {
                marker: P::PhantomData<Ext>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = Ext;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "enum Ext")
                }
                fn visit_enum<__A>(self, __data: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::EnumAccess<'de>,
                {
                    match _tamro::de::EnumAccess::variant(__data) {
                        P::Ok((__Field::__field0, __variant)) => {
                            _tamro::de::VariantAccess::unit_variant(__variant)?;
                            P::Ok(Ext::A)
                        }
                        P::Ok((__Field::__field1, __variant)) => P::Result::map(
                            _tamro::de::VariantAccess::newtype_variant::<u8>(__variant),
                            Ext::B,
                        ),
                        P::Ok((__Field::__field2, __variant)) => {
                            struct __Visitor<'de> {
                                marker: P::PhantomData<Ext>,
                                lifetime: P::PhantomData<&'de ()>,
                            }
                            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                                type Value = Ext;
                                fn expecting(
                                    &self,
                                    __formatter: &mut P::Formatter,
                                ) -> P::fmt::Result {
                                    P::Formatter::write_str(__formatter, "tuple variant Ext::C")
                                }
                                #[inline]
                                fn visit_seq<__A>(
                                    self,
                                    mut __seq: __A,
                                ) -> P::Result<Self::Value, __A::Error>
                                where
                                    __A: _tamro::de::SeqAccess<'de>,
                                {
                                    let __field0 = match _tamro::de::SeqAccess::next_element::<u8>(
                                        &mut __seq,
                                    )? {
                                        P::Some(__value) => __value,
                                        P::None => {
                                            return P::Err(_tamro::de::Error::invalid_length(
                                                0usize,
                                                &"tuple variant Ext::C with 2 elements",
                                            ))
                                        }
                                    };
                                    let __field1 = match _tamro::de::SeqAccess::next_element::<u8>(
                                        &mut __seq,
                                    )? {
                                        P::Some(__value) => __value,
                                        P::None => {
                                            return P::Err(_tamro::de::Error::invalid_length(
                                                1usize,
                                                &"tuple variant Ext::C with 2 elements",
                                            ))
                                        }
                                    };
                                    P::Ok(Ext::C(__field0, __field1))
                                }
                            }
                            _tamro::de::VariantAccess::tuple_variant(
                                __variant,
                                2usize,
                                __Visitor {
                                    marker: P::PhantomData::<Ext>,
                                    lifetime: P::PhantomData,
                                },
                            )
                        }
                        P::Ok((__Field::__field3, __variant)) => {
                            x_struct_visitor!(P, _tamro, Ext, Ext::D);
                            #[doc(hidden)]
                            const FIELDS: &'static [&'static str] = &["x"];
                            _tamro::de::VariantAccess::struct_variant(
                                __variant,
                                FIELDS,
                                __XVisitor {
                                    marker: P::PhantomData::<Ext>,
                                    lifetime: P::PhantomData,
                                },
                            )
                        }
                        P::Ok((__Field::__field4, __variant)) => {
                            #[doc(hidden)]
                            struct __DeserializeWith<'de> {
                                value: u16,
                                phantom: P::PhantomData<Ext>,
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
                                        value: doubled(__deserializer)?,
                                        phantom: P::PhantomData,
                                        lifetime: P::PhantomData,
                                    })
                                }
                            }
                            P::Result::map(
                                _tamro::de::VariantAccess::newtype_variant::<__DeserializeWith<'de>>(
                                    __variant,
                                ),
                                |__wrap| Ext::F(__wrap.value),
                            )
                        }
                        P::Err(__err) => P::Err(__err),
                    }
                }
            }
            _tamro::Deserializer::deserialize_enum(
                __deserializer,
                "Ext",
                VARIANTS,
                __Visitor {
                    marker: P::PhantomData::<Ext>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Never {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            #[allow(non_camel_case_types)]
            enum __Field {}
            impl<'de> _tamro::Deserialize<'de> for __Field {
                fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
                where
                    __D: _tamro::Deserializer<'de>,
                {
                    let _ = __deserializer;
                    P::Err(_tamro::de::Error::unknown_variant("?", VARIANTS))
                }
            }
            struct __Visitor;
            impl<'de> _tamro::de::Visitor<'de> for __Visitor {
                type Value = Never;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "enum Never")
                }
                fn visit_enum<__A>(self, __data: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::EnumAccess<'de>,
                {
                    P::Result::map(
                        _tamro::de::EnumAccess::variant::<__Field>(__data),
                        |(__impossible, _)| match __impossible {},
                    )
                }
            }
            const VARIANTS: &'static [&'static str] = &[];
            _tamro::Deserializer::deserialize_enum(__deserializer, "Never", VARIANTS, __Visitor)
        }
    }
};

#[test]
fn externally_tagged_variants_read_their_tokens() {
    assert_de_tokens(
        &Ext::A,
        &[Token::UnitVariant {
            name: "Ext",
            index: 0,
            variant: "A",
        }],
    );
    assert_de_tokens(&Ext::A, &[Token::Str("A")]);
    assert_de_tokens(
        &Ext::B(3),
        &[
            Token::NewtypeVariant {
                name: "Ext",
                index: 1,
                variant: "B",
            },
            Token::U8(3),
        ],
    );
    assert_de_tokens(
        &Ext::C(1, 2),
        &[
            Token::TupleVariant {
                name: "Ext",
                index: 2,
                variant: "C",
                len: 2,
            },
            Token::U8(1),
            Token::U8(2),
            Token::TupleVariantEnd,
        ],
    );
    assert_de_tokens(
        &Ext::D { x: 4 },
        &[
            Token::StructVariant {
                name: "Ext",
                index: 3,
                variant: "D",
                len: 1,
            },
            Token::Str("x"),
            Token::U8(4),
            Token::StructVariantEnd,
        ],
    );
    assert_de_tokens(
        &Ext::F(10),
        &[
            Token::NewtypeVariant {
                name: "Ext",
                index: 4,
                variant: "F",
            },
            Token::U16(5),
        ],
    );
    // By index, through the `Enum` token.
    assert_de_tokens(
        &Ext::B(3),
        &[Token::Enum { name: "Ext" }, Token::U32(1), Token::U8(3)],
    );
    assert_de_error::<Ext>(
        &[Token::Enum { name: "Ext" }, Token::U32(9), Token::Unit],
        Error::invalid_value(Unexpected::Unsigned(9), &"variant index 0 <= i < N"),
    );
    assert_de_error::<Ext>(
        &[Token::UnitVariant {
            name: "Ext",
            index: 0,
            variant: "Z",
        }],
        Error::UnknownVariant {
            variant: "Z".to_owned(),
            expected: &["A", "B", "C", "D", "F"],
        },
    );
    assert_de_error::<Ext>(
        &[Token::UnitVariant {
            name: "Ext",
            index: 1,
            variant: "B",
        }],
        Error::invalid_type(Unexpected::UnitVariant, &"newtype variant"),
    );
    assert_de_error::<Never>(
        &[Token::UnitVariant {
            name: "Never",
            index: 0,
            variant: "A",
        }],
        Error::UnknownVariant {
            variant: "?".to_owned(),
            expected: &[],
        },
    );
}

// --- internally tagged: the tag may be anywhere in the map ---

#[derive(Debug, PartialEq)]
pub enum Int {
    A,
    B(Inner),
    C { x: u8 },
}

#[derive(Debug, PartialEq)]
pub struct Inner {
    x: u8,
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de> _tamro::Deserialize<'de> for Inner {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            #[derive(Debug, PartialEq)]
            enum Hidden {
                Inner { x: u8 },
            }
            x_struct_visitor!(P, _tamro, Hidden, Hidden::Inner);
            const FIELDS: &'static [&'static str] = &["x"];
            let Hidden::Inner { x } = _tamro::Deserializer::deserialize_struct(
                __deserializer,
                "Inner",
                FIELDS,
                __XVisitor {
                    marker: P::PhantomData,
                    lifetime: P::PhantomData,
                },
            )?;
            P::Ok(Inner { x })
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Int {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            variant_identifier!(P, _tamro, "A" => __field0 = 0u64, "B" => __field1 = 1u64, "C" => __field2 = 2u64,);
            let (__tag, __content) = _tamro::Deserializer::deserialize_any(
                __deserializer,
                P::de::TaggedContentVisitor::<__Field>::new("t", "internally tagged enum Int"),
            )?;
            let __deserializer = P::de::ContentDeserializer::<__D::Error>::new(__content);
            match __tag {
                __Field::__field0 => {
                    _tamro::Deserializer::deserialize_any(
                        __deserializer,
                        P::de::InternallyTaggedUnitVisitor::new("Int", "A"),
                    )?;
                    P::Ok(Int::A)
                }
                __Field::__field1 => P::Result::map(
                    <Inner as _tamro::Deserialize>::deserialize(__deserializer),
                    Int::B,
                ),
                __Field::__field2 => {
                    x_struct_visitor!(P, _tamro, Int, Int::C);
                    _tamro::Deserializer::deserialize_any(
                        __deserializer,
                        __XVisitor {
                            marker: P::PhantomData::<Int>,
                            lifetime: P::PhantomData,
                        },
                    )
                }
            }
        }
    }
};

#[test]
fn internally_tagged_content_is_split_at_the_tag_wherever_it_stands() {
    assert_de_tokens(
        &Int::A,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("A"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &Int::B(Inner { x: 1 }),
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("t"),
            Token::Str("B"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &Int::C { x: 2 },
        &[
            Token::Struct {
                name: "Int",
                len: 2,
            },
            Token::Str("x"),
            Token::U8(2),
            Token::Str("t"),
            Token::String("C"),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &Int::A,
        &[Token::Seq { len: Some(1) }, Token::Str("A"), Token::SeqEnd],
    );
    assert_de_error::<Int>(
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
        ],
        Error::MissingField("t"),
    );
    assert_de_error::<Int>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("A"),
            Token::Str("t"),
            Token::Str("A"),
            Token::MapEnd,
        ],
        Error::DuplicateField("t"),
    );
    assert_de_error::<Int>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("B"),
            Token::MapEnd,
        ],
        Error::MissingField("x"),
    );
}

// --- untagged, and a tagged head tried first ---

#[derive(Debug, PartialEq)]
pub enum Unt<'a> {
    A,
    B(u8),
    C(&'a str),
    D { x: u8 },
}

#[derive(Debug, PartialEq)]
pub enum Mixed {
    Tagged(u8),
    Loose(String),
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de: 'a, 'a> _tamro::Deserialize<'de> for Unt<'a> {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            let __content = _tamro::de::DeserializeSeed::deserialize(
                P::de::ContentVisitor::new(),
                __deserializer,
            )?;
            let __deserializer = P::de::ContentRefDeserializer::<__D::Error>::new(&__content);
            if let P::Ok(__ok) = match _tamro::Deserializer::deserialize_any(
                __deserializer,
                P::de::UntaggedUnitVisitor::new("Unt", "A"),
            ) {
                P::Ok(()) => P::Ok(Unt::A),
                P::Err(__err) => P::Err(__err),
            } {
                return P::Ok(__ok);
            }
            if let P::Ok(__ok) = P::Result::map(
                <u8 as _tamro::Deserialize>::deserialize(__deserializer),
                Unt::B,
            ) {
                return P::Ok(__ok);
            }
            if let P::Ok(__ok) = {
                let __value: P::Result<&'a str, _> =
                    _tamro::Deserialize::deserialize(__deserializer);
                P::Result::map(__value, Unt::C)
            } {
                return P::Ok(__ok);
            }
            if let P::Ok(__ok) = {
                x_struct_visitor!(P, _tamro, Unt<'a>, Unt::D, 'a);
                _tamro::Deserializer::deserialize_any(
                    __deserializer,
                    __XVisitor {
                        marker: P::PhantomData::<Unt<'a>>,
                        lifetime: P::PhantomData,
                    },
                )
            } {
                return P::Ok(__ok);
            }
            P::Err(_tamro::de::Error::custom(
                "data did not match any variant of untagged enum Unt",
            ))
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Mixed {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            let __content = _tamro::de::DeserializeSeed::deserialize(
                P::de::ContentVisitor::new(),
                __deserializer,
            )?;
            let __deserializer = P::de::ContentRefDeserializer::<__D::Error>::new(&__content);
            if let P::Result::<_, __D::Error>::Ok(__ok) = (|| {
                variant_identifier!(P, _tamro, "Tagged" => __field0 = 0u64,);
                struct __Visitor;
                impl<'de> _tamro::de::Visitor<'de> for __Visitor {
                    type Value = Mixed;
                    fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                        P::Formatter::write_str(__formatter, "enum Mixed")
                    }
                    fn visit_enum<__A>(self, __data: __A) -> P::Result<Self::Value, __A::Error>
                    where
                        __A: _tamro::de::EnumAccess<'de>,
                    {
                        match _tamro::de::EnumAccess::variant(__data) {
                            P::Ok((__Field::__field0, __variant)) => P::Result::map(
                                _tamro::de::VariantAccess::newtype_variant::<u8>(__variant),
                                Mixed::Tagged,
                            ),
                            P::Err(__err) => P::Err(__err),
                        }
                    }
                }
                _tamro::Deserializer::deserialize_enum(__deserializer, "Mixed", VARIANTS, __Visitor)
            })() {
                return P::Ok(__ok);
            }
            if let P::Ok(__ok) = P::Result::map(
                <String as _tamro::Deserialize>::deserialize(__deserializer),
                Mixed::Loose,
            ) {
                return P::Ok(__ok);
            }
            P::Err(_tamro::de::Error::custom(
                "data did not match any variant of untagged enum Mixed",
            ))
        }
    }
};

/// Where a string token's text lives, to tell borrowing from copying.
fn source_ptr(token: &Token) -> *const u8 {
    match token {
        Token::Str(s) => s.as_ptr(),
        other => panic!("not a borrowed string token: {:?}", other),
    }
}

#[test]
fn untagged_attempts_replay_the_same_buffer() {
    assert_de_tokens(&Unt::A, &[Token::Unit]);
    assert_de_tokens(&Unt::B(1), &[Token::U8(1)]);
    let text = [Token::Str("borrowed")];
    let value: Unt = from_tokens(&text).expect("a borrowed string");
    match value {
        Unt::C(s) => assert_eq!(
            s.as_ptr(),
            source_ptr(&text[0]),
            "the string borrows from the input"
        ),
        other => panic!("expected Unt::C, got {:?}", other),
    }
    // The first attempts read the map partly and fail; the struct attempt still sees all of it.
    assert_de_tokens(
        &Unt::D { x: 5 },
        &[
            Token::Map { len: None },
            Token::Str("y"),
            Token::Seq { len: None },
            Token::U8(1),
            Token::SeqEnd,
            Token::Str("x"),
            Token::U8(5),
            Token::MapEnd,
        ],
    );
    assert_de_error::<Unt>(
        &[Token::String("owned")],
        Error::Custom("data did not match any variant of untagged enum Unt".to_owned()),
    );
    assert_de_tokens(
        &Mixed::Tagged(2),
        &[
            Token::NewtypeVariant {
                name: "Mixed",
                index: 0,
                variant: "Tagged",
            },
            Token::U8(2),
        ],
    );
    assert_de_tokens(&Mixed::Loose("x".to_owned()), &[Token::Str("x")]);
}

#[test]
fn content_replays_every_kind_exactly() {
    use tamro::__private229::de::{
        Content, ContentDeserializer, ContentRefDeserializer, ContentVisitor,
    };
    use tamro::de::DeserializeSeed;
    let tokens = [
        Token::Seq { len: None },
        Token::Bool(true),
        Token::I8(-1),
        Token::U16(2),
        Token::F32(0.5),
        Token::Char('c'),
        Token::Str("s"),
        Token::String("o"),
        Token::Bytes(b"b"),
        Token::ByteBuf(b"d"),
        Token::None,
        Token::Some,
        Token::U8(1),
        Token::Unit,
        Token::NewtypeStruct { name: "N" },
        Token::U8(2),
        Token::Map { len: None },
        Token::Str("k"),
        Token::I64(3),
        Token::MapEnd,
        Token::SeqEnd,
    ];
    let mut deserializer = tamro_test::Deserializer::new(&tokens);
    let content = ContentVisitor::new()
        .deserialize(&mut deserializer)
        .expect("buffered");
    assert!(deserializer.remaining().is_empty());
    let replayed = ContentVisitor::new()
        .deserialize(ContentDeserializer::<Error>::new(content.clone()))
        .expect("replay");
    assert_eq!(replayed, content);
    let by_reference = ContentVisitor::new()
        .deserialize(ContentRefDeserializer::<Error>::new(&content))
        .expect("replay");
    assert_eq!(by_reference, content);
    let Content::Seq(items) = &content else {
        panic!("a sequence: {:?}", content)
    };
    assert_eq!(items[5], Content::Str("s"), "borrowed input stays borrowed");
    assert_eq!(items[6], Content::String("o".to_owned()));
    assert_eq!(items[7], Content::Bytes(b"b"));
    assert_eq!(items[8], Content::ByteBuf(b"d".to_vec()));
    // A visitor that stops early leaves elements behind: replay reports it.
    let pair: Result<(bool, i8), Error> =
        tamro::Deserialize::deserialize(ContentRefDeserializer::<Error>::new(&content));
    assert_eq!(
        pair,
        Err(Error::invalid_length(14, &"2 elements in sequence"))
    );
}

// --- adjacently tagged ---

#[derive(Debug, PartialEq)]
pub enum Adj {
    A,
    B(u8),
    C(u8, u8),
}

#[derive(Debug, PartialEq)]
pub enum AdjStrict {
    A,
    B(u8),
}

/// The body of an adjacently tagged enum over `Adj`-like variants, with or without
/// `deny_unknown_fields` (which selects the key visitor and whether other keys are skipped).
macro_rules! adjacent_body {
    ($P:ident, $_tamro:ident, $Type:ident, $deserializer:ident, $next_relevant_key:ident, [$($seed_arm:tt)*], [$($missing_arm:tt)*]) => {{
        #[doc(hidden)]
        struct __Seed<'de> {
            variant: __Field,
            marker: $P::PhantomData<$Type>,
            lifetime: $P::PhantomData<&'de ()>,
        }
        #[automatically_derived]
        impl<'de> $_tamro::de::DeserializeSeed<'de> for __Seed<'de> {
            type Value = $Type;
            fn deserialize<__D>(self, $deserializer: __D) -> $P::Result<Self::Value, __D::Error>
            where
                __D: $_tamro::Deserializer<'de>,
            {
                match self.variant { $($seed_arm)* }
            }
        }
        #[doc(hidden)]
        struct __Visitor<'de> {
            marker: $P::PhantomData<$Type>,
            lifetime: $P::PhantomData<&'de ()>,
        }
        #[automatically_derived]
        impl<'de> $_tamro::de::Visitor<'de> for __Visitor<'de> {
            type Value = $Type;
            fn expecting(&self, __formatter: &mut $P::Formatter) -> $P::fmt::Result {
                $P::Formatter::write_str(__formatter, concat!("adjacently tagged enum ", stringify!($Type)))
            }
            fn visit_map<__A>(self, mut __map: __A) -> $P::Result<Self::Value, __A::Error>
            where
                __A: $_tamro::de::MapAccess<'de>,
            {
                macro_rules! tag_value {
                    () => {
                        $_tamro::de::MapAccess::next_value_seed(
                            &mut __map,
                            $P::de::AdjacentlyTaggedEnumVariantSeed::<__Field> {
                                enum_name: stringify!($Type),
                                variants: VARIANTS,
                                fields_enum: $P::PhantomData
                            },
                        )?
                    };
                }
                macro_rules! finish {
                    ($ret:ident) => {
                        match $next_relevant_key!(__map) {
                            $P::Some($P::de::TagOrContentField::Tag) => { $P::Err(<__A::Error as $_tamro::de::Error>::duplicate_field("t")) }
                            $P::Some($P::de::TagOrContentField::Content) => { $P::Err(<__A::Error as $_tamro::de::Error>::duplicate_field("c")) }
                            $P::None => $P::Ok($ret),
                        }
                    };
                }
                match $next_relevant_key!(__map) {
                    $P::Some($P::de::TagOrContentField::Tag) => {
                        let __field = tag_value!();
                        match $next_relevant_key!(__map) {
                            $P::Some($P::de::TagOrContentField::Tag) => { $P::Err(<__A::Error as $_tamro::de::Error>::duplicate_field("t")) }
                            $P::Some($P::de::TagOrContentField::Content) => {
                                let __ret = $_tamro::de::MapAccess::next_value_seed(
                                    &mut __map,
                                    __Seed { variant: __field, marker: $P::PhantomData, lifetime: $P::PhantomData, },
                                )?;
                                finish!(__ret)
                            }
                            $P::None => match __field { $($missing_arm)* },
                        }
                    }
                    $P::Some($P::de::TagOrContentField::Content) => {
                        let __content = $_tamro::de::MapAccess::next_value_seed(&mut __map, $P::de::ContentVisitor::new())?;
                        match $next_relevant_key!(__map) {
                            $P::Some($P::de::TagOrContentField::Tag) => {
                                let __seed = __Seed { variant: tag_value!(), marker: $P::PhantomData, lifetime: $P::PhantomData, };
                                let __deserializer = $P::de::ContentDeserializer::<__A::Error>::new(__content);
                                let __ret = $_tamro::de::DeserializeSeed::deserialize(__seed, __deserializer)?;
                                finish!(__ret)
                            }
                            $P::Some($P::de::TagOrContentField::Content) => { $P::Err(<__A::Error as $_tamro::de::Error>::duplicate_field("c")) }
                            $P::None => { $P::Err(<__A::Error as $_tamro::de::Error>::missing_field("t")) }
                        }
                    }
                    $P::None => { $P::Err(<__A::Error as $_tamro::de::Error>::missing_field("t")) }
                }
            }
            fn visit_seq<__A>(self, mut __seq: __A) -> $P::Result<Self::Value, __A::Error>
            where
                __A: $_tamro::de::SeqAccess<'de>,
            {
                match $_tamro::de::SeqAccess::next_element(&mut __seq) {
                    $P::Ok($P::Some(__variant)) => {
                        match $_tamro::de::SeqAccess::next_element_seed(
                            &mut __seq,
                            __Seed { variant: __variant, marker: $P::PhantomData, lifetime: $P::PhantomData, },
                        ) {
                            $P::Ok($P::Some(__ret)) => $P::Ok(__ret),
                            $P::Ok($P::None) => { $P::Err($_tamro::de::Error::invalid_length(1, &self)) }
                            $P::Err(__err) => $P::Err(__err),
                        }
                    }
                    $P::Ok($P::None) => { $P::Err($_tamro::de::Error::invalid_length(0, &self)) }
                    $P::Err(__err) => $P::Err(__err),
                }
            }
        }
        #[doc(hidden)]
        const FIELDS: &'static [&'static str] = &["t", "c"];
        $_tamro::Deserializer::deserialize_struct(
            $deserializer,
            stringify!($Type),
            FIELDS,
            __Visitor { marker: $P::PhantomData::<$Type>, lifetime: $P::PhantomData },
        )
    }};
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    /// Without `deny_unknown_fields`: other keys are skipped before every step.
    macro_rules! lenient_next_key {
        ($map:ident) => {{
            let mut __rk: P::Option<P::de::TagOrContentField> = P::None;
            while let P::Some(__k) = _tamro::de::MapAccess::next_key_seed(
                &mut $map,
                P::de::TagContentOtherFieldVisitor {
                    tag: "t",
                    content: "c",
                },
            )? {
                match __k {
                    P::de::TagContentOtherField::Other => {
                        let _ =
                            _tamro::de::MapAccess::next_value::<_tamro::de::IgnoredAny>(&mut $map)?;
                        continue;
                    }
                    P::de::TagContentOtherField::Tag => {
                        __rk = P::Some(P::de::TagOrContentField::Tag);
                        break;
                    }
                    P::de::TagContentOtherField::Content => {
                        __rk = P::Some(P::de::TagOrContentField::Content);
                        break;
                    }
                }
            }
            __rk
        }};
    }

    /// With `deny_unknown_fields`: every key goes to the strict key visitor.
    macro_rules! strict_next_key {
        ($map:ident) => {
            _tamro::de::MapAccess::next_key_seed(
                &mut $map,
                P::de::TagOrContentFieldVisitor {
                    tag: "t",
                    content: "c",
                },
            )?
        };
    }

    impl<'de> _tamro::Deserialize<'de> for Adj {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            variant_identifier!(P, _tamro, "A" => __field0 = 0u64, "B" => __field1 = 1u64, "C" => __field2 = 2u64,);
            adjacent_body!(P, _tamro, Adj, __deserializer, lenient_next_key, [
                __Field::__field0 => match _tamro::Deserializer::deserialize_any(__deserializer, P::de::UntaggedUnitVisitor::new("Adj", "A")) {
                    P::Ok(()) => P::Ok(Adj::A),
                    P::Err(__err) => P::Err(__err),
                },
                __Field::__field1 => P::Result::map(<u8 as _tamro::Deserialize>::deserialize(__deserializer), Adj::B),
                __Field::__field2 => P::Result::map(<(u8, u8) as _tamro::Deserialize>::deserialize(__deserializer), |(a, b)| Adj::C(a, b)),
            ], [
                __Field::__field0 => P::Ok(Adj::A),
                __Field::__field1 => P::de::missing_field("c").map(Adj::B),
                _ => P::Err(<__A::Error as _tamro::de::Error>::missing_field("c"))
            ])
        }
    }

    impl<'de> _tamro::Deserialize<'de> for AdjStrict {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            variant_identifier!(P, _tamro, "A" => __field0 = 0u64, "B" => __field1 = 1u64,);
            adjacent_body!(P, _tamro, AdjStrict, __deserializer, strict_next_key, [
                __Field::__field0 => match _tamro::Deserializer::deserialize_any(__deserializer, P::de::UntaggedUnitVisitor::new("AdjStrict", "A")) {
                    P::Ok(()) => P::Ok(AdjStrict::A),
                    P::Err(__err) => P::Err(__err),
                },
                __Field::__field1 => P::Result::map(<u8 as _tamro::Deserialize>::deserialize(__deserializer), AdjStrict::B),
            ], [
                __Field::__field0 => P::Ok(AdjStrict::A),
                __Field::__field1 => P::de::missing_field("c").map(AdjStrict::B),
            ])
        }
    }
};

fn adj_tag(variant: &'static str, index: u32) -> Token {
    Token::UnitVariant {
        name: "Adj",
        index,
        variant,
    }
}

#[test]
fn adjacently_tagged_keys_come_in_either_order() {
    let open = Token::Struct {
        name: "Adj",
        len: 2,
    };
    assert_de_tokens(
        &Adj::A,
        &[open, Token::Str("t"), adj_tag("A", 0), Token::StructEnd],
    );
    assert_de_tokens(
        &Adj::B(1),
        &[
            open,
            Token::Str("t"),
            adj_tag("B", 1),
            Token::Str("c"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &Adj::C(1, 2),
        &[
            open,
            Token::Str("c"),
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
            Token::Str("t"),
            Token::Str("C"),
            Token::StructEnd,
        ],
    );
    // Other keys are skipped anywhere, tags may be plain strings or indices.
    assert_de_tokens(
        &Adj::B(3),
        &[
            open,
            Token::Str("x"),
            Token::Unit,
            Token::Str("t"),
            Token::Str("B"),
            Token::Str("y"),
            Token::Bool(true),
            Token::Str("c"),
            Token::U8(3),
            Token::Str("z"),
            Token::U8(0),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &Adj::B(3),
        &[
            Token::Map { len: None },
            Token::U64(0),
            Token::Str("B"),
            Token::U64(1),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &Adj::B(3),
        &[
            Token::Seq { len: Some(2) },
            Token::Str("B"),
            Token::U8(3),
            Token::SeqEnd,
        ],
    );

    for (tokens, error) in [
        (vec![open, Token::StructEnd], Error::MissingField("t")),
        (
            vec![open, Token::Str("c"), Token::U8(1), Token::StructEnd],
            Error::MissingField("t"),
        ),
        (
            vec![open, Token::Str("t"), Token::Str("B"), Token::StructEnd],
            Error::MissingField("c"),
        ),
        (
            vec![open, Token::Str("t"), Token::Str("C"), Token::StructEnd],
            Error::MissingField("c"),
        ),
        (
            vec![
                open,
                Token::Str("t"),
                Token::Str("A"),
                Token::Str("t"),
                Token::Str("A"),
                Token::StructEnd,
            ],
            Error::DuplicateField("t"),
        ),
        (
            vec![
                open,
                Token::Str("t"),
                Token::Str("B"),
                Token::Str("c"),
                Token::U8(1),
                Token::Str("c"),
                Token::U8(1),
                Token::StructEnd,
            ],
            Error::DuplicateField("c"),
        ),
        (
            vec![
                open,
                Token::Str("c"),
                Token::U8(1),
                Token::Str("c"),
                Token::U8(1),
                Token::StructEnd,
            ],
            Error::DuplicateField("c"),
        ),
        (
            vec![Token::Seq { len: Some(0) }, Token::SeqEnd],
            Error::invalid_length(0, &"adjacently tagged enum Adj"),
        ),
        (
            vec![Token::Seq { len: Some(1) }, Token::Str("B"), Token::SeqEnd],
            Error::invalid_length(1, &"adjacently tagged enum Adj"),
        ),
    ] {
        let tokens: &'static [Token] = Box::leak(tokens.into_boxed_slice());
        assert_de_error::<Adj>(tokens, error);
    }
}

#[test]
fn strict_adjacent_keys_reject_other_keys() {
    let open = Token::Struct {
        name: "AdjStrict",
        len: 2,
    };
    assert_de_tokens(
        &AdjStrict::B(1),
        &[
            open,
            Token::Str("c"),
            Token::U8(1),
            Token::Str("t"),
            Token::UnitVariant {
                name: "AdjStrict",
                index: 1,
                variant: "B",
            },
            Token::StructEnd,
        ],
    );
    assert_de_error::<AdjStrict>(
        &[open, Token::Str("x"), Token::U8(1), Token::StructEnd],
        Error::Custom("unknown field `x`, expected `t` or `c`".to_owned()),
    );
    assert_de_error::<AdjStrict>(
        &[open, Token::U64(2), Token::U8(1), Token::StructEnd],
        Error::invalid_value(Unexpected::Unsigned(2), &"\"t\" or \"c\""),
    );
}

// --- declared field identifier with a newtype fallthrough; conversions; borrowed Cow fields ---

#[derive(Debug, PartialEq)]
pub enum Key<'a> {
    Name,
    Other(&'a str),
}

#[derive(Debug, PartialEq)]
pub struct Meters(u32);

#[derive(Debug, PartialEq)]
pub struct Even(u32);

#[derive(Debug, PartialEq)]
pub struct Wrapper {
    inner: u8,
    skipped: u8,
}

#[derive(Debug, PartialEq)]
pub struct Borrowing<'a> {
    text: Cow<'a, str>,
    bytes: Cow<'a, [u8]>,
}

#[derive(Debug, PartialEq)]
pub struct Remote(u8);

#[derive(Debug, PartialEq)]
pub struct RemoteMirror(u8);

impl From<RemoteMirror> for Remote {
    fn from(mirror: RemoteMirror) -> Remote {
        Remote(mirror.0)
    }
}

impl From<u32> for Meters {
    fn from(v: u32) -> Meters {
        Meters(v * 1000)
    }
}

impl TryFrom<u32> for Even {
    type Error = String;
    fn try_from(v: u32) -> Result<Even, String> {
        if v.is_multiple_of(2) {
            Ok(Even(v))
        } else {
            Err(format!("{} is odd", v))
        }
    }
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de: 'a, 'a> _tamro::Deserialize<'de> for Key<'a> {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            #[doc(hidden)]
            struct __FieldVisitor<'de: 'a, 'a> {
                marker: P::PhantomData<Key<'a>>,
                lifetime: P::PhantomData<&'de ()>,
            }
            #[automatically_derived]
            impl<'de: 'a, 'a> _tamro::de::Visitor<'de> for __FieldVisitor<'de, 'a> {
                type Value = Key<'a>;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "field identifier")
                }
                fn visit_u64<__E>(self, __value: u64) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        0u64 => P::Ok(Key::Name),
                        _ => P::Result::map(
                            _tamro::Deserialize::deserialize(P::de::IdentifierDeserializer::from(
                                __value,
                            )),
                            Key::Other,
                        ),
                    }
                }
                fn visit_str<__E>(self, __value: &str) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        "name" => P::Ok(Key::Name),
                        _ => P::Result::map(
                            _tamro::Deserialize::deserialize(P::de::IdentifierDeserializer::from(
                                __value,
                            )),
                            Key::Other,
                        ),
                    }
                }
                fn visit_bytes<__E>(self, __value: &[u8]) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        b"name" => P::Ok(Key::Name),
                        _ => P::Result::map(
                            _tamro::Deserialize::deserialize(P::de::IdentifierDeserializer::from(
                                __value,
                            )),
                            Key::Other,
                        ),
                    }
                }
                fn visit_borrowed_str<__E>(self, __value: &'de str) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        "name" => P::Ok(Key::Name),
                        _ => P::Result::map(
                            _tamro::Deserialize::deserialize(P::de::IdentifierDeserializer::from(
                                P::de::Borrowed(__value),
                            )),
                            Key::Other,
                        ),
                    }
                }
                fn visit_borrowed_bytes<__E>(
                    self,
                    __value: &'de [u8],
                ) -> P::Result<Self::Value, __E>
                where
                    __E: _tamro::de::Error,
                {
                    match __value {
                        b"name" => P::Ok(Key::Name),
                        _ => P::Result::map(
                            _tamro::Deserialize::deserialize(P::de::IdentifierDeserializer::from(
                                P::de::Borrowed(__value),
                            )),
                            Key::Other,
                        ),
                    }
                }
            }
            let __visitor = __FieldVisitor {
                marker: P::PhantomData::<Key<'a>>,
                lifetime: P::PhantomData,
            };
            _tamro::Deserializer::deserialize_identifier(__deserializer, __visitor)
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Meters {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            P::Result::map(
                <u32 as _tamro::Deserialize>::deserialize(__deserializer),
                P::From::from,
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Even {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            P::Result::and_then(
                <u32 as _tamro::Deserialize>::deserialize(__deserializer),
                |v| P::TryFrom::try_from(v).map_err(_tamro::de::Error::custom),
            )
        }
    }

    impl<'de> _tamro::Deserialize<'de> for Wrapper {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            P::Result::map(
                _tamro::Deserialize::deserialize(__deserializer),
                |__transparent| Wrapper {
                    inner: __transparent,
                    skipped: P::Default::default(),
                },
            )
        }
    }

    impl<'de: 'a, 'a> _tamro::Deserialize<'de> for Borrowing<'a> {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            struct __Visitor<'de: 'a, 'a> {
                marker: P::PhantomData<Borrowing<'a>>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de: 'a, 'a> _tamro::de::Visitor<'de> for __Visitor<'de, 'a> {
                type Value = Borrowing<'a>;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct Borrowing")
                }
                #[inline]
                fn visit_seq<__A>(self, mut __seq: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::SeqAccess<'de>,
                {
                    #[doc(hidden)]
                    struct __DeserializeWith<'de: 'a, 'a> {
                        value: Cow<'a, str>,
                        phantom: P::PhantomData<Borrowing<'a>>,
                        lifetime: P::PhantomData<&'de ()>,
                    }
                    #[automatically_derived]
                    impl<'de: 'a, 'a> _tamro::Deserialize<'de> for __DeserializeWith<'de, 'a> {
                        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
                        where
                            __D: _tamro::Deserializer<'de>,
                        {
                            P::Ok(__DeserializeWith {
                                value: P::de::borrow_cow_str(__deserializer)?,
                                phantom: P::PhantomData,
                                lifetime: P::PhantomData,
                            })
                        }
                    }
                    #[doc(hidden)]
                    struct __DeserializeWithBytes<'de: 'a, 'a> {
                        value: Cow<'a, [u8]>,
                        phantom: P::PhantomData<Borrowing<'a>>,
                        lifetime: P::PhantomData<&'de ()>,
                    }
                    #[automatically_derived]
                    impl<'de: 'a, 'a> _tamro::Deserialize<'de> for __DeserializeWithBytes<'de, 'a> {
                        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
                        where
                            __D: _tamro::Deserializer<'de>,
                        {
                            P::Ok(__DeserializeWithBytes {
                                value: P::de::borrow_cow_bytes(__deserializer)?,
                                phantom: P::PhantomData,
                                lifetime: P::PhantomData,
                            })
                        }
                    }
                    let __field0 = match P::Option::map(
                        _tamro::de::SeqAccess::next_element::<__DeserializeWith<'de, 'a>>(
                            &mut __seq,
                        )?,
                        |__wrap| __wrap.value,
                    ) {
                        P::Some(__value) => __value,
                        P::None => {
                            return P::Err(_tamro::de::Error::invalid_length(
                                0usize,
                                &"struct Borrowing with 2 elements",
                            ))
                        }
                    };
                    let __field1 = match P::Option::map(
                        _tamro::de::SeqAccess::next_element::<__DeserializeWithBytes<'de, 'a>>(
                            &mut __seq,
                        )?,
                        |__wrap| __wrap.value,
                    ) {
                        P::Some(__value) => __value,
                        P::None => {
                            return P::Err(_tamro::de::Error::invalid_length(
                                1usize,
                                &"struct Borrowing with 2 elements",
                            ))
                        }
                    };
                    P::Ok(Borrowing {
                        text: __field0,
                        bytes: __field1,
                    })
                }
            }
            _tamro::Deserializer::deserialize_tuple(
                __deserializer,
                2usize,
                __Visitor {
                    marker: P::PhantomData::<Borrowing<'a>>,
                    lifetime: P::PhantomData,
                },
            )
        }
    }

    impl RemoteMirror {
        pub fn deserialize<'de, __D>(__deserializer: __D) -> P::Result<Remote, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            match P::None::<&RemoteMirror> {
                P::Some(RemoteMirror { 0: __v0 }) => {}
                _ => {}
            }
            P::Result::map(
                <u8 as _tamro::Deserialize>::deserialize(__deserializer),
                |__field0| P::Into::<Remote>::into(RemoteMirror(__field0)),
            )
        }
    }
};

#[test]
fn identifier_fallthrough_hands_the_value_on_borrowed_where_it_can() {
    assert_de_tokens(&Key::Name, &[Token::Str("name")]);
    assert_de_tokens(&Key::Name, &[Token::U64(0)]);
    let tokens = [Token::Str("other")];
    let value: Key = from_tokens(&tokens).expect("a borrowed fallthrough");
    match value {
        Key::Other(s) => assert_eq!(
            s.as_ptr(),
            source_ptr(&tokens[0]),
            "the name borrows from the input"
        ),
        other => panic!("expected Key::Other, got {:?}", other),
    }
    assert_de_error::<Key>(
        &[Token::String("owned")],
        Error::invalid_type(Unexpected::Str("owned"), &"a borrowed string"),
    );
    assert_de_error::<Key>(
        &[Token::U64(5)],
        Error::invalid_type(Unexpected::Unsigned(5), &"a borrowed string"),
    );
}

#[test]
fn conversions_transparent_and_remote_bodies() {
    assert_de_tokens(&Meters(2000), &[Token::U32(2)]);
    assert_de_tokens(&Even(4), &[Token::U32(4)]);
    assert_de_error::<Even>(&[Token::U32(3)], Error::Custom("3 is odd".to_owned()));
    assert_de_tokens(
        &Wrapper {
            inner: 5,
            skipped: 0,
        },
        &[Token::U8(5)],
    );
    let mut deserializer = tamro_test::Deserializer::new(&[Token::U8(6)]);
    assert_eq!(RemoteMirror::deserialize(&mut deserializer), Ok(Remote(6)));
}

#[test]
fn borrowed_cow_fields_borrow_from_borrowed_input_only() {
    let tokens = [
        Token::Tuple { len: 2 },
        Token::Str("text"),
        Token::Bytes(b"raw"),
        Token::TupleEnd,
    ];
    let value: Borrowing = from_tokens(&tokens).expect("borrowed input");
    assert!(
        matches!(value.text, Cow::Borrowed("text")),
        "{:?}",
        value.text
    );
    assert!(
        matches!(value.bytes, Cow::Borrowed(b"raw")),
        "{:?}",
        value.bytes
    );
    let tokens = [
        Token::Tuple { len: 2 },
        Token::String("text"),
        Token::Seq { len: None },
        Token::U8(1),
        Token::SeqEnd,
        Token::TupleEnd,
    ];
    let value: Borrowing = from_tokens(&tokens).expect("owned input");
    assert!(
        matches!(value.text, Cow::Owned(ref s) if s == "text"),
        "{:?}",
        value.text
    );
    assert!(
        matches!(value.bytes, Cow::Owned(ref b) if b == &[1]),
        "{:?}",
        value.bytes
    );
}

// --- a flattened struct variant of an externally tagged enum reads through a seed ---

#[derive(Debug, PartialEq)]
pub enum ExtFlat {
    V {
        rest: std::collections::BTreeMap<String, u8>,
    },
}

const _: () = {
    extern crate tamro as _tamro;
    use _tamro::__private229 as P;

    impl<'de> _tamro::Deserialize<'de> for ExtFlat {
        fn deserialize<__D>(__deserializer: __D) -> P::Result<Self, __D::Error>
        where
            __D: _tamro::Deserializer<'de>,
        {
            variant_identifier!(P, _tamro, "V" => __field0 = 0u64,);
            struct __Visitor<'de> {
                marker: P::PhantomData<ExtFlat>,
                lifetime: P::PhantomData<&'de ()>,
            }
            impl<'de> _tamro::de::Visitor<'de> for __Visitor<'de> {
                type Value = ExtFlat;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "struct variant ExtFlat::V")
                }
                #[inline]
                fn visit_map<__A>(self, mut __map: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::MapAccess<'de>,
                {
                    let mut __collect =
                        P::Vec::<P::Option<(P::de::Content, P::de::Content)>>::new();
                    while let P::Some(__name) = _tamro::de::MapAccess::next_key_seed(
                        &mut __map,
                        P::de::ContentVisitor::new(),
                    )? {
                        __collect.push(P::Some((
                            __name,
                            _tamro::de::MapAccess::next_value_seed(
                                &mut __map,
                                P::de::ContentVisitor::new(),
                            )?,
                        )));
                    }
                    let __field0: std::collections::BTreeMap<String, u8> =
                        _tamro::de::Deserialize::deserialize(P::de::FlatMapDeserializer(
                            &mut __collect,
                            P::PhantomData,
                        ))?;
                    P::Ok(ExtFlat::V { rest: __field0 })
                }
            }
            #[automatically_derived]
            impl<'de> _tamro::de::DeserializeSeed<'de> for __Visitor<'de> {
                type Value = ExtFlat;
                fn deserialize<__D>(self, __deserializer: __D) -> P::Result<Self::Value, __D::Error>
                where
                    __D: _tamro::Deserializer<'de>,
                {
                    _tamro::Deserializer::deserialize_map(__deserializer, self)
                }
            }
            struct __EnumVisitor;
            impl<'de> _tamro::de::Visitor<'de> for __EnumVisitor {
                type Value = ExtFlat;
                fn expecting(&self, __formatter: &mut P::Formatter) -> P::fmt::Result {
                    P::Formatter::write_str(__formatter, "enum ExtFlat")
                }
                fn visit_enum<__A>(self, __data: __A) -> P::Result<Self::Value, __A::Error>
                where
                    __A: _tamro::de::EnumAccess<'de>,
                {
                    match _tamro::de::EnumAccess::variant(__data) {
                        P::Ok((__Field::__field0, __variant)) => {
                            _tamro::de::VariantAccess::newtype_variant_seed(
                                __variant,
                                __Visitor {
                                    marker: P::PhantomData::<ExtFlat>,
                                    lifetime: P::PhantomData,
                                },
                            )
                        }
                        P::Err(__err) => P::Err(__err),
                    }
                }
            }
            _tamro::Deserializer::deserialize_enum(
                __deserializer,
                "ExtFlat",
                VARIANTS,
                __EnumVisitor,
            )
        }
    }
};

#[test]
fn flattened_struct_variant_and_flattened_enum_read_their_entries() {
    use std::collections::BTreeMap;
    use tamro::__private229::de::{Content, FlatMapDeserializer};
    assert_de_tokens(
        &ExtFlat::V {
            rest: BTreeMap::from([("k".to_owned(), 1)]),
        },
        &[
            Token::NewtypeVariant {
                name: "ExtFlat",
                index: 0,
                variant: "V",
            },
            Token::Map { len: None },
            Token::Str("k"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    // A flattened enum takes the first entry named after one of its variants, and only that one.
    let mut collect = vec![
        Some((Content::Str("x"), Content::U8(0))),
        Some((Content::Str("B"), Content::U8(7))),
        Some((Content::Str("C"), Content::Seq(vec![]))),
    ];
    let value: Result<Ext, Error> = tamro::Deserialize::deserialize(FlatMapDeserializer(
        &mut collect,
        std::marker::PhantomData,
    ));
    assert_eq!(value, Ok(Ext::B(7)));
    assert_eq!(
        collect,
        vec![
            Some((Content::Str("x"), Content::U8(0))),
            None,
            Some((Content::Str("C"), Content::Seq(vec![])))
        ]
    );
    let mut nothing = vec![Some((Content::Str("x"), Content::U8(0)))];
    let value: Result<Ext, Error> = tamro::Deserialize::deserialize(FlatMapDeserializer(
        &mut nothing,
        std::marker::PhantomData,
    ));
    assert_eq!(
        value,
        Err(Error::Custom(
            "no variant of enum Ext found in flattened data".to_owned()
        ))
    );
}
