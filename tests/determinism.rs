//! The derives expand an item to the same tokens on every run and whatever comes before or after
//! it in the crate: a generated crate expanded twice gives the same text, and the same items in
//! reverse order give the same expansion item by item.

mod support;

use std::collections::BTreeMap;
use support::items::generate::generate_crate;
use support::items::model::{Crate, DeriveKind, Item};
use support::items::render::{render_crate, RenderOptions};
use support::oracle::Oracle;

/// Each item's part of an expansion (its helper code, the item and what the derives made of it),
/// found by the marks before the items.
fn by_item(expansion: &str) -> BTreeMap<usize, String> {
    let mut parts = BTreeMap::new();
    let mut pieces = expansion.split("pub const ITEM_MARK_");
    pieces.next();
    for piece in pieces {
        let (id, rest) = piece
            .split_once(':')
            .expect("a mark is `ITEM_MARK_n: () = ();`");
        let id: usize = id.parse().expect("the item id");
        // Plain comments and blank lines are no tokens; the printer keeps or drops them by
        // position.
        let tokens: Vec<&str> = rest
            .lines()
            .filter(|line| {
                let line = line.trim_start();
                !line.is_empty() && !(line.starts_with("//") && !line.starts_with("///"))
            })
            .collect();
        parts.insert(id, tokens.join("\n").trim_end().to_string());
    }
    parts
}

fn expand(oracle: &Oracle, tag: &str, krate: &Crate) -> String {
    let all = |item: &Item| -> Vec<DeriveKind> { item.derives.clone() };
    let rendered = render_crate(
        krate,
        &RenderOptions {
            derives: &all,
            round_trip: None,
            marks: true,
        },
    );
    let (finished, _) = oracle.expand(tag, &rendered.source);
    assert!(
        finished.status.is_some(),
        "rustc did not finish expanding {}",
        tag
    );
    finished.stdout
}

#[test]
fn expansions_are_the_same_on_every_run_and_in_any_item_order() {
    let dir = support::scratch_dir("determinism");
    let oracle = Oracle::new(dir.clone());
    let caps = oracle.probe();
    let krate = generate_crate(0xD37E_2A11, 60, caps);
    let mut reversed = krate.clone();
    reversed.items.reverse();
    let crates = [
        ("first", &krate),
        ("again", &krate),
        ("reversed", &reversed),
    ];
    let expansions = support::run_parallel(&crates, |(tag, krate)| expand(&oracle, tag, krate));
    let _ = std::fs::remove_dir_all(&dir);
    assert!(
        expansions[0].contains("ITEM_MARK_0"),
        "no expansion was printed:\n{}",
        expansions[0]
    );
    assert!(
        expansions[0] == expansions[1],
        "two expansions of the same crate differ"
    );
    let forward = by_item(&expansions[0]);
    let backward = by_item(&expansions[2]);
    assert_eq!(forward.len(), krate.items.len());
    for (id, text) in &forward {
        assert_eq!(
            Some(text),
            backward.get(id),
            "item {} expands differently when the items come in reverse order",
            id
        );
    }
}
