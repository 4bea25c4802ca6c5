//! Derives both traits on a few everyday types, shows what each value serializes to in the token
//! format of `tamro_test`, and reads it back.

use std::collections::BTreeMap;
use std::fmt::Debug;

use tamro_derive::{Deserialize, Serialize};

#[derive(Debug, PartialEq, Serialize, Deserialize)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Debug, PartialEq, Serialize, Deserialize)]
#[tamro(rename_all = "camelCase")]
struct Config<'a> {
    server_name: &'a str,
    #[tamro(default)]
    max_connections: u32,
    #[tamro(skip_serializing_if = "Option::is_none")]
    motd: Option<String>,
    limits: BTreeMap<String, u64>,
}

/// Externally tagged, the default: the variant's name wraps its content.
#[derive(Debug, PartialEq, Serialize, Deserialize)]
enum Command {
    Stop,
    Move(Point),
    Say { text: String, loud: bool },
}

/// Internally tagged: the variant's name is one more entry beside the fields.
#[derive(Debug, PartialEq, Serialize, Deserialize)]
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

/// Adjacently tagged: the variant's name and its content under two keys.
#[derive(Debug, PartialEq, Serialize, Deserialize)]
#[tamro(tag = "kind", content = "data")]
enum Event {
    Started,
    Progress(u8),
    Finished { code: i32 },
}

/// Untagged: the content alone; reading tries the variants in order.
#[derive(Debug, PartialEq, Serialize, Deserialize)]
#[tamro(untagged)]
enum Setting {
    Flag(bool),
    Number(i64),
    Text(String),
}

#[derive(Debug, PartialEq, Serialize, Deserialize)]
struct Meters(f64);

#[derive(Debug, PartialEq, Serialize, Deserialize)]
struct Wrapper<T>
where
    T: Clone,
{
    inner: T,
}

/// Prints the value, the tokens it serializes to, and what those tokens read back as.
fn show<T>(name: &str, value: &T)
where
    T: Debug + PartialEq + tamro::Serialize + for<'de> tamro::Deserialize<'de>,
{
    println!("{name:>8}: {value:?}");
    let tokens = match tamro_test::to_tokens(value) {
        Ok(tokens) => tokens,
        Err(error) => {
            println!("{:>8}  fails to serialize: {error}", "");
            return;
        }
    };
    println!("{:>8}  serializes to {tokens:?}", "");
    match tamro_test::from_tokens::<T>(&tokens) {
        Ok(back) if back == *value => println!("{:>8}  reads back equal", ""),
        Ok(back) => println!("{:>8}  reads back DIFFERENT: {back:?}", ""),
        Err(error) => println!("{:>8}  fails to read back: {error}", ""),
    }
}

/// The same for a type that borrows from its input. `Config<'a>` implements `Deserialize<'de>`
/// only for `'de: 'a` (input that outlives what it lends), so it does not meet the bound
/// `for<'de> Deserialize<'de>` of `show`, which asks for every `'de`; reading it back takes the
/// tokens' own lifetime instead.
fn show_config(value: &Config<'_>) {
    println!("{:>8}: {value:?}", "config");
    let tokens = tamro_test::to_tokens(value).expect("a config serializes");
    println!("{:>8}  serializes to {tokens:?}", "");
    match tamro_test::from_tokens::<Config<'_>>(&tokens) {
        Ok(back) if back == *value => println!("{:>8}  reads back equal", ""),
        Ok(back) => println!("{:>8}  reads back DIFFERENT: {back:?}", ""),
        Err(error) => println!("{:>8}  fails to read back: {error}", ""),
    }
}

fn main() {
    println!(
        "tamro_example: Serialize and Deserialize derived for Point, Config, Command, Shape, \
         Event, Setting, Meters, Wrapper"
    );
    show("point", &Point { x: 1, y: -2 });
    show_config(&Config {
        server_name: "tamro.example",
        max_connections: 64,
        motd: None,
        limits: BTreeMap::from([("requests".to_string(), 1000)]),
    });
    for command in [
        Command::Stop,
        Command::Move(Point { x: 3, y: 4 }),
        Command::Say {
            text: "hello".to_string(),
            loud: true,
        },
    ] {
        show("command", &command);
    }
    for shape in [
        Shape::Circle {
            center: Point { x: 0, y: 0 },
            radius: 1.5,
        },
        Shape::Polygon {
            corners: vec![Point { x: 0, y: 0 }, Point { x: 3, y: 4 }],
        },
        Shape::Empty,
    ] {
        show("shape", &shape);
    }
    for event in [
        Event::Started,
        Event::Progress(42),
        Event::Finished { code: 0 },
    ] {
        show("event", &event);
    }
    for setting in [
        Setting::Flag(true),
        Setting::Number(-7),
        Setting::Text("auto".to_string()),
    ] {
        show("setting", &setting);
    }
    show("meters", &Meters(42.0));
    show("wrapper", &Wrapper { inner: 'x' });
}
