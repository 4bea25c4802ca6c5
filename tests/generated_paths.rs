//! Paths the user hands the derive, written into generated code, name what the user meant
//! wherever the derive writes them: a `remote` enum path with lifetime arguments before its
//! variants, and `Self` at the head of a function path or in a `bound` predicate inside the
//! derive's hidden helper types.
#![deny(warnings)]

use std::fmt::Debug;
use std::marker::PhantomData;
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_ser_tokens, assert_tokens, from_tokens, to_tokens, Token};

/// Serializes `value`, reads the tokens back and compares; the tokens live for the whole test
/// run, so that values may borrow `'static` text from them. An adjacent tag is written as a unit
/// variant and read as an identifier, which the format replays only from a string.
fn round_trip<T>(value: &T) -> Result<(), String>
where
    T: tamro::Serialize + tamro::Deserialize<'static> + PartialEq + Debug,
{
    let mut tokens = to_tokens(value).map_err(|e| format!("serializing {:?}: {:?}", value, e))?;
    for token in &mut tokens {
        if let Token::UnitVariant { variant, .. } = *token {
            *token = Token::Str(variant);
        }
    }
    let tokens: &'static [Token] = Box::leak(tokens.into_boxed_slice());
    let back: T = from_tokens(tokens).map_err(|e| format!("reading {:?}: {:?}", tokens, e))?;
    if &back != value {
        return Err(format!("{:?} came back as {:?}", value, back));
    }
    Ok(())
}

