//! Every runtime path that generated `Serialize` code names, called with the argument lists the
//! generator writes, in hand-written expansions of the generator's shapes. Compiling this file
//! is the check of the paths and signatures; running it checks what the helpers write.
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
use tamro_test::{assert_ser_error, assert_ser_tokens, Error, Token};

// --- structs: plain (with a skip test), map with a flattened field, tuple, newtype, unit ---

pub struct Plain {
    a: u8,
    b: Vec<u8>,
}

#[doc(hidden)]
#[allow(
    non_upper_case_globals,
    unused_attributes,
    unused_qualifications,
    clippy::absolute_paths
)]
const _: () = {
    #[allow(unused_extern_crates, clippy::useless_attribute)]
    extern crate tamro as _tamro;
    _tamro::__require_tamro_not_tamro_core!();

    #[automatically_derived]
    impl _tamro::Serialize for Plain {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state = _tamro::Serializer::serialize_struct(
                __serializer,
                "Plain",
                false as usize + 1 + if Vec::is_empty(&self.b) { 0 } else { 1 },
            )?;
            _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "a", &self.a)?;
            if !Vec::is_empty(&self.b) {
                _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "b", &self.b)?;
            } else {
                _tamro::ser::SerializeStruct::skip_field(&mut __tamro_state, "b")?;
            }
            _tamro::ser::SerializeStruct::end(__tamro_state)
        }
    }
};

pub struct Flat {
    a: u8,
    extra: BTreeMap<String, u8>,
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for Flat {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_map(__serializer, _tamro::__private229::None)?;
            _tamro::ser::SerializeMap::serialize_entry(&mut __tamro_state, "a", &self.a)?;
            _tamro::Serialize::serialize(
                &&self.extra,
                _tamro::__private229::ser::FlatMapSerializer(&mut __tamro_state),
            )?;
            _tamro::ser::SerializeMap::end(__tamro_state)
        }
    }
};

pub struct Pair(u8, #[allow(dead_code)] u8, u8);
pub struct Newtype(u8);
pub struct Unit;

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for Pair {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_tuple_struct(__serializer, "Pair", 0 + 1 + 1)?;
            _tamro::ser::SerializeTupleStruct::serialize_field(&mut __tamro_state, &self.0)?;
            _tamro::ser::SerializeTupleStruct::serialize_field(&mut __tamro_state, &self.2)?;
            _tamro::ser::SerializeTupleStruct::end(__tamro_state)
        }
    }
    impl _tamro::Serialize for Newtype {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            _tamro::Serializer::serialize_newtype_struct(__serializer, "Newtype", &self.0)
        }
    }
    impl _tamro::Serialize for Unit {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            _tamro::Serializer::serialize_unit_struct(__serializer, "Unit")
        }
    }
};

