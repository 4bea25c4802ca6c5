//! Serialize derived on every struct form, run through the token format.
#![deny(warnings)]

use std::collections::BTreeMap;
use std::marker::PhantomData;

use tamro::Serializer;
use tamro_derive::Serialize;
use tamro_test::{assert_ser_tokens, Token};

/// A type that is not `Serialize`: a parameter instantiated with it shows that no bound was
/// put on that parameter.
pub struct Opaque;

fn as_str<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&value.to_string())
}

mod twice {
    use tamro::Serializer;

    pub fn serialize<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u16(u16::from(*value) * 2)
    }
}

fn is_zero(value: &u8) -> bool {
    *value == 0
}

// --- body forms ---

#[derive(Serialize)]
struct Unit;

#[derive(Serialize)]
struct EmptyBraces {}

#[derive(Serialize)]
struct EmptyParens();

#[derive(Serialize)]
struct Newtype(u8);

#[derive(Serialize)]
struct Pair(u8, &'static str);

#[derive(Serialize)]
struct Named {
    a: u8,
    b: &'static str,
}

#[test]
fn each_body_form_writes_its_shape() {
    assert_ser_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_ser_tokens(
        &EmptyBraces {},
        &[
            Token::Struct {
                name: "EmptyBraces",
                len: 0,
            },
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &EmptyParens(),
        &[
            Token::TupleStruct {
                name: "EmptyParens",
                len: 0,
            },
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &Newtype(7),
        &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(7)],
    );
    assert_ser_tokens(
        &Pair(1, "x"),
        &[
            Token::TupleStruct {
                name: "Pair",
                len: 2,
            },
            Token::U8(1),
            Token::Str("x"),
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &Named { a: 1, b: "x" },
        &[
            Token::Struct {
                name: "Named",
                len: 2,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::Str("x"),
            Token::StructEnd,
        ],
    );
}

// --- skipping: the length counts what is written ---

#[derive(Serialize)]
struct Skips {
    a: u8,
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    b: u8,
    #[tamro(skip_serializing_if = "is_zero")]
    c: u8,
    #[tamro(skip)]
    #[allow(dead_code)]
    d: Opaque,
}

#[derive(Serialize)]
struct TupleSkips(
    u8,
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    u8,
    #[tamro(skip_serializing_if = "is_zero")] u8,
);

#[derive(Serialize)]
struct AllSkipped {
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    a: u8,
}

#[derive(Serialize)]
struct AllSkippedTuple(
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    u8,
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    u8,
);

// The wrapper gets the field, the skip test the plain value.
#[derive(Serialize)]
struct WithAndSkipIf {
    #[tamro(serialize_with = "as_str", skip_serializing_if = "is_zero")]
    a: u8,
}

#[test]
fn skipped_fields_are_left_out_and_not_counted() {
    let skips = |c| Skips {
        a: 1,
        b: 2,
        c,
        d: Opaque,
    };
    assert_ser_tokens(
        &skips(3),
        &[
            Token::Struct {
                name: "Skips",
                len: 2,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("c"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &skips(0),
        &[
            Token::Struct {
                name: "Skips",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &TupleSkips(1, 2, 3),
        &[
            Token::TupleStruct {
                name: "TupleSkips",
                len: 2,
            },
            Token::U8(1),
            Token::U8(3),
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &TupleSkips(1, 2, 0),
        &[
            Token::TupleStruct {
                name: "TupleSkips",
                len: 1,
            },
            Token::U8(1),
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &AllSkipped { a: 1 },
        &[
            Token::Struct {
                name: "AllSkipped",
                len: 0,
            },
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &AllSkippedTuple(1, 2),
        &[
            Token::TupleStruct {
                name: "AllSkippedTuple",
                len: 0,
            },
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &WithAndSkipIf { a: 12 },
        &[
            Token::Struct {
                name: "WithAndSkipIf",
                len: 1,
            },
            Token::Str("a"),
            Token::Str("12"),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &WithAndSkipIf { a: 0 },
        &[
            Token::Struct {
                name: "WithAndSkipIf",
                len: 0,
            },
            Token::StructEnd,
        ],
    );
}

// --- names ---

#[derive(Serialize)]
#[tamro(rename = "Renamed", rename_all = "camelCase")]
struct Names {
    first_field: u8,
    #[tamro(rename = "x")]
    second_field: u8,
    r#type: u8,
}

#[derive(Serialize)]
#[allow(non_camel_case_types)]
struct r#match {
    r#fn: u8,
}

#[test]
fn names_follow_renames_and_drop_the_raw_prefix() {
    assert_ser_tokens(
        &Names {
            first_field: 1,
            second_field: 2,
            r#type: 3,
        },
        &[
            Token::Struct {
                name: "Renamed",
                len: 3,
            },
            Token::Str("firstField"),
            Token::U8(1),
            Token::Str("x"),
            Token::U8(2),
            Token::Str("type"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &r#match { r#fn: 1 },
        &[
            Token::Struct {
                name: "match",
                len: 1,
            },
            Token::Str("fn"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
}

// --- serialize_with and with ---

#[derive(Serialize)]
struct WithNamed {
    #[tamro(serialize_with = "as_str")]
    a: u8,
    #[tamro(with = "twice")]
    b: u8,
}

#[derive(Serialize)]
struct WithNewtype(#[tamro(serialize_with = "as_str")] u8);

#[derive(Serialize)]
struct WithTuple(u8, #[tamro(with = "twice")] u8);

// A generic container: the wrapper carries the container's parameters and bounds.
#[derive(Serialize)]
struct WithGeneric<'a, T> {
    #[tamro(serialize_with = "as_str")]
    a: u8,
    t: &'a T,
}

#[test]
fn serialize_with_functions_write_the_field() {
    assert_ser_tokens(
        &WithNamed { a: 5, b: 6 },
        &[
            Token::Struct {
                name: "WithNamed",
                len: 2,
            },
            Token::Str("a"),
            Token::Str("5"),
            Token::Str("b"),
            Token::U16(12),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &WithNewtype(5),
        &[
            Token::NewtypeStruct {
                name: "WithNewtype",
            },
            Token::Str("5"),
        ],
    );
    assert_ser_tokens(
        &WithTuple(1, 2),
        &[
            Token::TupleStruct {
                name: "WithTuple",
                len: 2,
            },
            Token::U8(1),
            Token::U16(4),
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &WithGeneric { a: 1, t: &true },
        &[
            Token::Struct {
                name: "WithGeneric",
                len: 2,
            },
            Token::Str("a"),
            Token::Str("1"),
            Token::Str("t"),
            Token::Bool(true),
            Token::StructEnd,
        ],
    );
}

// --- flatten ---

#[derive(Serialize)]
struct Inner {
    x: u8,
    y: u8,
}

#[derive(Serialize)]
struct Flattened {
    a: u8,
    #[tamro(flatten)]
    inner: Inner,
    #[tamro(flatten)]
    extra: BTreeMap<&'static str, u8>,
    #[tamro(skip_serializing_if = "is_zero")]
    z: u8,
}

// Only a flattened field that is written makes the body a map.
#[derive(Serialize)]
struct FlattenSkipped {
    a: u8,
    #[tamro(flatten, skip_serializing)]
    #[allow(dead_code)]
    inner: Inner,
}

#[derive(Serialize)]
enum Choice {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
}

#[derive(Serialize)]
struct FlattenedEnum {
    a: u8,
    #[tamro(flatten)]
    choice: Choice,
}

#[test]
fn a_flattened_enum_writes_its_variant_as_an_entry() {
    let with = |entry: &[Token]| {
        let mut tokens = vec![Token::Map { len: None }, Token::Str("a"), Token::U8(1)];
        tokens.extend_from_slice(entry);
        tokens.push(Token::MapEnd);
        tokens
    };
    assert_ser_tokens(
        &FlattenedEnum {
            a: 1,
            choice: Choice::Unit,
        },
        &with(&[Token::Str("Unit"), Token::Unit]),
    );
    assert_ser_tokens(
        &FlattenedEnum {
            a: 1,
            choice: Choice::Newtype(2),
        },
        &with(&[Token::Str("Newtype"), Token::U8(2)]),
    );
    tamro_test::assert_ser_error(
        &FlattenedEnum {
            a: 1,
            choice: Choice::Tuple(2, 3),
        },
        tamro_test::Error::Custom(
            "can only flatten structs and maps (got a tuple variant)".to_string(),
        ),
    );
}

#[test]
fn flattened_fields_write_their_entries_into_a_map() {
    let value = Flattened {
        a: 1,
        inner: Inner { x: 2, y: 3 },
        extra: BTreeMap::from([("k", 4)]),
        z: 0,
    };
    assert_ser_tokens(
        &value,
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("x"),
            Token::U8(2),
            Token::Str("y"),
            Token::U8(3),
            Token::Str("k"),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &FlattenSkipped {
            a: 1,
            inner: Inner { x: 2, y: 3 },
        },
        &[
            Token::Struct {
                name: "FlattenSkipped",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
}

// --- internal tag ---

#[derive(Serialize)]
#[tamro(tag = "type")]
struct Tagged {
    a: u8,
}

#[derive(Serialize)]
#[tamro(tag = "kind")]
struct TaggedEmpty {}

#[derive(Serialize)]
#[tamro(tag = "type")]
struct TaggedFlat {
    #[tamro(flatten)]
    inner: Inner,
}

#[test]
fn an_internal_tag_comes_first_among_the_fields() {
    assert_ser_tokens(
        &Tagged { a: 1 },
        &[
            Token::Struct {
                name: "Tagged",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("Tagged"),
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &TaggedEmpty {},
        &[
            Token::Struct {
                name: "TaggedEmpty",
                len: 1,
            },
            Token::Str("kind"),
            Token::Str("TaggedEmpty"),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &TaggedFlat {
            inner: Inner { x: 1, y: 2 },
        },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("TaggedFlat"),
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
}

// --- transparent and into ---

#[derive(Serialize)]
#[tamro(transparent)]
struct Transparent {
    #[tamro(skip)]
    #[allow(dead_code)]
    skipped: Opaque,
    value: u8,
}

#[derive(Serialize)]
#[tamro(transparent)]
struct TransparentWith(#[tamro(serialize_with = "as_str")] u8);

#[derive(Serialize)]
#[tamro(transparent)]
#[repr(packed)]
struct TransparentPacked {
    value: u32,
}

#[derive(Clone, Serialize)]
#[tamro(into = "u32")]
struct Meters(u16);

impl From<Meters> for u32 {
    fn from(meters: Meters) -> u32 {
        u32::from(meters.0) * 1000
    }
}

#[test]
fn transparent_and_into_serialize_another_value() {
    assert_ser_tokens(
        &Transparent {
            skipped: Opaque,
            value: 3,
        },
        &[Token::U8(3)],
    );
    assert_ser_tokens(&TransparentWith(3), &[Token::Str("3")]);
    assert_ser_tokens(&TransparentPacked { value: 70000 }, &[Token::U32(70000)]);
    assert_ser_tokens(&Meters(2), &[Token::U32(2000)]);
}

// --- packed ---

#[derive(Serialize)]
#[repr(packed)]
struct Packed {
    a: u8,
    #[tamro(skip_serializing_if = "is_max")]
    b: u32,
}

fn is_max(value: &u32) -> bool {
    *value == u32::MAX
}

#[derive(Serialize)]
#[repr(packed)]
struct PackedNewtype(u64);

#[test]
fn packed_fields_are_copied_out() {
    assert_ser_tokens(
        &Packed { a: 1, b: 70000 },
        &[
            Token::Struct {
                name: "Packed",
                len: 2,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U32(70000),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Packed { a: 1, b: u32::MAX },
        &[
            Token::Struct {
                name: "Packed",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &PackedNewtype(9),
        &[
            Token::NewtypeStruct {
                name: "PackedNewtype",
            },
            Token::U64(9),
        ],
    );
}

// --- remote ---

mod other {
    pub struct Span {
        start: u32,
        pub len: u32,
    }

    impl Span {
        pub fn new(start: u32, len: u32) -> Span {
            Span { start, len }
        }

        pub fn start(&self) -> u32 {
            self.start
        }
    }

    pub struct Id(pub u8);

    pub struct Cell<T> {
        pub value: T,
    }
}

#[derive(Serialize)]
#[tamro(remote = "other::Span")]
struct SpanDef {
    #[tamro(getter = "other::Span::start")]
    start: u32,
    len: u32,
}

#[derive(Serialize)]
#[tamro(remote = "other::Span")]
#[repr(packed)]
struct PackedSpanDef {
    #[tamro(getter = "other::Span::start")]
    start: u32,
    len: u32,
}

#[derive(Serialize)]
#[tamro(remote = "other::Id")]
struct IdDef(u8);

#[derive(Serialize)]
#[tamro(remote = "other::Cell")]
struct CellDef<T> {
    value: T,
}

#[derive(Serialize)]
struct UsesRemotes {
    #[tamro(with = "SpanDef")]
    span: other::Span,
    #[tamro(serialize_with = "PackedSpanDef::serialize")]
    packed: other::Span,
    #[tamro(with = "IdDef")]
    id: other::Id,
    #[tamro(with = "CellDef")]
    cell: other::Cell<bool>,
}

#[test]
fn remote_mirrors_serialize_the_foreign_type() {
    let span_tokens = |name| {
        [
            Token::Struct { name, len: 2 },
            Token::Str("start"),
            Token::U32(3),
            Token::Str("len"),
            Token::U32(4),
            Token::StructEnd,
        ]
    };
    let mut expected = vec![
        Token::Struct {
            name: "UsesRemotes",
            len: 4,
        },
        Token::Str("span"),
    ];
    expected.extend(span_tokens("SpanDef"));
    expected.push(Token::Str("packed"));
    expected.extend(span_tokens("PackedSpanDef"));
    expected.extend([
        Token::Str("id"),
        Token::NewtypeStruct { name: "IdDef" },
        Token::U8(5),
        Token::Str("cell"),
        Token::Struct {
            name: "CellDef",
            len: 1,
        },
        Token::Str("value"),
        Token::Bool(true),
        Token::StructEnd,
        Token::StructEnd,
    ]);
    assert_ser_tokens(
        &UsesRemotes {
            span: other::Span::new(3, 4),
            packed: other::Span::new(3, 4),
            id: other::Id(5),
            cell: other::Cell { value: true },
        },
        &expected,
    );
}

// --- generics and bounds ---

#[derive(Serialize)]
struct Bounded<T> {
    items: Vec<T>,
}

// Neither parameter is serialized: neither needs the trait.
#[derive(Serialize)]
struct Unbounded<T, U> {
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    skipped: T,
    marker: PhantomData<U>,
}

// The skipped field of a newtype is still what the newtype writes, so its bound stays.
#[derive(Serialize)]
struct SkippedNewtype<T>(#[tamro(skip_serializing)] T);

pub trait Source {
    type Item;
}

impl Source for Opaque {
    type Item = u8;
}

// `T::Item` gets the bound, not `T`.
#[derive(Serialize)]
struct Associated<T: Source> {
    item: T::Item,
}

// Nothing to infer from: the bounds come from the attributes.
#[derive(Serialize)]
#[tamro(bound = "T::Item: tamro::Serialize")]
struct ContainerBound<T: Source> {
    items: Vec<T::Item>,
}

#[derive(Serialize)]
struct FieldBound<T: Source, U> {
    #[tamro(bound(serialize = "T::Item: tamro::Serialize"))]
    items: Vec<T::Item>,
    other: U,
}

#[derive(Serialize)]
struct Recursive<T> {
    value: T,
    next: Option<Box<Self>>,
}

#[test]
fn type_parameters_are_bounded_only_where_serialized() {
    assert_ser_tokens(
        &Bounded { items: vec![1u8] },
        &[
            Token::Struct {
                name: "Bounded",
                len: 1,
            },
            Token::Str("items"),
            Token::Seq { len: Some(1) },
            Token::U8(1),
            Token::SeqEnd,
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Unbounded::<Opaque, Opaque> {
            skipped: Opaque,
            marker: PhantomData,
        },
        &[
            Token::Struct {
                name: "Unbounded",
                len: 1,
            },
            Token::Str("marker"),
            Token::UnitStruct {
                name: "PhantomData",
            },
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &SkippedNewtype(4u8),
        &[
            Token::NewtypeStruct {
                name: "SkippedNewtype",
            },
            Token::U8(4),
        ],
    );
    assert_ser_tokens(
        &Associated::<Opaque> { item: 1 },
        &[
            Token::Struct {
                name: "Associated",
                len: 1,
            },
            Token::Str("item"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &ContainerBound::<Opaque> { items: vec![] },
        &[
            Token::Struct {
                name: "ContainerBound",
                len: 1,
            },
            Token::Str("items"),
            Token::Seq { len: Some(0) },
            Token::SeqEnd,
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &FieldBound::<Opaque, bool> {
            items: vec![],
            other: false,
        },
        &[
            Token::Struct {
                name: "FieldBound",
                len: 2,
            },
            Token::Str("items"),
            Token::Seq { len: Some(0) },
            Token::SeqEnd,
            Token::Str("other"),
            Token::Bool(false),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Recursive {
            value: 1u8,
            next: Some(Box::new(Recursive {
                value: 2,
                next: None,
            })),
        },
        &[
            Token::Struct {
                name: "Recursive",
                len: 2,
            },
            Token::Str("value"),
            Token::U8(1),
            Token::Str("next"),
            Token::Some,
            Token::Struct {
                name: "Recursive",
                len: 2,
            },
            Token::Str("value"),
            Token::U8(2),
            Token::Str("next"),
            Token::None,
            Token::StructEnd,
            Token::StructEnd,
        ],
    );
}

// --- lints and paths: these compile under `deny(warnings)` ---

#[derive(Serialize)]
#[deprecated(note = "kept for old callers")]
struct Deprecated {
    a: u8,
}

#[derive(Serialize)]
struct DeprecatedField {
    #[deprecated]
    a: u8,
}

mod runtime {
    pub use tamro::*;
}

#[derive(Serialize)]
#[tamro(crate = "crate::runtime")]
struct CratePath {
    a: u8,
}

#[test]
#[allow(deprecated)]
fn deprecated_items_and_crate_paths_serialize() {
    let one_field = |name| {
        [
            Token::Struct { name, len: 1 },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ]
    };
    assert_ser_tokens(&Deprecated { a: 1 }, &one_field("Deprecated"));
    assert_ser_tokens(&DeprecatedField { a: 1 }, &one_field("DeprecatedField"));
    assert_ser_tokens(&CratePath { a: 1 }, &one_field("CratePath"));
}
