//! The smallest items the generated-item property test found faults with, kept as regular cases:
//! each must compile under `deny(warnings)` and read or write what its attributes say.
#![deny(warnings)]

use std::collections::BTreeMap;
use std::marker::PhantomData;

use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_de_tokens, assert_tokens, Token};

// --- a `#[deprecated]` field the derive reads from the container default or builds into the
// value; inside a `macro_rules!` item the field's own span reaches the derive ---

macro_rules! deprecated_fields {
    () => {
        #[derive(Deserialize, Debug, PartialEq)]
        #[tamro(default)]
        pub struct FromDefaultInMacro {
            #[tamro(skip_deserializing)]
            #[deprecated]
            pub f: u8,
            pub g: u8,
        }

        #[derive(Deserialize, Debug, PartialEq)]
        #[tamro(default)]
        pub struct TupleFromDefaultInMacro(#[deprecated] pub u8, pub u8);

        #[derive(Deserialize, Debug, PartialEq)]
        pub struct BuiltInMacro {
            #[deprecated]
            pub f: u8,
            #[tamro(default)]
            #[deprecated]
            pub d: u8,
        }

        #[derive(Deserialize, Debug, PartialEq)]
        #[tamro(transparent)]
        pub struct TransparentInMacro {
            #[deprecated]
            pub f: u8,
        }
    };
}
deprecated_fields!();

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default)]
pub struct FromDefault {
    #[tamro(skip_deserializing)]
    #[deprecated]
    pub f: u8,
}

#[allow(deprecated)]
impl Default for FromDefaultInMacro {
    fn default() -> Self {
        FromDefaultInMacro { f: 7, g: 8 }
    }
}

#[allow(deprecated)]
impl Default for TupleFromDefaultInMacro {
    fn default() -> Self {
        TupleFromDefaultInMacro(5, 6)
    }
}

#[allow(deprecated)]
impl Default for FromDefault {
    fn default() -> Self {
        FromDefault { f: 9 }
    }
}

// The values are written with the fields they name, so the test itself uses them.
#[test]
#[allow(deprecated)]
fn deprecated_fields_are_read_and_built_without_warnings() {
    use Token::{Map, MapEnd, Seq, SeqEnd, Str, U8};
    assert_de_tokens(
        &FromDefaultInMacro { f: 7, g: 1 },
        &[Map { len: Some(1) }, Str("g"), U8(1), MapEnd],
    );
    assert_de_tokens(
        &FromDefaultInMacro { f: 7, g: 8 },
        &[Seq { len: Some(0) }, SeqEnd],
    );
    assert_de_tokens(
        &TupleFromDefaultInMacro(1, 6),
        &[Seq { len: Some(1) }, U8(1), SeqEnd],
    );
    assert_de_tokens(
        &BuiltInMacro { f: 3, d: 0 },
        &[Map { len: Some(1) }, Str("f"), U8(3), MapEnd],
    );
    assert_de_tokens(&TransparentInMacro { f: 4 }, &[U8(4)]);
    assert_de_tokens(&FromDefault { f: 9 }, &[Map { len: Some(0) }, MapEnd]);
}

// --- a `remote` item with a bare container default: the foreign type is what is defaulted and
// bounded, never the local mirror ---

mod foreign {
    use std::marker::PhantomData;

    #[derive(Debug, PartialEq)]
    pub struct Generic<T>(pub u8, pub PhantomData<T>);

