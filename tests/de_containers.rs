//! Deserializing unit, tuple and newtype structs, transparent and converted containers, and
//! containers that stand in for foreign types (which also write what they read).
#![deny(warnings)]

mod common;

use common::{invalid_length, invalid_type, seq_of};
use std::fmt;
use std::marker::PhantomData;
use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_de_error, assert_de_tokens, assert_tokens, from_tokens, Error, Token};

// ---------------------------------------------------------------------------------------------
// Unit structs

#[derive(Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(rename = "Renamed")]
struct RenamedUnit;

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(expecting = "a marker")]
struct ExpectingUnit;

#[test]
fn a_unit_struct_reads_a_unit() {
    assert_de_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_de_tokens(&Unit, &[Token::Unit]);
    assert_de_error::<Unit>(
        &[Token::U8(1)],
        invalid_type("integer `1`", "unit struct Unit"),
    );
    // The deserializer is asked for the deserialize name; the expecting text keeps the type's.
    assert_de_tokens(&RenamedUnit, &[Token::UnitStruct { name: "Renamed" }]);
    assert_de_error::<RenamedUnit>(
        &[Token::UnitStruct {
            name: "RenamedUnit",
        }],
        Error::Tokens(
            "asked for `Renamed` but the tokens hold UnitStruct { name: \"RenamedUnit\" }"
                .to_owned(),
        ),
    );
    assert_de_error::<RenamedUnit>(
        &[Token::Bool(false)],
        invalid_type("boolean `false`", "unit struct RenamedUnit"),
    );
    assert_de_error::<ExpectingUnit>(&[Token::U8(1)], invalid_type("integer `1`", "a marker"));
}

// ---------------------------------------------------------------------------------------------
// Tuple and newtype structs

#[derive(Deserialize, Debug, PartialEq)]
struct Pair(u8, u16);

#[derive(Deserialize, Debug, PartialEq)]
struct Skipping(
    u8,
    #[tamro(skip_deserializing)] u8,
    u8,
    #[tamro(default)] u8,
);

#[derive(Deserialize, Debug, PartialEq)]
struct Newtype(u8);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedNewtype(#[tamro(skip_deserializing)] u8);

// Not `Deserialize`: a skipped field may hold it, also as a newtype's only field.
#[derive(Debug, PartialEq, Default)]
struct Opaque(u8);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedOpaque(#[tamro(skip_deserializing)] Opaque);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedGeneric<T>(#[tamro(skip_deserializing)] T);

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(default)]
struct SkippedUnderDefault(#[tamro(skip_deserializing)] u8);

impl Default for SkippedUnderDefault {
    fn default() -> Self {
        SkippedUnderDefault(7)
    }
}

#[derive(Deserialize, Debug, PartialEq)]
struct Empty();

#[test]
fn a_tuple_struct_reads_its_kept_fields_in_order() {
    assert_de_tokens(
        &Pair(1, 2),
        &[
            Token::TupleStruct {
                name: "Pair",
                len: 2,
            },
            Token::U8(1),
            Token::U16(2),
            Token::TupleStructEnd,
        ],
    );
    assert_eq!(
        from_tokens::<Skipping>(&seq_of(&[1, 2, 3])),
        Ok(Skipping(1, 0, 2, 3))
    );
    assert_eq!(
        from_tokens::<Skipping>(&seq_of(&[1, 2])),
        Ok(Skipping(1, 0, 2, 0))
    );
    assert_eq!(from_tokens::<Empty>(&seq_of(&[])), Ok(Empty()));
    let cases: [(Result<(), Error>, Error); 5] = [
        (
            from_tokens::<Pair>(&seq_of(&[1])).map(drop),
            invalid_length(1, "tuple struct Pair with 2 elements"),
        ),
        (
            from_tokens::<Skipping>(&seq_of(&[1])).map(drop),
            invalid_length(1, "tuple struct Skipping with 3 elements"),
        ),
        (
            from_tokens::<Newtype>(&seq_of(&[])).map(drop),
            invalid_length(0, "tuple struct Newtype with 1 element"),
        ),
        (
            from_tokens::<Pair>(&[Token::Bool(true)]).map(drop),
            invalid_type("boolean `true`", "tuple struct Pair"),
        ),
        (
            from_tokens::<Empty>(&[Token::Unit]).map(drop),
            invalid_type("unit value", "tuple struct Empty"),
        ),
    ];
    for (result, error) in cases {
        assert_eq!(result, Err(error));
    }
}

#[test]
fn a_newtype_struct_reads_its_field_directly_or_from_a_sequence() {
    assert_de_tokens(
        &Newtype(3),
        &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(3)],
    );
    assert_de_tokens(&Newtype(3), &seq_of(&[3]));
}

#[test]
fn a_skipped_newtype_field_takes_its_default_and_passes_over_the_input() {
    let newtype = |name, value| [Token::NewtypeStruct { name }, value];
    assert_de_tokens(&SkippedNewtype(0), &newtype("SkippedNewtype", Token::U8(4)));
    assert_de_tokens(&SkippedNewtype(0), &seq_of(&[]));
    assert_de_tokens(
        &SkippedOpaque(Opaque(0)),
        &newtype("SkippedOpaque", Token::Str("anything")),
    );
    assert_de_tokens(
        &SkippedGeneric(Opaque(0)),
        &newtype("SkippedGeneric", Token::Unit),
    );
    assert_de_tokens(&SkippedGeneric(Opaque(0)), &seq_of(&[]));
    assert_de_tokens(
        &SkippedUnderDefault(7),
        &newtype("SkippedUnderDefault", Token::U8(1)),
    );
    assert_de_tokens(&SkippedUnderDefault(7), &seq_of(&[]));
}

fn tripled<'de, D: tamro::Deserializer<'de>>(d: D) -> Result<u8, D::Error> {
    tamro::Deserialize::deserialize(d).map(|v: u8| v * 3)
}

#[derive(Deserialize, Debug, PartialEq)]
struct WithNewtype(#[tamro(deserialize_with = "tripled")] u8);

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(expecting = "two numbers")]
struct ExpectingPair(u8, u8);

#[test]
fn tuple_fields_take_deserialize_with_functions_and_expecting_texts() {
    assert_de_tokens(
        &WithNewtype(6),
        &[
            Token::NewtypeStruct {
                name: "WithNewtype",
            },
            Token::U8(2),
        ],
    );
    assert_de_tokens(&WithNewtype(6), &seq_of(&[2]));
    assert_de_error::<ExpectingPair>(&seq_of(&[1]), invalid_length(1, "two numbers"));
    assert_de_error::<ExpectingPair>(&[Token::Unit], invalid_type("unit value", "two numbers"));
}

// ---------------------------------------------------------------------------------------------
// Transparent containers

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(transparent)]
struct Transparent {
    inner: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(transparent)]
