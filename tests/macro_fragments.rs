//! Items that `macro_rules!` writes from its fragments. rustc hands every fragment but an
//! identifier to the derive inside an invisible group: each kind, in each place of an item where
//! the language takes it, must read and print back as the item written out would. One table,
//! one row per item, each a round trip through the token format.
#![deny(warnings)]

use std::borrow::Cow;
use std::fmt::Debug;
use std::marker::PhantomData;

use tamro::{Deserialize, Serialize};
use tamro_test::{from_tokens, to_tokens, Token};

// --- lifetimes: parameters, bounds, references, arguments, higher-ranked binders, borrows ---

macro_rules! borrowing {
    ($lt:lifetime, $hr:lifetime, $borrowed:literal) => {
        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        pub struct Text<$lt>(pub &$lt str);

        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        pub struct Borrowing<$lt, 'b: $lt, T: $lt + Debug>
        where
            T: $lt,
            $lt: 'b,
            for<$hr> &$hr T: Debug,
        {
            #[tamro(borrow)]
            pub cow: Cow<$lt, str>,
            pub text: &$lt str,
            pub other: &'b str,
            #[tamro(borrow = $borrowed)]
            pub named: Cow<$lt, str>,
            pub t: T,
            #[tamro(skip)]
            pub marker: PhantomData<(Box<dyn Debug + $lt>, for<$hr> fn(&$hr u8) -> &$hr u8)>,
        }
    };
}

borrowing!('a, 'h, "'a");

// --- literals, expressions and blocks: const arguments, defaults, lengths, discriminants ---

#[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
pub struct Arr<const N: usize>(pub [u8; N]);

macro_rules! const_values {
    ($l:literal, $e:expr, $b:block, $sum:expr, $n:ty) => {
        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        pub struct Lengths<const A: $n = $l, const B: usize = $e, const C: usize = $b> {
            pub lit: Arr<$l>,
            pub expr: Arr<$e>,
            pub block: Arr<$b>,
            pub array: [u8; $sum],
            pub block_length: [u8; $b],
            pub defaults: (Arr<A>, Arr<B>, Arr<C>),
        }

        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        pub enum Shapes {
            Tuple(Arr<$b>, [u8; $b]),
            Named { x: Arr<$l> },
        }

        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        pub enum Discriminants {
            One = $l,
            Two = $e,
            Three = $b,
        }
    };
}

const_values!(1, 2, { 3 }, 1 + 1, usize);

// --- types, paths, visibility, identifiers and patterns ---

macro_rules! typed {
    ($t:ty, $tp:path, $bp:path, $v:vis, $i:ident, $f:ident, $pat:pat) => {
        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        $v struct $i<T: $bp = $t, U = Option<$t>>
        where
            $t: $bp,
            Vec<$tp>: $bp,
        {
            $v plain: $t,
            pub path: $tp,
            pub nested: Vec<[$t; 2]>,
            pub $f: T,
            pub u: U,
            #[tamro(skip)]
            pub f: PhantomData<fn($pat: $t) -> $t>,
        }
    };
}

typed!(u8, String, Debug, pub(crate), Typed, typed, _);

// --- paths after `?`, `for<..>` and `as`, and as a visibility's scope ---

pub trait Assoc {
    type Out;
}

impl Assoc for u8 {
    type Out = u16;
}

#[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
pub struct Signed<const N: i8>;

pub mod scoped {
    use super::{Debug, Signed};

    macro_rules! scoped {
        ($sized:path, $tr:path, $scope:path, $l:literal, $assoc:ty) => {
            #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
            pub struct Qualified<T: ?$sized + Debug>
            where
                T: for<'x> $tr,
            {
                pub out: <u8 as $tr>::Out,
                pub(in $scope) negative: Signed<-$l>,
                pub t: Box<T>,
                pub assoc: $assoc,
            }
        };
    }

    scoped!(Sized, super::Assoc, crate::scoped, 1, T::Out);

    pub fn qualified() -> Qualified<u8> {
        Qualified {
            out: 1,
            negative: Signed,
            t: Box::new(2),
            assoc: 3,
        }
    }
}

// --- attribute arguments ---

macro_rules! attribute_values {
    ($name:literal, $key:expr, $bound:literal, $de_bound:literal, $default:literal, $doc:literal) => {
        #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]
        #[tamro(rename = $name, bound(serialize = $bound, deserialize = $de_bound))]
        #[doc = $doc]
        pub struct Attributed<T> {
            #[tamro(rename(serialize = $key, deserialize = $key))]
            pub a: T,
            #[tamro(default = $default, skip_serializing_if = "Option::is_none")]
            pub b: Option<u8>,
        }
    };
}

attribute_values!(
    "Outer",
    "k",
    "T: Serialize",
    "T: Deserialize<'de>",
    "seven",
    "Documented."
);

fn seven() -> Option<u8> {
    Some(7)
}

// ---------------------------------------------------------------------------------------------

fn round_trip<'de, T>(value: &T, tokens: &'de [Token]) -> Result<(), String>
where
    T: Serialize + Deserialize<'de> + PartialEq + Debug,
{
    let written = to_tokens(value).map_err(|e| format!("serializing failed: {e:?}"))?;
    if written != tokens {
        return Err(format!("serialized {written:?}, expected {tokens:?}"));
    }
    read_back(value, tokens)
}

fn read_back<'de, T>(value: &T, tokens: &'de [Token]) -> Result<(), String>
where
    T: Deserialize<'de> + PartialEq + Debug,
{
    let read: T = from_tokens(tokens).map_err(|e| format!("deserializing failed: {e:?}"))?;
    if &read != value {
        return Err(format!("deserialized {read:?}, expected {value:?}"));
    }
    Ok(())
}

