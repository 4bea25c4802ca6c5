//! A library that shadows every name derived code could reach for without its own paths: the
//! standard items the prelude brings, modules named `core` and `std`, and the names of the
//! derives' helper types. Items derive at the root and in a module without the prelude. Compiled
//! by `tests/hygiene.rs` with `-D warnings`, and, for the kinds of item whose impls the derives
//! generate (`--cfg ser_struct` and the like), run through a round trip.

pub struct Result;
pub struct Option;
pub struct Some;
pub struct None;
pub struct Ok;
pub struct Err;
pub struct Box;
pub struct Vec;
pub struct String;
pub struct Default;
pub struct PhantomData;
pub struct Formatter;
pub struct Into;
pub struct From;
pub struct __Field;
pub struct __Visitor;
pub struct __Seed;
pub struct __FieldVisitor;
pub struct __SerializeWith;
pub struct __DeserializeWith;
pub mod core {}
pub mod std {}
pub mod fmt {}
pub mod _tamro {}

/// Writes and reads a value as it is, through a with-function.
pub mod via {
    pub fn serialize<T: ::tamro::Serialize, S: ::tamro::Serializer>(
        value: &T,
        serializer: S,
    ) -> ::core::result::Result<S::Ok, S::Error> {
        ::tamro::Serialize::serialize(value, serializer)
    }
    pub fn deserialize<'de, T: ::tamro::Deserialize<'de>, D: ::tamro::Deserializer<'de>>(
        deserializer: D,
    ) -> ::core::result::Result<T, D::Error> {
        <T as ::tamro::Deserialize<'de>>::deserialize(deserializer)
    }
}

pub fn seven() -> ::core::option::Option<u8> {
    ::core::option::Option::Some(7)
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(rename_all = "camelCase")]
pub struct AtRoot<'a, T> {
    pub plain: u32,
    pub text: ::std::string::String,
    pub borrowed: &'a str,
    pub maybe: ::core::option::Option<T>,
    pub list: ::std::vec::Vec<T>,
    pub boxed: ::std::boxed::Box<u8>,
    #[tamro(default = "seven", skip_serializing_if = "::core::option::Option::is_none")]
    pub skipped_when_none: ::core::option::Option<u8>,
    #[tamro(skip)]
    pub skipped: u8,
    #[tamro(with = "via")]
    pub through_with: u16,
    #[tamro(flatten)]
    pub flattened: Inner,
    pub marker: ::core::marker::PhantomData<T>,
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
pub struct Inner {
    pub inner_value: i8,
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
pub enum Shapes {
    Unit,
    Newtype(u8),
    Tuple(u8, ::std::string::String),
    Struct { field: u8 },
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(tag = "kind")]
pub enum Internal {
    Unit,
    Struct { field: u8 },
    Newtype(Inner),
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(tag = "t", content = "c")]
pub enum Adjacent {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
    Struct { field: u8 },
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(untagged)]
pub enum Untagged {
    Number(u8),
    Text(::std::string::String),
    Fields { field: bool },
}

#[derive(::tamro_derive::Serialize, ::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(transparent)]
pub struct Transparent(pub u64);

#[derive(::tamro_derive::Deserialize, Debug, PartialEq)]
#[tamro(field_identifier)]
pub enum FieldName {
    First,
    Second,
}

pub mod bare {
    #![no_implicit_prelude]

    #[derive(
        ::tamro_derive::Serialize,
        ::tamro_derive::Deserialize,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
    )]
    pub struct Bare<T> {
        pub value: T,
        pub name: ::std::string::String,
        #[tamro(default)]
        pub defaulted: ::core::option::Option<u8>,
        // A struct holds an enum only once both kinds have impls.
        #[cfg(all(ser_enum, de_enum))]
        pub nested: super::Shapes,
    }

    #[derive(
        ::tamro_derive::Serialize,
        ::tamro_derive::Deserialize,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
    )]
    pub struct BareTuple(pub u8, pub ::std::string::String);

    #[derive(
        ::tamro_derive::Serialize,
        ::tamro_derive::Deserialize,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
    )]
    pub struct BareUnit;

    #[derive(
        ::tamro_derive::Serialize,
        ::tamro_derive::Deserialize,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
    )]
    #[tamro(tag = "type", rename_all = "snake_case")]
    pub enum BareEnum {
        First { value: u8 },
        #[tamro(other)]
        Other,
    }
}

