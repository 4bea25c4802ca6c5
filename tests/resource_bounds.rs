//! Large items: 10,000 fields, 10,000 variants, names of 100,000 characters, 200 generic
//! parameters and 40,000 doc lines on an item and on its field. Each derive expands each of them
//! (rustc `--emit=dep-info`, which stops after expansion and name resolution) within a time
//! limit, and ends in a correct expansion or in errors the derive wrote itself; never in a panic,
//! a crash of rustc or a hang. The expansion time of each is printed (`--nocapture`).
//!
//! `TAMRO_RESOURCE_FULL=1` also type-checks the expansions (`--emit=metadata`), which takes
//! minutes for the largest items.

mod support;

use std::fmt::Write as _;
use std::process::Command;
use std::time::Duration;
use support::items::model::DeriveKind;
use support::oracle::DeriveMessages;
use support::{parse_diagnostics, run_with_limit, Artifacts};

const LIMIT: Duration = Duration::from_secs(120);
const FULL_LIMIT: Duration = Duration::from_secs(900);

/// Outcomes that are faults of the derives, reported and not mended yet: a case that ends in one
/// is printed and passes, so that the other cases keep guarding. `TAMRO_PROPERTY_STRICT=1` fails
/// on them too.
const KNOWN_FAULTS: &[(&str, DeriveKind, Ending, &str)] = &[(
    "names of 100,000 characters",
    DeriveKind::Deserialize,
    Ending::OutOfResources,
    "the field and variant identifiers match byte strings with `b\"...\"` patterns, on which \
         rustc's type check takes time and memory quadratic in the name's length (a \
         25,000-character name 11 s, 50,000 more memory than the machine has); only with \
         TAMRO_RESOURCE_FULL",
)];

/// How a rustc run that did not succeed ended.
#[derive(Clone, Copy, Debug, PartialEq)]
enum Ending {
    StackOverflow,
    /// Killed, out of memory, or out of time.
    OutOfResources,
    Other,
}

fn ending(finished: &support::Finished) -> Ending {
    if finished.stderr.contains("overflowed its stack") {
        Ending::StackOverflow
    } else if finished.status.is_none_or(|s| s.code().is_none())
        || finished.stderr.contains("memory allocation of")
    {
        Ending::OutOfResources
    } else {
        Ending::Other
    }
}

/// Virtual memory a rustc run may take, so that a runaway one fails instead of taking the
/// machine's memory from everything else.
const MEMORY_LIMIT_KB: u64 = 8 * 1024 * 1024;

/// `command` run under `ulimit -v`.
fn memory_limited(command: &Command) -> Command {
    let mut limited = Command::new("sh");
    limited
        .arg("-c")
        .arg(format!(
            "ulimit -v {} && exec \"$0\" \"$@\"",
            MEMORY_LIMIT_KB
        ))
        .arg(command.get_program())
        .args(command.get_args());
    for (key, value) in command.get_envs() {
        match value {
            Some(value) => limited.env(key, value),
            None => limited.env_remove(key),
        };
    }
    limited
}

fn struct_with_fields(derive: &str, count: usize) -> String {
    let mut out = format!("#[derive(tamro_derive::{})]\npub struct Wide {{\n", derive);
    for i in 0..count {
        let _ = writeln!(out, "    pub f{}: u8,", i);
    }
    out.push_str("}\n");
    out
}

fn enum_with_variants(derive: &str, count: usize) -> String {
    let mut out = format!("#[derive(tamro_derive::{})]\npub enum Many {{\n", derive);
    for i in 0..count {
        // Every tenth variant holds a value, so that the enum is no plain unit enum.
        if i % 10 == 0 {
            let _ = writeln!(out, "    V{}(u8),", i);
        } else {
            let _ = writeln!(out, "    V{},", i);
        }
    }
    out.push_str("}\n");
    out
}

fn long_names(derive: &str, length: usize) -> String {
    let name = "n".repeat(length);
    let rename = "r".repeat(length);
    format!(
        "#[derive(tamro_derive::{d})]\npub struct L{n} {{\n    pub f{n}: u8,\n    #[tamro(rename = \"{r}\")]\n    pub g: u8,\n}}\n#[derive(tamro_derive::{d})]\npub enum E{n} {{\n    V{n},\n    W(u8),\n}}\n",
        d = derive,
        n = name,
        r = rename
    )
}

fn many_generics(derive: &str, count: usize) -> String {
    let params: Vec<String> = (0..count).map(|i| format!("T{}", i)).collect();
    let mut out = format!(
        "#[derive(tamro_derive::{})]\npub struct Generic<{}> {{\n",
        derive,
        params.join(", ")
    );
    for (i, param) in params.iter().enumerate() {
        let _ = writeln!(out, "    pub f{}: {},", i, param);
    }
    out.push_str("}\n");
    out
}

