// The harness itself: a derived type next to an ordinary type error that rustc reports on its own.
use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize, Deserialize)]
pub struct Point {
    x: i32,
    y: i32,
}

pub fn origin() -> Point {
    Point { x: 0, y: "0" }
}