fn check<T>(
    name: &str,
    value: &T,
    failures: &mut ::std::vec::Vec<::std::string::String>,
) where
    T: ::tamro::Serialize + ::tamro::Deserialize<'static> + ::core::cmp::PartialEq + ::core::fmt::Debug,
{
    let tokens = match ::tamro_test::to_tokens(value) {
        ::core::result::Result::Ok(tokens) => tokens,
        ::core::result::Result::Err(error) => {
            failures.push(::std::format!("{}: serializing {:?} failed: {:?}", name, value, error));
            return;
        }
    };
    let tokens: &'static [::tamro_test::Token] = ::std::boxed::Box::leak(tokens.into_boxed_slice());
    match ::tamro_test::from_tokens::<T>(tokens) {
        ::core::result::Result::Ok(back) if back == *value => {}
        other => failures.push(::std::format!("{}: {:?} gave {:?} from {:?}", name, value, other, tokens)),
    }
}

/// The round trips of the kinds whose impls exist; the failures as text.
pub fn round_trips() -> ::std::vec::Vec<::std::string::String> {
    let mut failures = ::std::vec::Vec::new();
    let _ = &mut failures;
    #[cfg(all(ser_struct, de_struct, ser_enum, de_enum))]
    {
        check(
            "AtRoot",
            &AtRoot::<u8> {
                plain: 1,
                text: "text".to_string(),
                borrowed: "lent",
                maybe: ::core::option::Option::Some(2),
                list: ::std::vec![3, 4],
                boxed: ::std::boxed::Box::new(5),
                skipped_when_none: ::core::option::Option::Some(6),
                skipped: 0,
                through_with: 8,
                flattened: Inner { inner_value: -9 },
                marker: ::core::marker::PhantomData,
            },
            &mut failures,
        );
        for value in [
            Shapes::Unit,
            Shapes::Newtype(1),
            Shapes::Tuple(2, "two".to_string()),
            Shapes::Struct { field: 3 },
        ] {
            check("Shapes", &value, &mut failures);
        }
        for value in [
            Internal::Unit,
            Internal::Struct { field: 1 },
            Internal::Newtype(Inner { inner_value: 2 }),
        ] {
            check("Internal", &value, &mut failures);
        }
        for value in [
            Adjacent::Unit,
            Adjacent::Newtype(1),
            Adjacent::Tuple(2, 3),
            Adjacent::Struct { field: 4 },
        ] {
            check("Adjacent", &value, &mut failures);
        }
        for value in [
            Untagged::Number(1),
            Untagged::Text("one".to_string()),
            Untagged::Fields { field: true },
        ] {
            check("Untagged", &value, &mut failures);
        }
        check(
            "Bare",
            &bare::Bare {
                value: 1u8,
                name: "bare".to_string(),
                defaulted: ::core::option::Option::None,
                nested: Shapes::Struct { field: 2 },
            },
            &mut failures,
        );
        check("BareEnum", &bare::BareEnum::First { value: 1 }, &mut failures);
        check("BareEnum", &bare::BareEnum::Other, &mut failures);
    }
    #[cfg(all(ser_struct, de_struct))]
    {
        check("Transparent", &Transparent(7), &mut failures);
        check("BareTuple", &bare::BareTuple(1, "x".to_string()), &mut failures);
        check("BareUnit", &bare::BareUnit, &mut failures);
    }
    failures
}
