//! Serialize derived on enums in every tagging mode, run through the token format.
#![deny(warnings)]

use std::collections::BTreeMap;

use tamro::Serializer;
use tamro_derive::Serialize;
use tamro_test::{assert_ser_error, assert_ser_tokens, Error, Token};

/// Not `Serialize`: a parameter instantiated with it shows that it got no bound.
pub struct Opaque;

#[derive(Serialize)]
struct Inner {
    x: u8,
}

fn is_zero(value: &u8) -> bool {
    *value == 0
}

fn as_str<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&value.to_string())
}

fn unit_as_str<S: Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str("unit")
}

fn anything_as_unit<T, S: Serializer>(_: &T, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_unit()
}

fn pair_as_sum<S: Serializer>(a: &u8, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u16(u16::from(*a) + u16::from(*b))
}

// Writes a one-entry map, so that an internal tag can be added to it.
fn named_as_map<S: Serializer>(a: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    use tamro::ser::SerializeMap;
    let mut map = serializer.serialize_map(Some(1))?;
    map.serialize_entry("sum", a)?;
    map.end()
}

fn unit_variant(name: &'static str, index: u32, variant: &'static str) -> Token {
    Token::UnitVariant {
        name,
        index,
        variant,
    }
}

fn skipped_error(text: &str) -> Error {
    Error::Custom(text.to_string())
}

// --- externally tagged ---