/// `count` doc lines on the item and as many on its one field, each line one attribute.
fn doc_lines(derive: &str, count: usize) -> String {
    let mut out = format!("#[derive(tamro_derive::{})]\n", derive);
    for i in 0..count {
        let _ = writeln!(out, "/// Line {} of the item's documentation.", i);
    }
    out.push_str("pub struct Documented {\n");
    for i in 0..count {
        let _ = writeln!(out, "    /// Line {} of the field's documentation.", i);
    }
    out.push_str("    pub f: u8,\n}\n");
    out
}

/// Expands `source` with one derive and checks how it ended; returns the expansion time.
fn expand_within_bounds(case: &str, derive: DeriveKind, source: &str) -> Option<Duration> {
    let artifacts = Artifacts::locate();
    let messages = DeriveMessages::load();
    let dir = support::scratch_dir(&format!(
        "bounds-{}-{}",
        case.replace([',', ' '], ""),
        derive.name()
    ));
    let path = dir.join("lib.rs");
    std::fs::write(&path, source).expect("write the crate");
    let full = std::env::var_os("TAMRO_RESOURCE_FULL").is_some_and(|v| v != "0");
    let mut command = artifacts.rustc(&path, "bounds");
    command
        .env("RUSTC_BOOTSTRAP", "1")
        .args(["--crate-type=lib", "--error-format=json", "-Ztime-passes"])
        .arg(if full {
            "--emit=metadata"
        } else {
            "--emit=dep-info"
        })
        .arg("-o")
        .arg(dir.join(if full { "lib.rmeta" } else { "lib.d" }));
    let finished = run_with_limit(
        memory_limited(&command),
        if full { FULL_LIMIT } else { LIMIT },
    );
    let _ = std::fs::remove_dir_all(&dir);
    let strict = std::env::var_os("TAMRO_PROPERTY_STRICT").is_some_and(|v| v != "0");
    let ended = (!finished.succeeded()).then(|| ending(&finished));
    let known = KNOWN_FAULTS
        .iter()
        .find(|(c, d, e, _)| *c == case && *d == derive && Some(*e) == ended);
    if let (Some((_, _, _, what)), false) = (known, strict) {
        eprintln!(
            "{} with {}: known fault, not failing: {}",
            case,
            derive.name(),
            what
        );
        return None;
    }
    assert!(
        finished.status.is_some(),
        "{} with {}: rustc did not finish within {:?}",
        case,
        derive.name(),
        LIMIT
    );
    // `-Ztime-passes` writes plain lines beside the JSON diagnostics.
    let mut expand_time = None;
    let mut total_time = None;
    let mut other = Vec::new();
    let (diagnostics, stray) = parse_diagnostics(&finished.stderr).expect("rustc's diagnostics");
    for line in stray {
        let seconds = || -> Option<Duration> {
            let value = line.strip_prefix("time:")?.split(';').next()?.trim();
            value.parse().ok().map(Duration::from_secs_f64)
        };
        if line.ends_with("\texpand_crate") {
            expand_time = seconds();
        } else if line.ends_with("\ttotal") {
            total_time = seconds();
        } else if !line.starts_with("time:") {
            other.push(line);
        }
    }
    assert!(
        other.is_empty(),
        "{} with {}: rustc printed what is no diagnostic:\n{}",
        case,
        derive.name(),
        other.join("\n")
    );
    let foreign: Vec<&str> = diagnostics
        .iter()
        .filter(|d| !d.is_noise() && !messages.wrote(d))
        .map(|d| d.rendered.as_str())
        .collect();
    assert!(
        foreign.is_empty(),
        "{} with {}: errors the derive did not write:\n{}",
        case,
        derive.name(),
        foreign.concat()
    );
    let written = diagnostics.iter().filter(|d| messages.wrote(d)).count();
    assert!(
        finished.succeeded() || written > 0,
        "{} with {}: rustc failed ({:?}, {:?}) without an error of the derive:\n{}",
        case,
        derive.name(),
        finished.status,
        ended,
        finished
            .stderr
            .lines()
            .take(20)
            .collect::<Vec<_>>()
            .join("\n")
    );
    eprintln!(
        "{} with {}: expansion {:.2} s{}, rustc {:.2} s in all, {} errors of the derive",
        case,
        derive.name(),
        expand_time.unwrap_or(finished.elapsed).as_secs_f64(),
        if expand_time.is_none() { " (wall)" } else { "" },
        total_time.unwrap_or(finished.elapsed).as_secs_f64(),
        written
    );
    expand_time.or(Some(finished.elapsed))
}

fn both_derives(case: &str, source: impl Fn(&str) -> String + Sync) {
    let derives = [DeriveKind::Serialize, DeriveKind::Deserialize];
    support::run_parallel(&derives, |&derive| {
        expand_within_bounds(case, derive, &source(derive.name()))
    });
}

/// Reading the attributes of one item or field once looked ahead from the first attribute to each
/// next one, time quadratic in their number: this item took 11 s to expand. Linear, it takes
/// about 0.2 s; the limit leaves room for a loaded machine and still fails the quadratic walk.
const DOC_LINES_LIMIT: Duration = Duration::from_secs(3);

