//! The bridge carries every token kind rustc hands a derive, and the engine's output comes back
//! as tokens at the right spans.

use std::path::PathBuf;
use std::process::Command;

use tamro_derive::{Deserialize, Serialize};

#[derive(Serialize, Deserialize)]
#[allow(dead_code)]
/// Doc comments arrive as `#[doc = "..."]` attributes.
struct RawIdentifiers {
    r#type: u8,
    r#match: bool,
    größe: u32,
}

#[derive(Serialize, Deserialize)]
#[repr(i64)]
#[allow(dead_code)]
enum Discriminants {
    Hex = 0x1F_i64,
    Byte = b'x' as i64,
    Char = '\u{2764}' as i64,
    Float = 1.5e3f64 as i64,
    Block = { "text".len() as i64 + r#"raw"#.len() as i64 },
    Negative = -(1 << 40),
}

#[derive(Serialize, Deserialize)]
#[allow(dead_code)]
struct Generic<'a, T: Clone + 'static, const N: usize>
where
    T: Default,
    for<'b> &'b T: Clone,
{
    values: [T; N],
    name: &'a str,
}

// Fragments substituted by a declarative macro reach the derive inside invisible groups.
macro_rules! with_fields {
    ($name:ident, $($field:ident: $ty:ty),*) => {
        #[derive(Serialize, Deserialize)]
        #[allow(dead_code)]
        struct $name { $($field: $ty),* }
    };
}
with_fields!(Substituted, count: Option<u64>, label: String);

#[test]
fn items_with_every_token_kind_expand() {
    let item = RawIdentifiers {
        r#type: 1,
        r#match: true,
        größe: 2,
    };
    assert_eq!(item.r#type + item.größe as u8, 3);
    assert_eq!(Discriminants::Negative as i64, -(1 << 40));
    let generic = Generic::<u8, 2> {
        values: [1, 2],
        name: "n",
    };
    assert_eq!(generic.values.len(), 2);
    let substituted = Substituted {
        count: None,
        label: String::new(),
    };
    assert!(substituted.count.is_none());
}

/// The directory beside the test binary, where cargo put the libraries it built for it.
fn deps_dir() -> PathBuf {
    std::env::current_exe()
        .unwrap()
        .parent()
        .unwrap()
        .to_path_buf()
}

/// The newest library in the deps directory whose name has that prefix and suffix.
fn library(prefix: &str, suffix: &str) -> PathBuf {
    std::fs::read_dir(deps_dir())
        .unwrap()
        .map(|entry| entry.unwrap().path())
        .filter(|path| {
            let name = path.file_name().unwrap().to_string_lossy();
            name.starts_with(prefix) && name.ends_with(suffix)
        })
        .max_by_key(|path| path.metadata().unwrap().modified().unwrap())
        .unwrap_or_else(|| panic!("{}*{} in the test's deps directory", prefix, suffix))
}

/// Compiles `source` as a library crate that can use the derive and the runtime it expands to;
/// returns rustc's short-format diagnostics, or None when it compiled.
fn compile(name: &str, source: &str) -> Option<String> {
    let dir = std::env::temp_dir().join(format!("tamro_bridge_{}_{}", name, std::process::id()));
    std::fs::create_dir_all(&dir).unwrap();
    let file = dir.join("lib.rs");
    std::fs::write(&file, source).unwrap();
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    let output = Command::new(rustc)
        .args([
            "--edition=2021",
            "--crate-type=lib",
            "--error-format=short",
            "--crate-name",
            name,
        ])
        .arg("-L")
        .arg(format!("dependency={}", deps_dir().display()))
        .arg("--extern")
        .arg(format!(
            "tamro_derive={}",
            library("libtamro_derive-", std::env::consts::DLL_SUFFIX).display()
        ))
        .arg("--extern")
        .arg(format!("tamro={}", library("libtamro-", ".rlib").display()))
        .arg("--out-dir")
        .arg(&dir)
        .arg(&file)
        .output()
        .expect("run rustc");
    std::fs::remove_dir_all(&dir).unwrap();
    (!output.status.success()).then(|| String::from_utf8_lossy(&output.stderr).into_owned())
}

#[test]
fn a_small_crate_compiles_through_the_derive() {
    let source =
        "#[derive(tamro_derive::Serialize, tamro_derive::Deserialize)]\npub struct Unit;\n";
    assert_eq!(compile("bridge_small", source), None);
}

#[test]
fn nesting_too_deep_is_a_compile_error_at_the_first_group_beyond_the_limit() {
    let depth = 5000;
    let prefix = "#[derive(tamro_derive::Serialize)]\n#[tamro";
    let source = format!(
        "{}{}x{}]\npub struct Deep;\n",
        prefix,
        "(".repeat(depth),
        ")".repeat(depth)
    );
    let diagnostics = compile("bridge_deep", &source).expect("a compile error");
    // The struct's brace group is level 1 and `#[...]` level 1 too: the attribute's bracket
    // group holds parenthesis 1 at level 2, so the first group beyond 1024 levels is
    // parenthesis 1024, in column 7 + 1024 of line 2.
    let expected = format!(
        "lib.rs:2:{}: error: token groups nested more than 1024 levels deep are not supported",
        7 + 1024
    );
    assert!(
        diagnostics.contains(&expected),
        "expected: {}\ngot: {}",
        expected,
        diagnostics
    );
}