struct TransparentTuple<T>(
    #[tamro(deserialize_with = "tripled")] u8,
    #[tamro(skip)] PhantomData<T>,
);

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(transparent, default)]
struct TransparentDefault<T> {
    inner: u8,
    #[tamro(skip)]
    cache: Vec<T>,
    #[tamro(skip)]
    kept: T,
    #[tamro(skip)]
    marker: PhantomData<T>,
}

impl<T: Default> Default for TransparentDefault<T> {
    fn default() -> Self {
        TransparentDefault {
            inner: 1,
            cache: Vec::new(),
            kept: T::default(),
            marker: PhantomData,
        }
    }
}

#[test]
fn a_transparent_container_is_read_as_its_one_field() {
    assert_de_tokens(&Transparent { inner: 5 }, &[Token::U8(5)]);
    assert_de_tokens(&TransparentTuple::<String>(6, PhantomData), &[Token::U8(2)]);
    // Skipped fields under a container default take their type's default.
    assert_de_tokens(
        &TransparentDefault::<u16> {
            inner: 5,
            cache: Vec::new(),
            kept: 0,
            marker: PhantomData,
        },
        &[Token::U8(5)],
    );
    assert_de_error::<Transparent>(&[Token::Bool(true)], invalid_type("boolean `true`", "u8"));
}

// ---------------------------------------------------------------------------------------------
// Conversions

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(from = "u8")]
struct Widened(u16);

impl From<u8> for Widened {
    fn from(v: u8) -> Self {
        Widened(u16::from(v) * 100)
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tamro(try_from = "i64")]
struct Positive(u64);

#[derive(Debug)]
struct NotPositive(i64);

impl fmt::Display for NotPositive {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{} is not positive", self.0)
    }
}

impl TryFrom<i64> for Positive {
    type Error = NotPositive;
    fn try_from(v: i64) -> Result<Self, NotPositive> {
        if v > 0 {
            Ok(Positive(v as u64))
        } else {
            Err(NotPositive(v))
        }
    }
}

