//! Run tests: derived code compiled against the stand-in runtime and checked with the token
//! format. This file holds the smallest case, that deriving on ordinary types compiles; the
//! behaviour of each container shape and attribute has its own test file.

use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum Shape {
    Empty,
    Circle(u32),
    Rect { w: u32, h: u32 },
}

#[test]
fn deriving_on_a_struct_and_an_enum_compiles() {
    let point = Point { x: 1, y: 2 };
    assert_eq!(
        point,
        Point {
            x: point.x,
            y: point.y
        }
    );
    for shape in [Shape::Empty, Shape::Circle(1), Shape::Rect { w: 1, h: 2 }] {
        assert_eq!(shape, shape);
    }
}