mod m {
    #[derive(Debug, PartialEq)]
    pub enum Borrowed<'a> {
        Named { text: &'a str, n: u8 },
        Tuple(&'a str, u8),
        Newtype(&'a str),
        Unit,
    }

    #[derive(Debug, PartialEq)]
    pub enum Tagged<'a, T> {
        Named { text: &'a str, value: T },
        Unit,
    }

    #[derive(Debug, PartialEq)]
    pub enum Mixed<'a, T, const N: usize> {
        Named { text: &'a str, items: [T; N] },
        Unit,
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Borrowed<'static>")]
enum BorrowedDef {
    Named { text: &'static str, n: u8 },
    Tuple(&'static str, u8),
    Newtype(&'static str),
    Unit,
}

// Type and const arguments stay on the variant paths.
#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Mixed<'static, u8, 2>")]
enum MixedDef {
    Named { text: &'static str, items: [u8; 2] },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", tag = "t")]
enum InternalDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", tag = "t", content = "c")]
enum AdjacentDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "m::Tagged<'static, u8>", untagged)]
enum UntaggedDef {
    Named { text: &'static str, value: u8 },
    Unit,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HoldsTagged {
    #[tamro(borrow, with = "InternalDef")]
    internal: m::Tagged<'static, u8>,
    #[tamro(borrow, with = "AdjacentDef")]
    adjacent: m::Tagged<'static, u8>,
    #[tamro(borrow, with = "UntaggedDef")]
    untagged: m::Tagged<'static, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HoldsRemote {
    #[tamro(borrow, with = "BorrowedDef")]
    borrowed: m::Borrowed<'static>,
    #[tamro(borrow, with = "MixedDef")]
    mixed: m::Mixed<'static, u8, 2>,
}

#[test]
fn remote_enum_paths_with_lifetime_arguments_reach_every_variant_shape() {
    let tail = [
        Token::Str("mixed"),
        Token::StructVariant {
            name: "MixedDef",
            index: 0,
            variant: "Named",
            len: 2,
        },
        Token::Str("text"),
        Token::Str("b"),
        Token::Str("items"),
        Token::Tuple { len: 2 },
        Token::U8(1),
        Token::U8(2),
        Token::TupleEnd,
        Token::StructVariantEnd,
        Token::StructEnd,
    ];
    let cases: Vec<(m::Borrowed<'static>, Vec<Token>)> = vec![
        (
            m::Borrowed::Named { text: "a", n: 1 },
            vec![
                Token::StructVariant {
                    name: "BorrowedDef",
                    index: 0,
                    variant: "Named",
                    len: 2,
                },
                Token::Str("text"),
                Token::Str("a"),
                Token::Str("n"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
        ),
        (
            m::Borrowed::Tuple("a", 1),
            vec![
                Token::TupleVariant {
                    name: "BorrowedDef",
                    index: 1,
                    variant: "Tuple",
                    len: 2,
                },
                Token::Str("a"),
                Token::U8(1),
                Token::TupleVariantEnd,
            ],
        ),
        (
            m::Borrowed::Newtype("a"),
            vec![
                Token::NewtypeVariant {
                    name: "BorrowedDef",
                    index: 2,
                    variant: "Newtype",
                },
                Token::Str("a"),
            ],
        ),
        (
            m::Borrowed::Unit,
            vec![Token::UnitVariant {
                name: "BorrowedDef",
                index: 3,
                variant: "Unit",
            }],
        ),
    ];
    for (borrowed, tokens) in cases {
        let mut all = vec![
            Token::Struct {
                name: "HoldsRemote",
                len: 2,
            },
            Token::Str("borrowed"),
        ];
        all.extend(tokens);
        all.extend(tail.iter().cloned());
        let all: &'static [Token] = Box::leak(all.into_boxed_slice());
        assert_tokens(
            &HoldsRemote {
                borrowed,
                mixed: m::Mixed::Named {
                    text: "b",
                    items: [1, 2],
                },
            },
            all,
        );
    }
}

#[test]
fn remote_enum_paths_with_lifetime_arguments_in_every_tagging() {
    let named = || m::Tagged::Named {
        text: "t",
        value: 3,
    };
    for value in [
        HoldsTagged {
            internal: named(),
            adjacent: named(),
            untagged: named(),
        },
        HoldsTagged {
            internal: m::Tagged::Unit,
            adjacent: m::Tagged::Unit,
            untagged: m::Tagged::Unit,
        },
    ] {
        round_trip(&value).unwrap();
    }
}

// --- `Self` at the head of a function path ---

/// The functions every container below names through `Self`.
macro_rules! self_functions {
    ($ty:ident) => {
        impl<T> $ty<T> {
            fn ser_doubled<S: tamro::Serializer>(v: &u8, s: S) -> Result<S::Ok, S::Error> {
                s.serialize_u8(v * 2)
            }
            fn de_halved<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
                <u8 as tamro::Deserialize>::deserialize(d).map(|v| v / 2)
            }
            fn is_zero(v: &u8) -> bool {
                *v == 0
            }
            fn seven() -> u8 {
                7
            }
        }
    };
}

// The with-wrappers and the visitor are helper types of their own; the parameter makes the
// container type need its arguments in expression position.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(default = "Self::made")]
struct SelfPaths<T> {
    #[tamro(
        serialize_with = "Self::ser_doubled",
        deserialize_with = "Self::de_halved"
    )]
    a: u8,
    #[tamro(skip_serializing_if = "Self::is_zero", default = "Self::seven")]
    b: u8,
    #[tamro(with = "Self")]
    c: u8,
    d: Option<T>,
}
self_functions!(SelfPaths);

impl<T> SelfPaths<T> {
    fn made() -> Self {
        SelfPaths {
            a: 1,
            b: 2,
            c: 3,
            d: None,
        }
    }
    // The functions `with = "Self"` names, beside the container's own trait methods.
    fn serialize<S: tamro::Serializer>(v: &u8, s: S) -> Result<S::Ok, S::Error> {
        s.serialize_u8(v + 100)
    }
    fn deserialize<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
        <u8 as tamro::Deserialize>::deserialize(d).map(|v| v - 100)
    }
}

// The adjacently tagged variant types and the seed of the content.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
enum Adjacent<T> {
    Newtype(
        #[tamro(
            serialize_with = "Self::ser_doubled",
            deserialize_with = "Self::de_halved"
        )]
        u8,
    ),
    Named {
        #[tamro(skip_serializing_if = "Self::is_zero", default = "Self::seven")]
        a: u8,
        #[tamro(skip)]
        p: PhantomData<T>,
    },
}
self_functions!(Adjacent);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
#[tamro(bound(
    serialize = "T: tamro::Serialize",
    deserialize = "T: tamro::Deserialize<'de>"
))]
enum AdjacentWhole<T> {
    #[tamro(serialize_with = "Self::ser_pair", deserialize_with = "Self::de_pair")]
    Pair(u8, T),
}

impl<T: tamro::Serialize> AdjacentWhole<T> {
    fn ser_pair<S: tamro::Serializer>(a: &u8, b: &T, s: S) -> Result<S::Ok, S::Error> {
        tamro::Serialize::serialize(&(a, b), s)
    }
}

impl<T> AdjacentWhole<T> {
    fn de_pair<'de, D>(d: D) -> Result<(u8, T), D::Error>
    where
        D: tamro::Deserializer<'de>,
        T: tamro::Deserialize<'de>,
    {
        tamro::Deserialize::deserialize(d)
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
}

// The flattened variant types.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Flat<T> {
    V {
        #[tamro(flatten)]
        inner: Inner,
        #[tamro(skip_serializing_if = "Self::is_zero", default = "Self::seven")]
        a: u8,
        #[tamro(
            serialize_with = "Self::ser_doubled",
            deserialize_with = "Self::de_halved"
        )]
        b: u8,
        #[tamro(skip)]
        p: PhantomData<T>,
    },
}
self_functions!(Flat);