#[test]
fn struct_shapes_write_their_tokens() {
    assert_ser_tokens(
        &Plain { a: 1, b: vec![] },
        &[
            Token::Struct {
                name: "Plain",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Flat {
            a: 1,
            extra: BTreeMap::from([("x".to_owned(), 2)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &Pair(1, 2, 3),
        &[
            Token::TupleStruct {
                name: "Pair",
                len: 2,
            },
            Token::U8(1),
            Token::U8(3),
            Token::TupleStructEnd,
        ],
    );
    assert_ser_tokens(
        &Newtype(7),
        &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(7)],
    );
    assert_ser_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
}

// --- enums: every tagging mode, serialize_with, skipped and flattened variants ---

pub enum External {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
    Skipped,
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for External {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *self {
                External::A => {
                    _tamro::Serializer::serialize_unit_variant(__serializer, "External", 0u32, "A")
                }
                External::B(ref __field0) => _tamro::Serializer::serialize_newtype_variant(
                    __serializer,
                    "External",
                    1u32,
                    "B",
                    __field0,
                ),
                External::C(ref __field0, ref __field1) => {
                    let mut __tamro_state = _tamro::Serializer::serialize_tuple_variant(
                        __serializer,
                        "External",
                        2u32,
                        "C",
                        0 + 1 + 1,
                    )?;
                    _tamro::ser::SerializeTupleVariant::serialize_field(
                        &mut __tamro_state,
                        __field0,
                    )?;
                    _tamro::ser::SerializeTupleVariant::serialize_field(
                        &mut __tamro_state,
                        __field1,
                    )?;
                    _tamro::ser::SerializeTupleVariant::end(__tamro_state)
                }
                External::D { ref x } => {
                    let mut __tamro_state = _tamro::Serializer::serialize_struct_variant(
                        __serializer,
                        "External",
                        3u32,
                        "D",
                        0 + 1,
                    )?;
                    if !u8::eq(x, &0) {
                        _tamro::ser::SerializeStructVariant::serialize_field(
                            &mut __tamro_state,
                            "x",
                            x,
                        )?;
                    } else {
                        _tamro::ser::SerializeStructVariant::skip_field(&mut __tamro_state, "x")?;
                    }
                    _tamro::ser::SerializeStructVariant::end(__tamro_state)
                }
                External::Skipped => _tamro::__private229::Err(_tamro::ser::Error::custom(
                    "the enum variant External::Skipped cannot be serialized",
                )),
            }
        }
    }
};

#[test]
fn externally_tagged_variants_write_their_tokens() {
    assert_ser_tokens(
        &External::A,
        &[Token::UnitVariant {
            name: "External",
            index: 0,
            variant: "A",
        }],
    );
    assert_ser_tokens(
        &External::B(5),
        &[
            Token::NewtypeVariant {
                name: "External",
                index: 1,
                variant: "B",
            },
            Token::U8(5),
        ],
    );
    assert_ser_tokens(
        &External::C(1, 2),
        &[
            Token::TupleVariant {
                name: "External",
                index: 2,
                variant: "C",
                len: 2,
            },
            Token::U8(1),
            Token::U8(2),
            Token::TupleVariantEnd,
        ],
    );
    assert_ser_tokens(
        &External::D { x: 0 },
        &[
            Token::StructVariant {
                name: "External",
                index: 3,
                variant: "D",
                len: 1,
            },
            Token::StructVariantEnd,
        ],
    );
    assert_ser_error(
        &External::Skipped,
        Error::Custom("the enum variant External::Skipped cannot be serialized".to_owned()),
    );
}

pub struct Inner {
    n: u8,
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for Inner {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_struct(__serializer, "Inner", false as usize + 1)?;
            _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "n", &self.n)?;
            _tamro::ser::SerializeStruct::end(__tamro_state)
        }
    }
};

pub enum Internal {
    Unit,
    Wrap(Inner),
    WrapNumber(u8),
    Fields { x: u8 },
    Flattened { x: u8, rest: BTreeMap<String, u8> },
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for Internal {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *self {
                Internal::Unit => {
                    let mut __struct =
                        _tamro::Serializer::serialize_struct(__serializer, "Internal", 1)?;
                    _tamro::ser::SerializeStruct::serialize_field(&mut __struct, "type", "Unit")?;
                    _tamro::ser::SerializeStruct::end(__struct)
                }
                Internal::Wrap(ref __field0) => {
                    _tamro::__private229::ser::serialize_tagged_newtype(
                        __serializer,
                        "Internal",
                        "Wrap",
                        "type",
                        "Wrap",
                        __field0,
                    )
                }
                Internal::WrapNumber(ref __field0) => {
                    _tamro::__private229::ser::serialize_tagged_newtype(
                        __serializer,
                        "Internal",
                        "WrapNumber",
                        "type",
                        "WrapNumber",
                        __field0,
                    )
                }
                Internal::Fields { ref x } => {
                    let mut __tamro_state =
                        _tamro::Serializer::serialize_struct(__serializer, "Internal", 0 + 1 + 1)?;
                    _tamro::ser::SerializeStruct::serialize_field(
                        &mut __tamro_state,
                        "type",
                        "Fields",
                    )?;
                    _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "x", x)?;
                    _tamro::ser::SerializeStruct::end(__tamro_state)
                }
                Internal::Flattened { ref x, ref rest } => {
                    let mut __tamro_state = _tamro::Serializer::serialize_map(
                        __serializer,
                        _tamro::__private229::None,
                    )?;
                    _tamro::ser::SerializeMap::serialize_entry(
                        &mut __tamro_state,
                        "type",
                        "Flattened",
                    )?;
                    _tamro::ser::SerializeMap::serialize_entry(&mut __tamro_state, "x", x)?;
                    _tamro::Serialize::serialize(
                        &rest,
                        _tamro::__private229::ser::FlatMapSerializer(&mut __tamro_state),
                    )?;
                    _tamro::ser::SerializeMap::end(__tamro_state)
                }
            }
        }
    }
};

