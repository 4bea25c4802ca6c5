// A struct variant's field may not be named like the internal tag; the names compared are the
// final ones, and the report is on the whole item, once.
use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize)]
#[tamro(tag = "type")]
pub enum Renamed {
    A {
        #[tamro(rename = "type")]
        t: u8,
    },
    B {
        r#type: u8,
    },
}

#[derive(Deserialize)]
#[tamro(tag = "type")]
pub enum Aliased {
    A {
        #[tamro(skip_serializing, alias = "type")]
        t: u8,
    },
}

#[derive(Serialize)]
#[tamro(tag = "TYPE", rename_all_fields = "UPPERCASE")]
pub enum AfterRename {
    A { r#type: u8 },
}

#[derive(Serialize)]
#[tamro(tag = "t")]
pub enum NotCompared {
    A(u8),
    B {
        #[tamro(skip)]
        t: u8,
    },
    #[tamro(untagged)]
    C { t: u8 },
}

// Field names are converted on code points: only ASCII letters change case.
#[derive(Serialize)]
#[tamro(tag = "éTé_X", rename_all_fields = "SCREAMING_SNAKE_CASE")]
pub enum NonAscii {
    A { été_x: u8 },
}

#[derive(Deserialize)]
#[tamro(tag = "veryTasty", rename_all_fields = "camelCase")]
pub enum Camel {
    A { very_tasty: u8 },
}

// A variant's own rename_all overrides the container's rename_all_fields for its fields.
#[derive(Serialize)]
#[tamro(tag = "VERY-TASTY", rename_all_fields = "camelCase")]
pub enum Override {
    #[tamro(rename_all = "SCREAMING-KEBAB-CASE")]
    A { very_tasty: u8 },
}