mod remote {
    #[derive(Debug, PartialEq)]
    pub struct Hidden<T> {
        first: T,
    }

    impl<T> Hidden<T> {
        pub fn new(first: T) -> Self {
            Hidden { first }
        }
        pub fn first(&self) -> &T {
            &self.first
        }
    }
}

#[derive(Serialize)]
#[tamro(remote = "remote::Hidden")]
struct HiddenDef<T> {
    #[tamro(getter = "Self::first_of")]
    first: T,
}

impl<T> HiddenDef<T> {
    fn first_of(hidden: &remote::Hidden<T>) -> &T {
        hidden.first()
    }
}

#[derive(Serialize)]
struct HoldsHidden {
    #[tamro(with = "HiddenDef")]
    hidden: remote::Hidden<u8>,
}

#[test]
fn self_in_function_paths_names_the_container_inside_helper_types() {
    assert_ser_tokens(
        &SelfPaths::<u8> {
            a: 2,
            b: 0,
            c: 5,
            d: Some(1),
        },
        &[
            Token::Struct {
                name: "SelfPaths",
                len: 3,
            },
            Token::Str("a"),
            Token::U8(4),
            Token::Str("c"),
            Token::U8(105),
            Token::Str("d"),
            Token::Some,
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    // Missing fields take the field's default, then the container's.
    let read: SelfPaths<u8> = from_tokens(&[
        Token::Struct {
            name: "SelfPaths",
            len: 0,
        },
        Token::StructEnd,
    ])
    .unwrap();
    assert_eq!(
        read,
        SelfPaths {
            a: 1,
            b: 7,
            c: 3,
            d: None
        }
    );

    round_trip(&Adjacent::<u8>::Newtype(4)).unwrap();
    round_trip(&Adjacent::<u8>::Named {
        a: 3,
        p: PhantomData,
    })
    .unwrap();
    round_trip(&AdjacentWhole::Pair(1, 2u16)).unwrap();
    round_trip(&Flat::<u8>::V {
        inner: Inner { x: 1 },
        a: 2,
        b: 3,
        p: PhantomData,
    })
    .unwrap();
    let read: Adjacent<u8> = from_tokens(&[
        Token::Struct {
            name: "Adjacent",
            len: 2,
        },
        Token::Str("t"),
        Token::Str("Named"),
        Token::Str("c"),
        Token::Struct {
            name: "Named",
            len: 0,
        },
        Token::StructEnd,
        Token::StructEnd,
    ])
    .unwrap();
    assert_eq!(
        read,
        Adjacent::Named {
            a: 7,
            p: PhantomData
        }
    );

    assert_eq!(
        to_tokens(&HoldsHidden {
            hidden: remote::Hidden::new(9),
        })
        .unwrap(),
        [
            Token::Struct {
                name: "HoldsHidden",
                len: 1,
            },
            Token::Str("hidden"),
            Token::Struct {
                name: "HiddenDef",
                len: 1,
            },
            Token::Str("first"),
            Token::U8(9),
            Token::StructEnd,
            Token::StructEnd,
        ]
    );
}

// --- `Self` in `bound` predicates ---

// The predicates are copied into the helper types' implementations too (the visitor, the
// with-wrapper), where `Self` must still name the container.
#[derive(Clone, Debug, PartialEq, Serialize, Deserialize)]
#[tamro(bound(
    serialize = "T: tamro::Serialize, Self: Clone",
    deserialize = "T: tamro::Deserialize<'de>, Self: Clone"
))]
struct BoundOnSelf<T> {
    #[tamro(bound(serialize = "Self: Clone", deserialize = "Self: Clone"))]
    #[tamro(serialize_with = "BoundOnSelf::<u8>::ser_doubled")]
    #[tamro(deserialize_with = "BoundOnSelf::<u8>::de_halved")]
    #[tamro(skip_serializing_if = "BoundOnSelf::<u8>::is_zero")]
    #[tamro(default = "BoundOnSelf::<u8>::seven")]
    a: u8,
    t: T,
}