fn arr<const N: usize>(fill: u8) -> Vec<Token> {
    let mut tokens = vec![
        Token::NewtypeStruct { name: "Arr" },
        Token::Tuple { len: N },
    ];
    tokens.extend(std::iter::repeat(Token::U8(fill)).take(N));
    tokens.push(Token::TupleEnd);
    tokens
}

#[test]
fn items_written_from_macro_fragments_round_trip() {
    use Token::{Str, StructEnd, U8};
    let borrowing = [
        Token::Struct {
            name: "Borrowing",
            len: 5,
        },
        Str("cow"),
        Str("c"),
        Str("text"),
        Str("x"),
        Str("other"),
        Str("o"),
        Str("named"),
        Str("n"),
        Str("t"),
        U8(4),
        StructEnd,
    ];
    let mut lengths = vec![
        Token::Struct {
            name: "Lengths",
            len: 6,
        },
        Str("lit"),
    ];
    lengths.extend(arr::<1>(1));
    lengths.push(Str("expr"));
    lengths.extend(arr::<2>(2));
    lengths.push(Str("block"));
    lengths.extend(arr::<3>(3));
    lengths.extend([
        Str("array"),
        Token::Tuple { len: 2 },
        U8(0),
        U8(0),
        Token::TupleEnd,
    ]);
    lengths.extend([
        Str("block_length"),
        Token::Tuple { len: 3 },
        U8(9),
        U8(9),
        U8(9),
        Token::TupleEnd,
    ]);
    lengths.extend([Str("defaults"), Token::Tuple { len: 3 }]);
    lengths.extend(arr::<1>(4));
    lengths.extend(arr::<2>(5));
    lengths.extend(arr::<3>(6));
    lengths.extend([Token::TupleEnd, StructEnd]);
    let mut shapes = vec![Token::TupleVariant {
        name: "Shapes",
        index: 0,
        variant: "Tuple",
        len: 2,
    }];
    shapes.extend(arr::<3>(3));
    shapes.extend([
        Token::Tuple { len: 3 },
        U8(4),
        U8(4),
        U8(4),
        Token::TupleEnd,
    ]);
    shapes.push(Token::TupleVariantEnd);
    let typed = [
        Token::Struct {
            name: "Typed",
            len: 5,
        },
        Str("plain"),
        U8(1),
        Str("path"),
        Str("p"),
        Str("nested"),
        Token::Seq { len: Some(1) },
        Token::Tuple { len: 2 },
        U8(2),
        U8(3),
        Token::TupleEnd,
        Token::SeqEnd,
        Str("typed"),
        U8(4),
        Str("u"),
        Token::Some,
        U8(5),
        StructEnd,
    ];
    let attributed = [
        Token::Struct {
            name: "Outer",
            len: 2,
        },
        Str("k"),
        U8(1),
        Str("b"),
        Token::Some,
        U8(8),
        StructEnd,
    ];
    let defaulted = [
        Token::Struct {
            name: "Outer",
            len: 1,
        },
        Str("k"),
        U8(1),
        StructEnd,
    ];
    let qualified = [
        Token::Struct {
            name: "Qualified",
            len: 4,
        },
        Str("out"),
        Token::U16(1),
        Str("negative"),
        Token::UnitStruct { name: "Signed" },
        Str("t"),
        U8(2),
        Str("assoc"),
        Token::U16(3),
        StructEnd,
    ];
    let cases: Vec<(&str, Result<(), String>)> = vec![
        (
            "lifetime parameter and reference",
            round_trip(
                &Text("t"),
                &[Token::NewtypeStruct { name: "Text" }, Str("t")],
            ),
        ),
        (
            "lifetimes in bounds, where clauses, arguments and borrows",
            round_trip(
                &Borrowing {
                    cow: Cow::Borrowed("c"),
                    text: "x",
                    other: "o",
                    named: Cow::Borrowed("n"),
                    t: 4u8,
                    marker: PhantomData,
                },
                &borrowing,
            ),
        ),
        (
            "literal, expression and block as const arguments and defaults",
            round_trip(
                &Lengths {
                    lit: Arr([1]),
                    expr: Arr([2; 2]),
                    block: Arr([3; 3]),
                    array: [0; 2],
                    block_length: [9; 3],
                    defaults: (Arr([4]), Arr([5; 2]), Arr([6; 3])),
                },
                &lengths,
            ),
        ),
        (
            "a block in a variant's types",
            round_trip(&Shapes::Tuple(Arr([3; 3]), [4; 3]), &shapes),
        ),
        (
            "discriminants",
            round_trip(
                &Discriminants::Three,
                &[Token::UnitVariant {
                    name: "Discriminants",
                    index: 2,
                    variant: "Three",
                }],
            ),
        ),
        (
            "types, paths, visibility, identifiers and patterns",
            round_trip(
                &Typed {
                    plain: 1,
                    path: "p".to_string(),
                    nested: vec![[2, 3]],
                    typed: 4u8,
                    u: Some(5u8),
                    f: PhantomData,
                },
                &typed,
            ),
        ),
        (
            "paths after `?`, `for<..>` and `as`, a visibility's scope, a negated literal",
            round_trip(&scoped::qualified(), &qualified),
        ),
        (
            "string literals in attribute arguments",
            round_trip(&Attributed { a: 1u8, b: Some(8) }, &attributed),
        ),
        (
            "a default function named by a macro literal",
            read_back(&Attributed { a: 1u8, b: Some(7) }, &defaulted),
        ),
    ];
    let failures: Vec<String> = cases
        .into_iter()
        .filter_map(|(case, result)| result.err().map(|e| format!("{case}: {e}")))
        .collect();
    assert!(failures.is_empty(), "{}", failures.join("\n"));
}