#[test]
fn internally_tagged_variants_put_the_tag_first() {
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
        &Internal::Wrap(Inner { n: 3 }),
        &[
            Token::Struct {
                name: "Inner",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("Wrap"),
            Token::Str("n"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_ser_error(
        &Internal::WrapNumber(3),
        Error::Custom(
            "cannot serialize tagged newtype variant Internal::WrapNumber containing an integer"
                .to_owned(),
        ),
    );
    assert_ser_tokens(
        &Internal::Fields { x: 1 },
        &[
            Token::Struct {
                name: "Internal",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("Fields"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::Flattened {
            x: 1,
            rest: BTreeMap::from([("y".to_owned(), 2)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("Flattened"),
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
}

pub enum Untagged {
    Nothing,
    One(u8),
    Two(u8, u8),
    Named { x: u8 },
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for Untagged {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *self {
                Untagged::Nothing => _tamro::Serializer::serialize_unit(__serializer),
                Untagged::One(ref __field0) => _tamro::Serialize::serialize(__field0, __serializer),
                Untagged::Two(ref __field0, ref __field1) => {
                    let mut __tamro_state =
                        _tamro::Serializer::serialize_tuple(__serializer, 0 + 1 + 1)?;
                    _tamro::ser::SerializeTuple::serialize_element(&mut __tamro_state, __field0)?;
                    _tamro::ser::SerializeTuple::serialize_element(&mut __tamro_state, __field1)?;
                    _tamro::ser::SerializeTuple::end(__tamro_state)
                }
                Untagged::Named { ref x } => {
                    let mut __tamro_state =
                        _tamro::Serializer::serialize_struct(__serializer, "Untagged", 0 + 1)?;
                    _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "x", x)?;
                    _tamro::ser::SerializeStruct::end(__tamro_state)
                }
            }
        }
    }
};

#[test]
fn untagged_variants_write_their_content_alone() {
    assert_ser_tokens(&Untagged::Nothing, &[Token::Unit]);
    assert_ser_tokens(&Untagged::One(4), &[Token::U8(4)]);
    assert_ser_tokens(
        &Untagged::Two(1, 2),
        &[
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
        ],
    );
    assert_ser_tokens(
        &Untagged::Named { x: 1 },
        &[
            Token::Struct {
                name: "Untagged",
                len: 1,
            },
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
}

pub enum Adjacent<T> {
    Unit,
    One(T),
    Two(T, u8),
}

const _: () = {
    extern crate tamro as _tamro;
    impl<T> _tamro::Serialize for Adjacent<T>
    where
        T: _tamro::Serialize,
    {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *self {
                Adjacent::Unit => {
                    let mut __struct =
                        _tamro::Serializer::serialize_struct(__serializer, "Adjacent", 1)?;
                    _tamro::ser::SerializeStruct::serialize_field(
                        &mut __struct,
                        "t",
                        &_tamro::__private229::ser::AdjacentlyTaggedEnumVariant {
                            enum_name: "Adjacent",
                            variant_index: 0u32,
                            variant_name: "Unit",
                        },
                    )?;
                    _tamro::ser::SerializeStruct::end(__struct)
                }
                Adjacent::One(ref __field0) => {
                    let mut __struct =
                        _tamro::Serializer::serialize_struct(__serializer, "Adjacent", 2)?;
                    _tamro::ser::SerializeStruct::serialize_field(
                        &mut __struct,
                        "t",
                        &_tamro::__private229::ser::AdjacentlyTaggedEnumVariant {
                            enum_name: "Adjacent",
                            variant_index: 1u32,
                            variant_name: "One",
                        },
                    )?;
                    _tamro::ser::SerializeStruct::serialize_field(&mut __struct, "c", __field0)?;
                    _tamro::ser::SerializeStruct::end(__struct)
                }
                Adjacent::Two(ref __field0, ref __field1) => {
                    #[doc(hidden)]
                    struct __AdjacentlyTagged<'__a, T: '__a>
                    where
                        T: _tamro::Serialize,
                    {
                        data: (&'__a T, &'__a u8),
                        phantom: _tamro::__private229::PhantomData<Adjacent<T>>,
                    }
                    #[automatically_derived]
                    impl<'__a, T: '__a> _tamro::Serialize for __AdjacentlyTagged<'__a, T>
                    where
                        T: _tamro::Serialize,
                    {
                        fn serialize<__S>(
                            &self,
                            __serializer: __S,
                        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
                        where
                            __S: _tamro::Serializer,
                        {
                            #[allow(unused_variables)]
                            let (__field0, __field1) = self.data;
                            let mut __tamro_state =
                                _tamro::Serializer::serialize_tuple(__serializer, 0 + 1 + 1)?;
                            _tamro::ser::SerializeTuple::serialize_element(
                                &mut __tamro_state,
                                __field0,
                            )?;
                            _tamro::ser::SerializeTuple::serialize_element(
                                &mut __tamro_state,
                                __field1,
                            )?;
                            _tamro::ser::SerializeTuple::end(__tamro_state)
                        }
                    }
                    let mut __struct =
                        _tamro::Serializer::serialize_struct(__serializer, "Adjacent", 2)?;
                    _tamro::ser::SerializeStruct::serialize_field(
                        &mut __struct,
                        "t",
                        &_tamro::__private229::ser::AdjacentlyTaggedEnumVariant {
                            enum_name: "Adjacent",
                            variant_index: 2u32,
                            variant_name: "Two",
                        },
                    )?;
                    _tamro::ser::SerializeStruct::serialize_field(
                        &mut __struct,
                        "c",
                        &__AdjacentlyTagged {
                            data: (__field0, __field1),
                            phantom: _tamro::__private229::PhantomData::<Adjacent<T>>,
                        },
                    )?;
                    _tamro::ser::SerializeStruct::end(__struct)
                }
            }
        }
    }
};

#[test]
fn adjacently_tagged_variants_write_tag_then_content() {
    assert_ser_tokens(
        &Adjacent::<u8>::Unit,
        &[
            Token::Struct {
                name: "Adjacent",
                len: 1,
            },
            Token::Str("t"),
            Token::UnitVariant {
                name: "Adjacent",
                index: 0,
                variant: "Unit",
            },
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Adjacent::Two(1u8, 2),
        &[
            Token::Struct {
                name: "Adjacent",
                len: 2,
            },
            Token::Str("t"),
            Token::UnitVariant {
                name: "Adjacent",
                index: 2,
                variant: "Two",
            },
            Token::Str("c"),
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(2),
            Token::TupleEnd,
            Token::StructEnd,
        ],
    );
}

// --- flattened externally tagged variant, serialize_with, into, remote ---

pub enum FlatVariant {
    V { a: u8, rest: BTreeMap<String, u8> },
}

fn write_twice<S: tamro::Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    tamro::Serialize::serialize(&(u16::from(*value) * 2), serializer)
}

pub struct WithFn {
    a: u8,
}

#[derive(Clone)]
pub struct Celsius(u8);

pub struct Remote {
    pub value: u8,
}

pub struct RemoteMirror {
    value: u8,
}

fn remote_value(remote: &Remote) -> u8 {
    remote.value
}

pub struct ForeignEnumMirror;

#[repr(packed)]
pub struct Packed {
    a: u16,
}

#[non_exhaustive]
pub enum ForeignEnum {
    Known,
    #[allow(dead_code)]
    Unknown,
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for FlatVariant {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *self {
                FlatVariant::V { ref a, ref rest } => {
                    #[doc(hidden)]
                    struct __EnumFlatten<'__a> {
                        data: (&'__a u8, &'__a BTreeMap<String, u8>),
                        phantom: _tamro::__private229::PhantomData<FlatVariant>,
                    }
                    #[automatically_derived]
                    impl<'__a> _tamro::Serialize for __EnumFlatten<'__a> {
                        fn serialize<__S>(
                            &self,
                            __serializer: __S,
                        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
                        where
                            __S: _tamro::Serializer,
                        {
                            let (a, rest) = self.data;
                            let mut __tamro_state = _tamro::Serializer::serialize_map(
                                __serializer,
                                _tamro::__private229::None,
                            )?;
                            _tamro::ser::SerializeMap::serialize_entry(&mut __tamro_state, "a", a)?;
                            _tamro::Serialize::serialize(
                                &rest,
                                _tamro::__private229::ser::FlatMapSerializer(&mut __tamro_state),
                            )?;
                            _tamro::ser::SerializeMap::end(__tamro_state)
                        }
                    }
                    _tamro::Serializer::serialize_newtype_variant(
                        __serializer,
                        "FlatVariant",
                        0u32,
                        "V",
                        &__EnumFlatten {
                            data: (a, rest),
                            phantom: _tamro::__private229::PhantomData::<FlatVariant>,
                        },
                    )
                }
            }
        }
    }

    impl _tamro::Serialize for WithFn {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_struct(__serializer, "WithFn", false as usize + 1)?;
            _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "a", &{
                #[doc(hidden)]
                struct __SerializeWith<'__a> {
                    values: (&'__a u8,),
                    phantom: _tamro::__private229::PhantomData<WithFn>,
                }
                #[automatically_derived]
                impl<'__a> _tamro::Serialize for __SerializeWith<'__a> {
                    fn serialize<__S>(
                        &self,
                        __s: __S,
                    ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
                    where
                        __S: _tamro::Serializer,
                    {
                        write_twice(self.values.0, __s)
                    }
                }
                __SerializeWith {
                    values: (&self.a,),
                    phantom: _tamro::__private229::PhantomData::<WithFn>,
                }
            })?;
            _tamro::ser::SerializeStruct::end(__tamro_state)
        }
    }

    impl _tamro::Serialize for Celsius {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            _tamro::Serialize::serialize(
                &_tamro::__private229::Into::<u16>::into(_tamro::__private229::Clone::clone(self)),
                __serializer,
            )
        }
    }

    impl RemoteMirror {
        pub fn serialize<__S>(
            __self: &Remote,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match _tamro::__private229::None::<&RemoteMirror> {
                _tamro::__private229::Some(RemoteMirror { value: __v0 }) => {}
                _ => {}
            }
            let mut __tamro_state = _tamro::Serializer::serialize_struct(
                __serializer,
                "Remote",
                false as usize + 1 + 1,
            )?;
            _tamro::ser::SerializeStruct::serialize_field(
                &mut __tamro_state,
                "value",
                _tamro::__private229::ser::constrain::<u8>(&__self.value),
            )?;
            _tamro::ser::SerializeStruct::serialize_field(
                &mut __tamro_state,
                "got",
                _tamro::__private229::ser::constrain::<u8>(&remote_value(__self)),
            )?;
            _tamro::ser::SerializeStruct::end(__tamro_state)
        }
    }

    impl ForeignEnumMirror {
        pub fn serialize<__S>(
            __self: &ForeignEnum,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            match *__self {
                ForeignEnum::Known => _tamro::Serializer::serialize_unit_variant(
                    __serializer,
                    "ForeignEnum",
                    0u32,
                    "Known",
                ),
                ref unrecognized => _tamro::__private229::Err(_tamro::ser::Error::custom(
                    _tamro::__private229::ser::CannotSerializeVariant(unrecognized),
                )),
            }
        }
    }

    impl Packed {
        #[allow(dead_code)]
        fn markers() {
            match _tamro::__private229::None::<&Packed> {
                _tamro::__private229::Some(__v @ Packed { a: _ }) => {
                    let _ = _tamro::__private229::ptr::addr_of!(__v.a);
                }
                _ => {}
            }
            match _tamro::__private229::None {
                _tamro::__private229::Some((__v0,)) => {
                    let _ = ForeignEnum::Known;
                    let _: u8 = __v0;
                }
                _ => {}
            }
        }
    }
    impl _tamro::Serialize for Packed {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_struct(__serializer, "Packed", false as usize + 1)?;
            _tamro::ser::SerializeStruct::serialize_field(&mut __tamro_state, "a", &{ self.a })?;
            _tamro::ser::SerializeStruct::end(__tamro_state)
        }
    }
};

impl From<Celsius> for u16 {
    fn from(c: Celsius) -> u16 {
        u16::from(c.0) * 10
    }
}

struct RemoteWrapper<'a>(&'a Remote);
impl tamro::Serialize for RemoteWrapper<'_> {
    fn serialize<S: tamro::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        RemoteMirror::serialize(self.0, serializer)
    }
}

#[test]
fn wrappers_conversions_and_remote_forms_write_their_tokens() {
    assert_ser_tokens(
        &FlatVariant::V {
            a: 1,
            rest: BTreeMap::from([("b".to_owned(), 2)]),
        },
        &[
            Token::NewtypeVariant {
                name: "FlatVariant",
                index: 0,
                variant: "V",
            },
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &WithFn { a: 4 },
        &[
            Token::Struct {
                name: "WithFn",
                len: 1,
            },
            Token::Str("a"),
            Token::U16(8),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(&Celsius(2), &[Token::U16(20)]);
    assert_ser_tokens(
        &RemoteWrapper(&Remote { value: 9 }),
        &[
            Token::Struct {
                name: "Remote",
                len: 2,
            },
            Token::Str("value"),
            Token::U8(9),
            Token::Str("got"),
            Token::U8(9),
            Token::StructEnd,
        ],
    );
    let mut serializer = tamro_test::Serializer::new();
    let error = ForeignEnumMirror::serialize(&ForeignEnum::Unknown, &mut serializer).unwrap_err();
    assert!(
        matches!(error, Error::Custom(ref m) if m.starts_with("enum variant cannot be serialized")),
        "{:?}",
        error
    );
    assert_ser_tokens(
        &Packed { a: 3 },
        &[
            Token::Struct {
                name: "Packed",
                len: 1,
            },
            Token::Str("a"),
            Token::U16(3),
            Token::StructEnd,
        ],
    );
}

pub struct FlatStruct {
    a: u8,
    inner: Inner,
    choice: External,
}

const _: () = {
    extern crate tamro as _tamro;
    impl _tamro::Serialize for FlatStruct {
        fn serialize<__S>(
            &self,
            __serializer: __S,
        ) -> _tamro::__private229::Result<__S::Ok, __S::Error>
        where
            __S: _tamro::Serializer,
        {
            let mut __tamro_state =
                _tamro::Serializer::serialize_map(__serializer, _tamro::__private229::None)?;
            _tamro::ser::SerializeMap::serialize_entry(&mut __tamro_state, "a", &self.a)?;
            _tamro::Serialize::serialize(
                &&self.inner,
                _tamro::__private229::ser::FlatMapSerializer(&mut __tamro_state),
            )?;
            _tamro::Serialize::serialize(
                &&self.choice,
                _tamro::__private229::ser::FlatMapSerializer(&mut __tamro_state),
            )?;
            _tamro::ser::SerializeMap::end(__tamro_state)
        }
    }
};

#[test]
fn flattened_structs_and_variants_become_entries_of_the_outer_map() {
    let entries = |choice: &'static [Token]| {
        let mut tokens = vec![
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("n"),
            Token::U8(2),
        ];
        tokens.extend_from_slice(choice);
        tokens.push(Token::MapEnd);
        tokens
    };
    assert_ser_tokens(
        &FlatStruct {
            a: 1,
            inner: Inner { n: 2 },
            choice: External::B(3),
        },
        &entries(&[Token::Str("B"), Token::U8(3)]),
    );
    assert_ser_tokens(
        &FlatStruct {
            a: 1,
            inner: Inner { n: 2 },
            choice: External::A,
        },
        &entries(&[Token::Str("A"), Token::Unit]),
    );
    assert_ser_error(
        &FlatStruct {
            a: 1,
            inner: Inner { n: 2 },
            choice: External::C(1, 2),
        },
        Error::Custom("can only flatten structs and maps (got a tuple variant)".to_owned()),
    );
}