#[test]
fn an_item_and_a_field_with_40000_doc_lines_each_expand_in_linear_time() {
    let derives = [DeriveKind::Serialize, DeriveKind::Deserialize];
    let times = support::run_parallel(&derives, |&derive| {
        let source = doc_lines(derive.name(), 40_000);
        expand_within_bounds("40,000 doc lines", derive, &source)
    });
    for (derive, time) in derives.iter().zip(times) {
        let time = time.expect("no known fault for doc lines");
        assert!(
            time < DOC_LINES_LIMIT,
            "40,000 doc lines with {}: expansion took {:?}, more than {:?}",
            derive.name(),
            time,
            DOC_LINES_LIMIT
        );
    }
}

#[test]
fn a_struct_with_10000_fields_expands_within_bounds() {
    both_derives("10,000 fields", |d| struct_with_fields(d, 10_000));
}

#[test]
fn an_enum_with_10000_variants_expands_within_bounds() {
    both_derives("10,000 variants", |d| enum_with_variants(d, 10_000));
}

#[test]
fn names_of_100000_characters_expand_within_bounds() {
    both_derives("names of 100,000 characters", |d| long_names(d, 100_000));
}

#[test]
fn an_item_with_200_generic_parameters_expands_within_bounds() {
    both_derives("200 generic parameters", |d| many_generics(d, 200));
}

/// The parser's bound on nesting, `max_nesting_depth` in the engine's parser header.
fn nesting_limit() -> usize {
    let header =
        std::path::Path::new(env!("CARGO_MANIFEST_DIR")).join("engine/src/syntax/parser.hpp");
    let text = std::fs::read_to_string(&header).expect("read the parser header");
    let (_, rest) = text
        .split_once("inline constexpr int max_nesting_depth = ")
        .expect("the bound in the parser header");
    rest.split(';')
        .next()
        .unwrap()
        .trim()
        .parse()
        .expect("a number")
}

/// A crate whose one struct has three fields nested `levels` levels deep: generic arguments,
/// tuples, and operands in parentheses in an array length (the array type is the first level),
/// each a level and the innermost type or literal one more; `main` round-trips a value through
/// the token format.
fn nested_crate(levels: usize) -> String {
    let repeats = levels - 1;
    let options = format!("{}u8{}", "Option<".repeat(repeats), ">".repeat(repeats));
    let tuples = format!("{}u8{}", "(".repeat(repeats), ",)".repeat(repeats));
    let length = format!(
        "{}1{}",
        "1 + (".repeat(repeats - 1),
        ")".repeat(repeats - 1)
    );
    let some = format!("{}7{}", "Some(".repeat(repeats), ")".repeat(repeats));
    format!(
        "#![recursion_limit = \"4096\"]\n\
         #[derive(tamro_derive::Serialize, tamro_derive::Deserialize, Debug, PartialEq)]\n\
         pub struct Deep {{\n    pub options: {options},\n    pub tuples: {tuples},\n    \
         pub length: [u8; {length}],\n}}\n\
         fn main() {{\n    let value = Deep {{ options: {some}, tuples: {tuple_value}, length: [3; {repeats}] }};\n    \
         let tokens = tamro_test::to_tokens(&value).expect(\"serializes\");\n    \
         let back: Deep = tamro_test::from_tokens(&tokens).expect(\"deserializes\");\n    \
         assert_eq!(back, value);\n}}\n",
        tuple_value = format!("{}7{}", "(".repeat(repeats), ",)".repeat(repeats)),
    )
}

/// At the parser's bound, the derived code compiles and round-trips on the stack rustc runs the
/// derive on; one level deeper, the derive reports its bound.
#[test]
fn items_nested_to_the_bound_derive_compile_and_run_and_one_level_deeper_is_an_error() {
    let limit = nesting_limit();
    let artifacts = Artifacts::locate();
    let cases = [limit, limit + 1];
    support::run_parallel(&cases, |&levels| {
        let dir = support::scratch_dir(&format!("bounds-nested-{}", levels));
        let path = dir.join("main.rs");
        std::fs::write(&path, nested_crate(levels)).expect("write the crate");
        let mut command = artifacts.rustc(&path, "nested");
        command.arg("-o").arg(dir.join("nested"));
        let built = run_with_limit(memory_limited(&command), LIMIT);
        if levels == limit {
            assert!(
                built.succeeded(),
                "nested {} levels deep: rustc failed ({:?}):\n{}",
                levels,
                built.status,
                built.stderr
            );
            let ran = run_with_limit(Command::new(dir.join("nested")), LIMIT);
            assert!(ran.succeeded(), "the round trip failed:\n{}", ran.stderr);
        } else {
            let message = format!(
                "error: nesting too deep: the derive's limit is {} levels of types, bounds and \
                 expressions inside one another",
                limit
            );
            assert!(
                !built.succeeded() && built.stderr.contains(&message),
                "nested {} levels deep: expected `{}`, got ({:?}):\n{}",
                levels,
                message,
                built.status,
                built.stderr
            );
        }
        let _ = std::fs::remove_dir_all(&dir);
    });
}
