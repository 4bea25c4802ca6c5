//! Helper attributes that a `macro_rules` macro writes from its `meta` fragments, which reach the
//! derive inside invisible groups.
#![deny(warnings)]

use tamro_derive::{Deserialize, Serialize};
use tamro_test::{assert_tokens, Token};

macro_rules! with_attrs {
    ($container:meta, $field:meta, $other:meta) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        #[tamro($container)]
        struct Renamed {
            #[tamro($field)]
            value: u8,
            #[tamro($other, default)]
            other: u8,
        }
    };
}

with_attrs!(rename = "Outer", rename = "v", alias = "w");

#[test]
fn meta_fragments_inside_tamro_attributes_are_read() {
    assert_tokens(
        &Renamed { value: 1, other: 2 },
        &[
            Token::Struct {
                name: "Outer",
                len: 2,
            },
            Token::Str("v"),
            Token::U8(1),
            Token::Str("other"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
    tamro_test::assert_de_tokens(
        &Renamed { value: 1, other: 2 },
        &[
            Token::Struct {
                name: "Outer",
                len: 2,
            },
            Token::Str("w"),
            Token::U8(2),
            Token::Str("v"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
}