    impl<T> Default for Generic<T> {
        fn default() -> Self {
            Generic(17, PhantomData)
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Plain(pub u8, pub u16);

    impl Default for Plain {
        fn default() -> Self {
            Plain(3, 4)
        }
    }
}

#[derive(Deserialize)]
#[tamro(default, remote = "foreign::Generic")]
pub struct GenericDef<T>(u8, PhantomData<T>);

#[derive(Deserialize)]
#[tamro(default, remote = "foreign::Plain")]
pub struct PlainDef(u8, u16);

// Neither mirror implements `Default`: only the foreign types do.
#[derive(Deserialize, Debug, PartialEq)]
pub struct HoldsDefaultedRemotes {
    #[tamro(with = "GenericDef")]
    pub generic: foreign::Generic<String>,
    #[tamro(with = "PlainDef")]
    pub plain: foreign::Plain,
}

#[test]
fn remote_container_default_fills_from_the_foreign_type() {
    use Token::{Map, MapEnd, Seq, SeqEnd, Str, U8};
    assert_de_tokens(
        &HoldsDefaultedRemotes {
            generic: foreign::Generic(17, PhantomData),
            plain: foreign::Plain(9, 4),
        },
        &[
            Map { len: Some(2) },
            Str("generic"),
            Seq { len: Some(0) },
            SeqEnd,
            Str("plain"),
            Seq { len: Some(1) },
            U8(9),
            SeqEnd,
            MapEnd,
        ],
    );
}

// --- hidden types declared with the item's parameters: a defaulted const parameter before a
// type parameter whose default is dropped must not leave a default that is not trailing ---

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum Adjacent<U, const N: usize = 2, T = String> {
    A(PhantomData<(U, T)>),
    B { f: String },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum FlattenedVariant<U, const N: usize = 2, T = String> {
    A(PhantomData<(U, T)>),
    B {
        f: String,
        #[tamro(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[test]
fn defaulted_const_parameter_before_a_type_parameter() {
    use Token::{Map, MapEnd, Str, Struct, StructEnd, U8};
    assert_tokens(
        &Adjacent::<u8>::B { f: "x".to_owned() },
        &[
            Struct {
                name: "Adjacent",
                len: 2,
            },
            Str("t"),
            Token::UnitVariant {
                name: "Adjacent",
                index: 1,
                variant: "B",
            },
            Str("c"),
            Struct { name: "B", len: 1 },
            Str("f"),
            Str("x"),
            StructEnd,
            StructEnd,
        ],
    );
    assert_tokens(
        &FlattenedVariant::<u8>::B {
            f: "x".to_owned(),
            rest: BTreeMap::from([("k".to_owned(), 1)]),
        },
        &[
            Token::NewtypeVariant {
                name: "FlattenedVariant",
                index: 1,
                variant: "B",
            },
            Map { len: None },
            Str("f"),
            Str("x"),
            Str("k"),
            U8(1),
            MapEnd,
        ],
    );
}

// --- a field identifier whose last, newtype variant skips its field: an unmatched name gives
// the field its default instead of being handed over (it may not live for `'static`) ---

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum OnlySkippedCatchAll {
    A(#[tamro(skip)] &'static str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum SkippedCatchAll {
    A,
    B(#[tamro(skip)] &'static str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum SkippedCatchAllWithDefault {
    A,
    B(#[tamro(skip_deserializing, default = "seven")] u8),
}

// The default of a type parameter: the impl asks for `T: Default`.
#[derive(Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum GenericSkippedCatchAll<T> {
    A,
    B(#[tamro(skip)] T),
}

fn seven() -> u8 {
    7
}

#[test]
fn skipped_catch_all_field_takes_its_default() {
    use Token::{Bytes, Str, String, U64};
    assert_de_tokens(&OnlySkippedCatchAll::A(""), &[Str("A")]);
    assert_de_tokens(&OnlySkippedCatchAll::A(""), &[String("x")]);
    assert_de_tokens(&SkippedCatchAll::A, &[Str("A")]);
    assert_de_tokens(&SkippedCatchAll::B(""), &[Str("x")]);
    assert_de_tokens(&SkippedCatchAll::B(""), &[String("x")]);
    assert_de_tokens(&SkippedCatchAll::B(""), &[Bytes(b"x")]);
    assert_de_tokens(&SkippedCatchAll::A, &[U64(0)]);
    assert_de_tokens(&SkippedCatchAll::B(""), &[U64(5)]);
    assert_de_tokens(&SkippedCatchAllWithDefault::B(7), &[Str("B")]);
    assert_de_tokens(&GenericSkippedCatchAll::B(Vec::<u8>::new()), &[Str("x")]);
}

// --- the usage markers of a `remote` mirror name every field, a `#[deprecated]` one too ---

mod remote_mirror_with_deprecated_field {
    pub mod foreign {
        #[derive(Debug, PartialEq)]
        pub struct Pair {
            pub a: u8,
            pub b: u8,
        }
    }

    macro_rules! mirror {
        () => {
            #[derive(tamro_derive::Serialize, tamro_derive::Deserialize)]
            #[tamro(remote = "foreign::Pair")]
            pub struct PairDef {
                #[deprecated]
                pub a: u8,
                pub b: u8,
            }
        };
    }
    mirror!();

    #[test]
    fn a_deprecated_field_of_a_remote_mirror_in_a_macro_compiles_and_reads() {
        let tokens = [
            tamro_test::Token::Struct {
                name: "PairDef",
                len: 2,
            },
            tamro_test::Token::Str("a"),
            tamro_test::Token::U8(1),
            tamro_test::Token::Str("b"),
            tamro_test::Token::U8(2),
            tamro_test::Token::StructEnd,
        ];
        let mut deserializer = tamro_test::Deserializer::new(&tokens);
        let pair = PairDef::deserialize(&mut deserializer).expect("reads");
        assert_eq!(pair, foreign::Pair { a: 1, b: 2 });
        let mut serializer = tamro_test::Serializer::new();
        PairDef::serialize(&pair, &mut serializer).expect("writes");
        assert_eq!(serializer.into_tokens(), tokens);
    }
}