// Conversions serve enums too.
#[derive(Deserialize, Debug, PartialEq)]
#[tamro(from = "bool")]
enum Switch {
    Off,
    On,
}

impl From<bool> for Switch {
    fn from(on: bool) -> Self {
        if on {
            Switch::On
        } else {
            Switch::Off
        }
    }
}

#[test]
fn from_and_try_from_convert_what_their_type_reads() {
    assert_de_tokens(&Switch::On, &[Token::Bool(true)]);
    assert_de_tokens(&Switch::Off, &[Token::Bool(false)]);
    assert_de_tokens(&Widened(300), &[Token::U8(3)]);
    assert_de_tokens(&Positive(3), &[Token::I64(3)]);
    assert_de_error::<Positive>(
        &[Token::I64(-3)],
        Error::Custom("-3 is not positive".to_owned()),
    );
    assert_de_error::<Positive>(&[Token::Str("x")], invalid_type("string \"x\"", "i64"));
}

// ---------------------------------------------------------------------------------------------
// Remote containers

mod foreign {
    #[derive(Debug, PartialEq)]
    pub struct Point {
        x: u8,
        pub y: u8,
    }

    impl Point {
        pub fn new(x: u8, y: u8) -> Self {
            Point { x, y }
        }
        pub fn x(&self) -> u8 {
            self.x
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Meters(pub u32);

    #[derive(Debug, PartialEq)]
    pub struct Marker;

    #[derive(Debug, PartialEq)]
    pub struct Secret {
        value: u8,
    }

    impl Secret {
        pub fn new(value: u8) -> Self {
            Secret { value }
        }
        pub fn value(&self) -> u8 {
            self.value
        }
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Point")]
struct PointDef {
    #[tamro(getter = "foreign::Point::x")]
    x: u8,
    y: u8,
}

impl From<PointDef> for foreign::Point {
    fn from(def: PointDef) -> Self {
        foreign::Point::new(def.x, def.y)
    }
}

#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Meters")]
struct MetersDef(u32);

#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Marker")]
struct MarkerDef;

// The foreign field is private: the value is built as the mirror and converted.
#[derive(Serialize, Deserialize)]
#[tamro(remote = "foreign::Secret", transparent)]
struct SecretDef {
    #[tamro(getter = "foreign::Secret::value")]
    value: u8,
}

impl From<SecretDef> for foreign::Secret {
    fn from(def: SecretDef) -> Self {
        foreign::Secret::new(def.value)
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Holder {
    #[tamro(with = "PointDef")]
    point: foreign::Point,
    #[tamro(with = "MetersDef")]
    meters: foreign::Meters,
    #[tamro(with = "MarkerDef")]
    marker: foreign::Marker,
    #[tamro(with = "SecretDef")]
    secret: foreign::Secret,
}

#[test]
fn a_remote_definition_reads_the_foreign_type() {
    assert_tokens(
        &Holder {
            point: foreign::Point::new(1, 2),
            meters: foreign::Meters(3),
            marker: foreign::Marker,
            secret: foreign::Secret::new(6),
        },
        &[
            Token::Struct {
                name: "Holder",
                len: 4,
            },
            Token::Str("point"),
            Token::Struct {
                name: "PointDef",
                len: 2,
            },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::StructEnd,
            Token::Str("meters"),
            Token::NewtypeStruct { name: "MetersDef" },
            Token::U32(3),
            Token::Str("marker"),
            Token::UnitStruct { name: "MarkerDef" },
            Token::Str("secret"),
            Token::U8(6),
            Token::StructEnd,
        ],
    );
    let mut point = [
        Token::Seq { len: Some(2) },
        Token::U8(4),
        Token::U8(5),
        Token::SeqEnd,
    ];
    let mut deserializer = tamro_test::Deserializer::new(&point);
    let read = PointDef::deserialize(&mut deserializer).unwrap();
    assert_eq!((read.x(), read.y), (4, 5));
    point[2] = Token::SeqEnd;
    let mut deserializer = tamro_test::Deserializer::new(&point[..3]);
    assert_eq!(
        PointDef::deserialize(&mut deserializer).unwrap_err(),
        invalid_length(1, "struct Point with 2 elements")
    );
    // A remote unit struct names the foreign type in its expecting text.
    let mut deserializer = tamro_test::Deserializer::new(&[Token::Bool(true)]);
    assert_eq!(
        MarkerDef::deserialize(&mut deserializer).unwrap_err(),
        invalid_type("boolean `true`", "unit struct Marker")
    );
}
