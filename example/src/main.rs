//! Derives both traits on a few everyday types and shows what each value serializes to in the
//! token format of `tamro_test`.

use std::collections::BTreeMap;
use std::fmt::Debug;

use tamro_derive::{Deserialize, Serialize};

#[derive(Debug, Serialize, Deserialize)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Debug, Serialize, Deserialize)]
#[tamro(rename_all = "camelCase")]
struct Config<'a> {
    server_name: &'a str,
    #[tamro(default)]
    max_connections: u32,
    #[tamro(skip_serializing_if = "Option::is_none")]
    motd: Option<String>,
    limits: BTreeMap<String, u64>,
}

#[derive(Debug, Serialize, Deserialize)]
#[tamro(tag = "type")]
enum Shape {
    Circle {
        center: Point,
        radius: f64,
    },
    Polygon {
        corners: Vec<Point>,
    },
    #[tamro(rename = "nothing")]
    Empty,
}

#[derive(Debug, Serialize, Deserialize)]
struct Meters(f64);

#[derive(Debug, Serialize, Deserialize)]
struct Wrapper<T>
where
    T: Clone,
{
    inner: T,
}

fn show<T: Debug + tamro::Serialize>(name: &str, value: &T) {
    println!("{name:>8}: {value:?}");
    match tamro_test::to_tokens(value) {
        Ok(tokens) => println!("{:>8}  serializes to {tokens:?}", ""),
        Err(error) => println!("{:>8}  fails to serialize: {error}", ""),
    }
}

fn main() {
    let config = Config {
        server_name: "tamro.example",
        max_connections: 64,
        motd: None,
        limits: BTreeMap::from([("requests".to_string(), 1000)]),
    };
    let shapes = [
        Shape::Circle {
            center: Point { x: 0, y: 0 },
            radius: 1.5,
        },
        Shape::Polygon {
            corners: vec![Point { x: 0, y: 0 }, Point { x: 3, y: 4 }],
        },
        Shape::Empty,
    ];

    println!("tamro_example: Serialize and Deserialize derived for Point, Config, Shape, Meters, Wrapper");
    show("point", &Point { x: 1, y: -2 });
    show("config", &config);
    for shape in &shapes {
        show("shape", shape);
    }
    show("meters", &Meters(42.0));
    show("wrapper", &Wrapper { inner: 'x' });
}