#[derive(Serialize)]
enum External {
    Unit,
    Newtype(u8),
    Tuple(u8, #[tamro(skip_serializing_if = "is_zero")] u8),
    Struct {
        a: u8,
        #[tamro(skip_serializing)]
        #[allow(dead_code)]
        b: Opaque,
    },
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    Skipped(Opaque),
    // Keeps its declared index after the skipped variant.
    #[tamro(rename = "renamed")]
    Last,
    NewtypeSkipped(
        #[tamro(skip_serializing)]
        #[allow(dead_code)]
        Opaque,
    ),
    FieldWith(#[tamro(serialize_with = "as_str")] u8),
    #[tamro(serialize_with = "unit_as_str")]
    UnitWith,
    #[tamro(serialize_with = "pair_as_sum")]
    TupleWith(u8, u8),
    EmptyTuple(),
    EmptyStruct {},
}

#[test]
fn externally_tagged_variants_write_their_name_and_index() {
    assert_ser_tokens(&External::Unit, &[unit_variant("External", 0, "Unit")]);
    assert_ser_tokens(
        &External::Newtype(1),
        &[
            Token::NewtypeVariant {
                name: "External",
                index: 1,
                variant: "Newtype",
            },
            Token::U8(1),
        ],
    );
    for (second, len, tail) in [(2, 2, &[Token::U8(2)][..]), (0, 1, &[][..])] {
        let mut expected = vec![
            Token::TupleVariant {
                name: "External",
                index: 2,
                variant: "Tuple",
                len,
            },
            Token::U8(1),
        ];
        expected.extend_from_slice(tail);
        expected.push(Token::TupleVariantEnd);
        assert_ser_tokens(&External::Tuple(1, second), &expected);
    }
    assert_ser_tokens(
        &External::Struct { a: 1, b: Opaque },
        &[
            Token::StructVariant {
                name: "External",
                index: 3,
                variant: "Struct",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructVariantEnd,
        ],
    );
    assert_ser_tokens(&External::Last, &[unit_variant("External", 5, "renamed")]);
    assert_ser_tokens(
        &External::NewtypeSkipped(Opaque),
        &[unit_variant("External", 6, "NewtypeSkipped")],
    );
    assert_ser_tokens(
        &External::FieldWith(3),
        &[
            Token::NewtypeVariant {
                name: "External",
                index: 7,
                variant: "FieldWith",
            },
            Token::Str("3"),
        ],
    );
    assert_ser_tokens(
        &External::UnitWith,
        &[
            Token::NewtypeVariant {
                name: "External",
                index: 8,
                variant: "UnitWith",
            },
            Token::Str("unit"),
        ],
    );
    assert_ser_tokens(
        &External::TupleWith(2, 3),
        &[
            Token::NewtypeVariant {
                name: "External",
                index: 9,
                variant: "TupleWith",
            },
            Token::U16(5),
        ],
    );
    assert_ser_tokens(
        &External::EmptyTuple(),
        &[
            Token::TupleVariant {
                name: "External",
                index: 10,
                variant: "EmptyTuple",
                len: 0,
            },
            Token::TupleVariantEnd,
        ],
    );
    assert_ser_tokens(
        &External::EmptyStruct {},
        &[
            Token::StructVariant {
                name: "External",
                index: 11,
                variant: "EmptyStruct",
                len: 0,
            },
            Token::StructVariantEnd,
        ],
    );
}

#[test]
fn a_skipped_variant_is_refused_when_serializing() {
    assert_ser_error(
        &External::Skipped(Opaque),
        skipped_error("the enum variant External::Skipped cannot be serialized"),
    );
    assert_ser_error(
        &Internal::Skipped { a: 1 },
        skipped_error("the enum variant Internal::Skipped cannot be serialized"),
    );
    assert_ser_error(
        &Adjacent::<bool>::Skipped,
        skipped_error("the enum variant Adjacent::Skipped cannot be serialized"),
    );
    assert_ser_error(
        &Untagged::Skipped(1, 2),
        skipped_error("the enum variant Untagged::Skipped cannot be serialized"),
    );
}

// --- internally tagged ---

#[derive(Serialize)]
#[tamro(tag = "type", rename_all_fields = "camelCase")]
#[allow(non_camel_case_types)]
enum Internal {
    Unit,
    Struct {
        field_one: u8,
        #[tamro(skip_serializing_if = "is_zero")]
        field_two: u8,
    },
    HoldsStruct(Inner),
    HoldsMap(BTreeMap<&'static str, u8>),
    HoldsInteger(u8),
    NewtypeSkipped(
        #[tamro(skip_serializing)]
        #[allow(dead_code)]
        Opaque,
    ),
    #[tamro(serialize_with = "named_as_map")]
    StructWith {
        a: u8,
    },
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    Skipped {
        a: u8,
    },
    r#type(u8),
}

#[test]
fn internally_tagged_variants_carry_the_tag_first() {
    assert_ser_tokens(
        &Internal::Unit,
        &[
            Token::Struct {
                name: "Internal",
                len: 1,
            },
            Token::Str("type"),
            Token::Str("Unit"),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::Struct {
            field_one: 1,
            field_two: 2,
        },
        &[
            Token::Struct {
                name: "Internal",
                len: 3,
            },
            Token::Str("type"),
            Token::Str("Struct"),
            Token::Str("fieldOne"),
            Token::U8(1),
            Token::Str("fieldTwo"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::Struct {
            field_one: 1,
            field_two: 0,
        },
        &[
            Token::Struct {
                name: "Internal",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("Struct"),
            Token::Str("fieldOne"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::HoldsStruct(Inner { x: 1 }),
        &[
            Token::Struct {
                name: "Inner",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("HoldsStruct"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::HoldsMap(BTreeMap::from([("k", 1)])),
        &[
            Token::Map { len: Some(2) },
            Token::Str("type"),
            Token::Str("HoldsMap"),
            Token::Str("k"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::NewtypeSkipped(Opaque),
        &[
            Token::Struct {
                name: "Internal",
                len: 1,
            },
            Token::Str("type"),
            Token::Str("NewtypeSkipped"),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::StructWith { a: 4 },
        &[
            Token::Map { len: Some(2) },
            Token::Str("type"),
            Token::Str("StructWith"),
            Token::Str("sum"),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
}

#[test]
fn an_internally_tagged_newtype_of_another_shape_names_the_source_identifiers() {
    assert_ser_error(
        &Internal::HoldsInteger(1),
        Error::Custom(
            "cannot serialize tagged newtype variant Internal::HoldsInteger containing an integer"
                .to_string(),
        ),
    );
    assert_ser_error(
        &Internal::r#type(1),
        Error::Custom(
            "cannot serialize tagged newtype variant Internal::r#type containing an integer"
                .to_string(),
        ),
    );
}

// --- adjacently tagged ---

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
enum Adjacent<T> {
    Unit,
    Newtype(u8),
    Tuple(
        u8,
        #[tamro(skip_serializing)]
        #[allow(dead_code)]
        Opaque,
        T,
    ),
    Struct {
        a: u8,
    },
    FieldWith(#[tamro(serialize_with = "as_str")] u8),
    #[tamro(serialize_with = "unit_as_str")]
    UnitWith,
    #[tamro(serialize_with = "pair_as_sum")]
    TupleWith(u8, u8),
    #[tamro(skip_serializing)]
    Skipped,
}

fn adjacent(index: u32, variant: &'static str, content: &[Token]) -> Vec<Token> {
    let mut tokens = vec![
        Token::Struct {
            name: "Adjacent",
            len: if content.is_empty() { 1 } else { 2 },
        },
        Token::Str("t"),
        unit_variant("Adjacent", index, variant),
    ];
    if !content.is_empty() {
        tokens.push(Token::Str("c"));
        tokens.extend_from_slice(content);
    }
    tokens.push(Token::StructEnd);
    tokens
}

#[test]
fn adjacently_tagged_variants_write_tag_then_content() {
    type A = Adjacent<bool>;
    assert_ser_tokens(&A::Unit, &adjacent(0, "Unit", &[]));
    assert_ser_tokens(&A::Newtype(1), &adjacent(1, "Newtype", &[Token::U8(1)]));
    assert_ser_tokens(
        &A::Tuple(1, Opaque, true),
        &adjacent(
            2,
            "Tuple",
            &[
                Token::Tuple { len: 2 },
                Token::U8(1),
                Token::Bool(true),
                Token::TupleEnd,
            ],
        ),
    );
    assert_ser_tokens(
        &A::Struct { a: 1 },
        &adjacent(
            3,
            "Struct",
            &[
                Token::Struct {
                    name: "Struct",
                    len: 1,
                },
                Token::Str("a"),
                Token::U8(1),
                Token::StructEnd,
            ],
        ),
    );
    assert_ser_tokens(
        &A::FieldWith(3),
        &adjacent(4, "FieldWith", &[Token::Str("3")]),
    );
    assert_ser_tokens(
        &A::UnitWith,
        &adjacent(5, "UnitWith", &[Token::Str("unit")]),
    );
    assert_ser_tokens(
        &A::TupleWith(2, 3),
        &adjacent(6, "TupleWith", &[Token::U16(5)]),
    );
}

// --- untagged ---

#[derive(Serialize)]
#[tamro(untagged)]
enum Untagged {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
    Struct {
        a: u8,
    },
    FieldWith(#[tamro(serialize_with = "as_str")] u8),
    #[tamro(serialize_with = "pair_as_sum")]
    TupleWith(u8, u8),
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    Skipped(u8, u8),
}

#[test]
fn untagged_variants_write_their_content_alone() {
    assert_ser_tokens(&Untagged::Unit, &[Token::Unit]);
    assert_ser_tokens(&Untagged::Newtype(1), &[Token::U8(1)]);
    assert_ser_tokens(
        &Untagged::Tuple(1, 2),
        &[
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
    );
    assert_ser_tokens(
        &Untagged::Struct { a: 1 },
        &[
            Token::Struct {
                name: "Untagged",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(&Untagged::FieldWith(3), &[Token::Str("3")]);
    assert_ser_tokens(&Untagged::TupleWith(2, 3), &[Token::U16(5)]);
}

// An untagged tail after tagged variants, in each tagging mode.
#[derive(Serialize)]
enum ExternalMixed {
    Tagged(u8),
    #[tamro(untagged)]
    Loose(u8),
}

#[derive(Serialize)]
#[tamro(tag = "type")]
enum InternalMixed {
    Tagged {
        a: u8,
    },
    #[tamro(untagged)]
    Loose {
        a: u8,
    },
}

#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
enum AdjacentMixed {
    Tagged,
    #[tamro(untagged)]
    Loose,
}

#[test]
fn untagged_variants_of_a_tagged_enum_write_their_content_alone() {
    assert_ser_tokens(
        &ExternalMixed::Tagged(1),
        &[
            Token::NewtypeVariant {
                name: "ExternalMixed",
                index: 0,
                variant: "Tagged",
            },
            Token::U8(1),
        ],
    );
    assert_ser_tokens(&ExternalMixed::Loose(1), &[Token::U8(1)]);
    assert_ser_tokens(
        &InternalMixed::Tagged { a: 1 },
        &[
            Token::Struct {
                name: "InternalMixed",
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
        &InternalMixed::Loose { a: 1 },
        &[
            Token::Struct {
                name: "InternalMixed",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &AdjacentMixed::Tagged,
        &[
            Token::Struct {
                name: "AdjacentMixed",
                len: 1,
            },
            Token::Str("t"),
            unit_variant("AdjacentMixed", 0, "Tagged"),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(&AdjacentMixed::Loose, &[Token::Unit]);
}

// --- struct variants with flattened fields, in each mode ---

macro_rules! flatten_enum {
    ($name:ident $(, $($attr:tt)*)?) => {
        #[derive(Serialize)]
        $(#[tamro($($attr)*)])?
        enum $name {
            Flat {
                a: u8,
                #[tamro(flatten)]
                inner: Inner,
                #[tamro(skip_serializing)]
                #[allow(dead_code)]
                skipped: Opaque,
            },
            // Every field skipped, the flattened one too.
            AllSkipped {
                #[tamro(flatten, skip_serializing)]
                #[allow(dead_code)]
                inner: Inner,
            },
        }
    };
}

flatten_enum!(FlatExternal);
flatten_enum!(FlatInternal, tag = "type");
flatten_enum!(FlatAdjacent, tag = "t", content = "c");
flatten_enum!(FlatUntagged, untagged);

fn flat_map(tag: Option<(&'static str, &'static str)>) -> Vec<Token> {
    let mut tokens = vec![Token::Map { len: None }];
    if let Some((key, value)) = tag {
        tokens.extend([Token::Str(key), Token::Str(value)]);
    }
    tokens.extend([
        Token::Str("a"),
        Token::U8(1),
        Token::Str("x"),
        Token::U8(2),
        Token::MapEnd,
    ]);
    tokens
}

#[test]
fn struct_variants_with_flattened_fields_write_a_map() {
    let inner = || Inner { x: 2 };
    let mut external = vec![Token::NewtypeVariant {
        name: "FlatExternal",
        index: 0,
        variant: "Flat",
    }];
    external.extend(flat_map(None));
    assert_ser_tokens(
        &FlatExternal::Flat {
            a: 1,
            inner: inner(),
            skipped: Opaque,
        },
        &external,
    );
    assert_ser_tokens(
        &FlatInternal::Flat {
            a: 1,
            inner: inner(),
            skipped: Opaque,
        },
        &flat_map(Some(("type", "Flat"))),
    );
    let mut adjacent = vec![
        Token::Struct {
            name: "FlatAdjacent",
            len: 2,
        },
        Token::Str("t"),
        unit_variant("FlatAdjacent", 0, "Flat"),
        Token::Str("c"),
    ];
    adjacent.extend(flat_map(None));
    adjacent.push(Token::StructEnd);
    assert_ser_tokens(
        &FlatAdjacent::Flat {
            a: 1,
            inner: inner(),
            skipped: Opaque,
        },
        &adjacent,
    );
    assert_ser_tokens(
        &FlatUntagged::Flat {
            a: 1,
            inner: inner(),
            skipped: Opaque,
        },
        &flat_map(None),
    );

    assert_ser_tokens(
        &FlatInternal::AllSkipped { inner: inner() },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("AllSkipped"),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &FlatUntagged::AllSkipped { inner: inner() },
        &[Token::Map { len: None }, Token::MapEnd],
    );
    assert_ser_tokens(
        &FlatExternal::AllSkipped { inner: inner() },
        &[
            Token::NewtypeVariant {
                name: "FlatExternal",
                index: 1,
                variant: "AllSkipped",
            },
            Token::Map { len: None },
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &FlatAdjacent::AllSkipped { inner: inner() },
        &[
            Token::Struct {
                name: "FlatAdjacent",
                len: 2,
            },
            Token::Str("t"),
            unit_variant("FlatAdjacent", 1, "AllSkipped"),
            Token::Str("c"),
            Token::Map { len: None },
            Token::MapEnd,
            Token::StructEnd,
        ],
    );
}

// --- generics ---

// `T` is only in a skipped variant and `U` only behind a variant's own function: neither is
// bounded.
#[derive(Serialize)]
enum Generic<T, U, V> {
    #[tamro(skip_serializing)]
    #[allow(dead_code)]
    Skipped(T),
    #[tamro(serialize_with = "anything_as_unit")]
    #[allow(dead_code)]
    With(U),
    Value(V),
}

#[test]
fn variant_type_parameters_are_bounded_only_where_serialized() {
    assert_ser_tokens(
        &Generic::<Opaque, Opaque, u8>::Value(1),
        &[
            Token::NewtypeVariant {
                name: "Generic",
                index: 2,
                variant: "Value",
            },
            Token::U8(1),
        ],
    );
    assert_ser_tokens(
        &Generic::<Opaque, Opaque, u8>::With(Opaque),
        &[
            Token::NewtypeVariant {
                name: "Generic",
                index: 1,
                variant: "With",
            },
            Token::Unit,
        ],
    );
}

// The hidden types of the wrappers carry the enum's parameters, bounds and where clause.
#[derive(Serialize)]
#[tamro(tag = "t", content = "c")]
enum AdjacentGeneric<'a, T: Clone>
where
    T: Copy,
{
    Pair(&'a str, T),
    Flat {
        #[tamro(flatten)]
        inner: Inner,
        value: T,
    },
}

#[derive(Serialize)]
enum ExternalGeneric<'a, T>
where
    T: Copy,
{
    Flat {
        #[tamro(flatten)]
        inner: Inner,
        value: &'a T,
    },
    #[tamro(serialize_with = "pair_as_sum")]
    With(u8, u8),
}

#[derive(Serialize)]
enum Tree {
    Leaf(u8),
    Node(Vec<Self>),
}

#[test]
fn generic_wrappers_and_self_types_serialize() {
    assert_ser_tokens(
        &AdjacentGeneric::Pair("x", 1u8),
        &[
            Token::Struct {
                name: "AdjacentGeneric",
                len: 2,
            },
            Token::Str("t"),
            unit_variant("AdjacentGeneric", 0, "Pair"),
            Token::Str("c"),
            Token::Tuple { len: 2 },
            Token::Str("x"),
            Token::U8(1),
            Token::TupleEnd,
            Token::StructEnd,
        ],
    );
    let flat: AdjacentGeneric<u8> = AdjacentGeneric::Flat {
        inner: Inner { x: 1 },
        value: 2,
    };
    assert_ser_tokens(
        &flat,
        &[
            Token::Struct {
                name: "AdjacentGeneric",
                len: 2,
            },
            Token::Str("t"),
            unit_variant("AdjacentGeneric", 1, "Flat"),
            Token::Str("c"),
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("value"),
            Token::U8(2),
            Token::MapEnd,
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &ExternalGeneric::Flat {
            inner: Inner { x: 1 },
            value: &2u8,
        },
        &[
            Token::NewtypeVariant {
                name: "ExternalGeneric",
                index: 0,
                variant: "Flat",
            },
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("value"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &ExternalGeneric::<'_, u8>::With(1, 2),
        &[
            Token::NewtypeVariant {
                name: "ExternalGeneric",
                index: 1,
                variant: "With",
            },
            Token::U16(3),
        ],
    );
    assert_ser_tokens(
        &Tree::Node(vec![Tree::Leaf(1)]),
        &[
            Token::NewtypeVariant {
                name: "Tree",
                index: 1,
                variant: "Node",
            },
            Token::Seq { len: Some(1) },
            Token::NewtypeVariant {
                name: "Tree",
                index: 0,
                variant: "Leaf",
            },
            Token::U8(1),
            Token::SeqEnd,
        ],
    );
}

// --- remote ---

mod other {
    pub enum Choice<T> {
        Left(T),
        Right { value: T },
        Neither,
    }
}

#[derive(Serialize)]
#[tamro(remote = "other::Choice")]
enum ChoiceDef<T> {
    Left(T),
    Right { value: T },
    Neither,
}

// A foreign enum that may grow: the mirror lists the variants known today.
#[derive(Serialize)]
#[tamro(remote = "std::sync::atomic::Ordering")]
#[non_exhaustive]
enum OrderingDef {
    Relaxed,
    Release,
    Acquire,
    AcqRel,
    SeqCst,
}

// Arguments in the remote path: the patterns name `other::Choice::<u8>::Left`.
#[derive(Serialize)]
#[tamro(remote = "other::Choice<u8>")]
enum ChoiceU8Def {
    Left(u8),
    Right { value: u8 },
    Neither,
}

#[derive(Serialize)]
struct UsesRemotes {
    #[tamro(with = "ChoiceU8Def")]
    bytes: other::Choice<u8>,
    #[tamro(with = "ChoiceDef")]
    left: other::Choice<u8>,
    #[tamro(with = "ChoiceDef")]
    right: other::Choice<u8>,
    #[tamro(with = "ChoiceDef")]
    neither: other::Choice<u8>,
    #[tamro(with = "OrderingDef")]
    ordering: std::sync::atomic::Ordering,
}

#[test]
fn remote_enums_serialize_the_foreign_enum() {
    assert_ser_tokens(
        &UsesRemotes {
            bytes: other::Choice::Left(9),
            left: other::Choice::Left(1),
            right: other::Choice::Right { value: 2 },
            neither: other::Choice::Neither,
            ordering: std::sync::atomic::Ordering::AcqRel,
        },
        &[
            Token::Struct {
                name: "UsesRemotes",
                len: 5,
            },
            Token::Str("bytes"),
            Token::NewtypeVariant {
                name: "ChoiceU8Def",
                index: 0,
                variant: "Left",
            },
            Token::U8(9),
            Token::Str("left"),
            Token::NewtypeVariant {
                name: "ChoiceDef",
                index: 0,
                variant: "Left",
            },
            Token::U8(1),
            Token::Str("right"),
            Token::StructVariant {
                name: "ChoiceDef",
                index: 1,
                variant: "Right",
                len: 1,
            },
            Token::Str("value"),
            Token::U8(2),
            Token::StructVariantEnd,
            Token::Str("neither"),
            unit_variant("ChoiceDef", 2, "Neither"),
            Token::Str("ordering"),
            unit_variant("OrderingDef", 3, "AcqRel"),
            Token::StructEnd,
        ],
    );
}

// --- compiles under `deny(warnings)` ---

#[derive(Serialize)]
pub enum Empty {}

#[derive(Serialize)]
pub enum WithDeprecatedVariant {
    #[deprecated]
    Old,
    New,
}

#[test]
#[allow(deprecated)]
fn a_deprecated_variant_serializes() {
    assert_ser_tokens(
        &WithDeprecatedVariant::Old,
        &[unit_variant("WithDeprecatedVariant", 0, "Old")],
    );
    assert_ser_tokens(
        &WithDeprecatedVariant::New,
        &[unit_variant("WithDeprecatedVariant", 1, "New")],
    );
}
