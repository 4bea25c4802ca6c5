//! Derived code reaches everything through its own paths: a crate that shadows the prelude's
//! items, has modules named `core` and `std` and types named like the derives' helpers, and
//! derives inside a `#![no_implicit_prelude]` module (`tests/hygiene/shadowing.rs`) compiles
//! without a warning and its values round-trip.

mod support;

use support::oracle::{library_crate_name, Oracle};

#[test]
fn a_crate_shadowing_the_prelude_compiles_without_warnings_and_round_trips() {
    let dir = support::scratch_dir("hygiene");
    let oracle = Oracle::new(dir.clone());
    let caps = oracle.probe();
    let source = std::fs::read_to_string(concat!(
        env!("CARGO_MANIFEST_DIR"),
        "/tests/hygiene/shadowing.rs"
    ))
    .expect("the hygiene crate");
    let mut cfgs = Vec::new();
    for (name, on) in [
        ("ser_struct", caps.ser_struct),
        ("ser_enum", caps.ser_enum),
        ("de_struct", caps.de_struct),
        ("de_enum", caps.de_enum),
    ] {
        if on {
            cfgs.push("--cfg".to_string());
            cfgs.push(name.to_string());
        }
    }
    let (finished, _, library) = oracle.compile("hygiene", &source, true, &cfgs);
    let (diagnostics, stray) =
        support::parse_diagnostics(&finished.stderr).expect("rustc's diagnostics");
    let shown: Vec<String> = diagnostics
        .iter()
        .filter(|d| !d.is_noise())
        .map(|d| d.rendered.clone())
        .collect();
    assert!(
        finished.succeeded() && shown.is_empty() && stray.is_empty(),
        "the hygiene crate did not compile cleanly ({:?}):\n{}{}",
        finished.status,
        shown.concat(),
        stray.join("\n")
    );
    let failures = oracle.run_round_trips("hygiene", &library, &library_crate_name(&library));
    let _ = std::fs::remove_dir_all(&dir);
    let failures: Vec<String> = failures.into_iter().map(|p| p.detail).collect();
    assert!(
        failures.is_empty(),
        "round trips failed in the hygiene crate:\n{}",
        failures.join("\n")
    );
    eprintln!("hygiene crate: compiled; round trips for {:?}", caps);
}