self_functions!(BoundOnSelf);

#[derive(Clone, Debug, PartialEq, Serialize, Deserialize)]
enum VariantBoundOnSelf<T> {
    #[tamro(bound(
        serialize = "T: tamro::Serialize, Self: Clone",
        deserialize = "T: tamro::Deserialize<'de>, Self: Clone"
    ))]
    V { t: T },
}

#[test]
fn self_in_bound_predicates_names_the_container_inside_helper_types() {
    round_trip(&BoundOnSelf { a: 3, t: 5u16 }).unwrap();
    round_trip(&VariantBoundOnSelf::V { t: 5u16 }).unwrap();
}

// --- function paths from another expansion than the derive ---

fn ser_tripled<S: tamro::Serializer>(v: &u8, s: S) -> Result<S::Ok, S::Error> {
    s.serialize_u8(v * 3)
}

fn is_one(v: &u8) -> bool {
    *v == 1
}

// The derive is written inside the macro, the attribute strings by its caller: the calls pass
// values through names at the strings' spans, which must resolve all the same.
macro_rules! derive_inside {
    ($($attr:tt)*) => {
        #[derive(Serialize)]
        struct Outside {
            #[tamro($($attr)*)]
            a: u8,
        }

        #[derive(Serialize)]
        struct OutsideTuple(#[tamro($($attr)*)] u8, u8);

        #[derive(Serialize)]
        #[tamro(transparent)]
        struct OutsideTransparent {
            #[tamro(serialize_with = "ser_tripled")]
            a: u8,
        }

        #[derive(Serialize)]
        enum OutsideEnum {
            Named {
                #[tamro($($attr)*)]
                a: u8,
            },
            Tuple(#[tamro($($attr)*)] u8, u8),
        }
    };
}

derive_inside!(
    serialize_with = "ser_tripled",
    skip_serializing_if = "is_one"
);

fn de_tripled<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
    <u8 as tamro::Deserialize>::deserialize(d).map(|v| v * 3)
}

fn de_pair_tripled<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<(u8, u8), D::Error> {
    <(u8, u8) as tamro::Deserialize>::deserialize(d).map(|(a, b)| (a * 3, b * 3))
}

fn made_default() -> DefaultOutside {
    DefaultOutside { a: 1, b: 2 }
}

// The same for the functions the deserializer calls, and for the container's default.
macro_rules! derive_inside_de {
    ($field:literal, $variant:literal, $default:literal) => {
        #[derive(Deserialize, Debug, PartialEq)]
        #[tamro(untagged)]
        enum UntaggedOutside {
            Newtype(#[tamro(deserialize_with = $field)] u8),
            #[tamro(deserialize_with = $variant)]
            Pair(u8, u8),
        }

        #[derive(Deserialize, Debug, PartialEq)]
        #[tamro(default = $default)]
        struct DefaultOutside {
            a: u8,
            b: u8,
        }
    };
}

derive_inside_de!("de_tripled", "de_pair_tripled", "made_default");

// The derive written by the caller, the attribute strings by the macro.
macro_rules! strings_inside {
    ($(#[$meta:meta])* struct $name:ident;) => {
        $(#[$meta])*
        struct $name {
            #[tamro(serialize_with = "ser_tripled", skip_serializing_if = "is_one")]
            a: u8,
        }
    };
}

strings_inside! {
    #[derive(Serialize)]
    struct Inside;
}

#[test]
fn function_calls_resolve_whichever_expansion_wrote_the_path() {
    assert_eq!(
        from_tokens::<UntaggedOutside>(&[Token::U8(2)]).unwrap(),
        UntaggedOutside::Newtype(6)
    );
    assert_eq!(
        from_tokens::<UntaggedOutside>(&[
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd
        ])
        .unwrap(),
        UntaggedOutside::Pair(3, 6)
    );
    assert_eq!(
        from_tokens::<DefaultOutside>(&[
            Token::Struct {
                name: "DefaultOutside",
                len: 1
            },
            Token::Str("b"),
            Token::U8(9),
            Token::StructEnd
        ])
        .unwrap(),
        DefaultOutside { a: 1, b: 9 }
    );
    let struct_tokens = |name: &'static str, value: Option<u8>| {
        let mut tokens = vec![Token::Struct {
            name,
            len: value.map_or(0, |_| 1),
        }];
        if let Some(value) = value {
            tokens.extend([Token::Str("a"), Token::U8(value)]);
        }
        tokens.push(Token::StructEnd);
        tokens
    };
    assert_eq!(
        to_tokens(&Outside { a: 2 }).unwrap(),
        struct_tokens("Outside", Some(6))
    );
    assert_eq!(
        to_tokens(&Outside { a: 1 }).unwrap(),
        struct_tokens("Outside", None)
    );
    assert_eq!(
        to_tokens(&Inside { a: 2 }).unwrap(),
        struct_tokens("Inside", Some(6))
    );
    assert_eq!(
        to_tokens(&Inside { a: 1 }).unwrap(),
        struct_tokens("Inside", None)
    );
    assert_eq!(
        to_tokens(&OutsideTransparent { a: 2 }).unwrap(),
        [Token::U8(6)]
    );
    assert_eq!(
        to_tokens(&OutsideTuple(2, 5)).unwrap(),
        [
            Token::TupleStruct {
                name: "OutsideTuple",
                len: 2,
            },
            Token::U8(6),
            Token::U8(5),
            Token::TupleStructEnd,
        ]
    );
    assert_eq!(
        to_tokens(&OutsideEnum::Named { a: 2 }).unwrap(),
        [
            Token::StructVariant {
                name: "OutsideEnum",
                index: 0,
                variant: "Named",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(6),
            Token::StructVariantEnd,
        ]
    );
    assert_eq!(
        to_tokens(&OutsideEnum::Tuple(1, 5)).unwrap(),
        [
            Token::TupleVariant {
                name: "OutsideEnum",
                index: 1,
                variant: "Tuple",
                len: 1,
            },
            Token::U8(5),
            Token::TupleVariantEnd,
        ]
    );
}

// --- fields named like the locals of the generated code ---

macro_rules! enum_with_local_names {
    ($name:ident $(, $attr:meta)*) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        $(#[tamro($attr)])*
        enum $name {
            Named {
                __serializer: u8,
                __tamro_state: u8,
                __struct: u8,
                __self: u8,
                // The name a shadowed field would be bound by otherwise.
                __binding0: u8,
            },
            Flat {
                __serializer: u8,
                #[tamro(flatten)]
                __tamro_state: Inner,
            },
            #[tamro(serialize_with = "ser_named_pair", deserialize_with = "de_named_pair")]
            With { __serializer: u8, __struct: u8 },
            Unit,
        }
    };
}

enum_with_local_names!(LocalsExternal);
enum_with_local_names!(LocalsInternal, tag = "t");
enum_with_local_names!(LocalsAdjacent, tag = "t", content = "c");
enum_with_local_names!(LocalsUntagged, untagged);

fn ser_named_pair<S: tamro::Serializer>(a: &u8, b: &u8, s: S) -> Result<S::Ok, S::Error> {
    tamro::Serialize::serialize(&(a, b), s)
}

fn de_named_pair<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<(u8, u8), D::Error> {
    tamro::Deserialize::deserialize(d)
}

mod shadowed {
    #[derive(Debug, PartialEq)]
    pub enum Remote {
        Named { __self: u8, __serializer: u8 },
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "shadowed::Remote")]
enum RemoteDef {
    Named { __self: u8, __serializer: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HoldsShadowed(#[tamro(with = "RemoteDef")] shadowed::Remote);

#[test]
fn struct_variant_fields_named_like_generated_locals_keep_their_values() {
    macro_rules! check {
        ($name:ident, $with_written:expr) => {
            round_trip(&$name::Named {
                __serializer: 1,
                __tamro_state: 2,
                __struct: 3,
                __self: 4,
                __binding0: 5,
            })
            .unwrap();
            round_trip(&$name::Flat {
                __serializer: 6,
                __tamro_state: Inner { x: 7 },
            })
            .unwrap();
            // An internal tag cannot hold the pair the function writes.
            if $with_written {
                round_trip(&$name::With {
                    __serializer: 8,
                    __struct: 9,
                })
                .unwrap();
            }
        };
    }
    check!(LocalsExternal, true);
    check!(LocalsInternal, false);
    check!(LocalsAdjacent, true);
    check!(LocalsUntagged, true);
    round_trip(&HoldsShadowed(shadowed::Remote::Named {
        __self: 1,
        __serializer: 2,
    }))
    .unwrap();
}
