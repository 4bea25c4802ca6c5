//! The property test of the derives: seeded random items (`tests/support/items`) are derived on,
//! compiled with rustc against the stand-in runtime, and their values round-tripped through the
//! token format.
//!
//! - `TAMRO_PROPERTY_ITEMS` (default 480): how many items; 40 share one crate, and crates are
//!   judged in parallel.
//! - `TAMRO_PROPERTY_SEED` (default fixed): the seed; crate `n` of a run is rebuilt from the seed
//!   alone, so a reported seed reproduces its failure.
//! - `TAMRO_PROPERTY_VALUES` (default 12): random values per round-tripped type.
//! - `TAMRO_PROPERTY_JOBS` (default: the number of cores): crates judged at once.
//! - `TAMRO_PROPERTY_ONLY` (e.g. `3,17`): judge only these crates of the run, to reproduce.
//! - `TAMRO_PROPERTY_SHRINKS` (default 4): how many distinct faults are shrunk; the others are
//!   listed as found.
//! - `TAMRO_PROPERTY_STRICT=1`: the prescribed outcomes below fail the test too.
//! - `TAMRO_PROPERTY_STRINGS` (default 2400): how many random attribute strings the fuzz of
//!   `tests/support/strings.rs` tries, 240 to a crate, from the same seed.
//!
//! The round trip runs for the kinds of item (struct, enum) whose `Serialize` and `Deserialize`
//! impls the derives generate, found by compiling a probe crate; until then it is skipped and
//! says so. A failure prints the seed and the smallest item found that still fails.

mod support;

use std::fmt::Write as _;
use std::sync::OnceLock;
use std::time::Instant;
use support::items::exact::inexact;
use support::items::generate::{generate_crate, Caps, WORDS};
use support::items::model::{Crate, DeriveKind, DERIVES};
use support::items::render::{render_crate, RenderOptions, PRELUDE};
use support::items::stream_seed;
use support::oracle::{library_crate_name, round_trip_candidates, Oracle, Problem, Signature};
use support::shrink::{reproduces, shrink};
use support::strings;

const ITEMS_PER_CRATE: usize = 40;

/// Outcomes this test would flag that the derives' rules prescribe: the const-generics panic of a
/// bare container `default`, the names the adjacently tagged forms write and read, the shape a
/// struct variant with a skipped flattened field is written and read as, and a skipped newtype
/// field that is still serialized. A problem that matches one is counted and listed instead of
/// failing the test (`TAMRO_PROPERTY_STRICT=1` fails on them too). A fault of the derives is
/// mended, never listed here.
struct PrescribedOutcome {
    /// Text of the fault's kind (`Signature` as displayed).
    signature: &'static str,
    /// Texts that all occur in what rustc printed.
    detail: &'static [&'static str],
    what: &'static str,
}

const PRESCRIBED_OUTCOMES: &[PrescribedOutcome] = &[
    PrescribedOutcome {
        signature: "derive panicked",
        detail: &["Tamro does not support const generics yet"],
        what:
            "Deserialize with a bare container `default` on an item with a const parameter \
               panics instead of naming the parameter: `#[tamro(default)] struct S<const N: u8>();`",
    },
    PrescribedOutcome {
        signature: "round trip failed",
        detail: &["asked for `", "but the tokens hold UnitVariant"],
        what: "an adjacently tagged enum writes its tag with the container's serialize name but \
               reads it asking for the type's identifier, which the token \
               format compares; they differ under a container `rename` and for a remote enum: \
               `#[tamro(rename = \"n\", tag = \"t\", content = \"c\")] enum E { A }`",
    },
    PrescribedOutcome {
        signature: "round trip failed",
        detail: &["unexpected: \"newtype variant\", expected: \"struct variant\""],
        what: "a struct variant whose flattened field is skipped is written as a flattened \
               variant (a newtype variant holding a map) but read as a plain \
               struct variant (reading counts only flattened fields that are read): `enum E { \
               V { #[tamro(skip, flatten)] a: u8, b: u8 } }`",
    },
    PrescribedOutcome {
        signature: "E0277",
        detail: &["Serialize` is not satisfied", "#[tamro(skip_serializing)]"],
        what: "Serialize of a newtype struct whose one field skips serializing still writes the \
               field, so its type must serialize after all (and a proxy of it bounds what the \
               item's `into` impl does not): `#[derive(Serialize)] struct N(#[tamro(\
               skip_serializing)] NotSer);`",
    },
];

fn prescribed_outcome(problem: &Problem) -> Option<&'static PrescribedOutcome> {
    let signature = problem.signature.to_string();
    PRESCRIBED_OUTCOMES.iter().find(|k| {
        signature.contains(k.signature) && k.detail.iter().all(|d| problem.detail.contains(d))
    })
}

struct Config {
    items: usize,
    seed: u64,
    values: usize,
    jobs: usize,
    only: Option<Vec<usize>>,
    shrinks: usize,
    strict: bool,
}

impl Config {
    fn from_env() -> Config {
        let number = |name: &str, default: u64| -> u64 {
            match std::env::var(name) {
                Ok(text) => {
                    let text = text.trim();
                    let parsed = match text.strip_prefix("0x") {
                        Some(hex) => u64::from_str_radix(hex, 16),
                        None => text.parse(),
                    };
                    parsed.unwrap_or_else(|_| panic!("{} is no number: {}", name, text))
                }
                Err(_) => default,
            }
        };
        Config {
            items: number("TAMRO_PROPERTY_ITEMS", 480) as usize,
            seed: number("TAMRO_PROPERTY_SEED", 0x7A3D_0011),
            values: number("TAMRO_PROPERTY_VALUES", 12) as usize,
            jobs: number("TAMRO_PROPERTY_JOBS", support::cores() as u64).max(1) as usize,
            shrinks: number("TAMRO_PROPERTY_SHRINKS", 4) as usize,
            strict: number("TAMRO_PROPERTY_STRICT", 0) != 0,
            only: std::env::var("TAMRO_PROPERTY_ONLY").ok().map(|list| {
                list.split(',')
                    .map(|n| {
                        n.trim()
                            .parse()
                            .expect("TAMRO_PROPERTY_ONLY lists crate numbers")
                    })
                    .collect()
            }),
        }
    }
}

#[derive(Default)]
struct Stats {
    crates: usize,
    items: usize,
    rejected: [usize; 2],
    accepted_by_both: usize,
    round_trip_items: usize,
    round_trip_values: usize,
    /// The derives' messages, with numbers and names folded, and how often each came.
    messages: std::collections::BTreeMap<String, usize>,
    /// Why items were left out of the round trip, and how often.
    inexact: std::collections::BTreeMap<String, usize>,
}

struct Campaign {
    seed: u64,
    caps: Caps,
    stats: Stats,
    seconds: f64,
    failures: Vec<String>,
    round_trip_failures: Vec<String>,
    /// How often each prescribed outcome showed.
    known: Vec<(&'static PrescribedOutcome, usize)>,
}

struct Batch {
    index: usize,
    seed: u64,
    krate: Crate,
    problems: Vec<Problem>,
    round_trip_problems: Vec<Problem>,
}

fn campaign() -> &'static Campaign {
    static CAMPAIGN: OnceLock<Campaign> = OnceLock::new();
    CAMPAIGN.get_or_init(run_campaign)
}

fn run_campaign() -> Campaign {
    let start = Instant::now();
    let config = Config::from_env();
    let dir = support::scratch_dir("property");
    let oracle = Oracle::new(dir.clone());
    let caps = oracle.probe();
    let crates = config.items.div_ceil(ITEMS_PER_CRATE);
    let indices: Vec<usize> = (0..crates)
        .filter(|i| config.only.as_ref().is_none_or(|only| only.contains(i)))
        .collect();
    let stats = std::sync::Mutex::new(Stats {
        crates,
        items: config.items,
        ..Stats::default()
    });
    let batches = support::run_parallel_on(config.jobs, &indices, |&index| {
        let count = ITEMS_PER_CRATE.min(config.items - index * ITEMS_PER_CRATE);
        let seed = stream_seed(config.seed, index as u64);
        let krate = generate_crate(seed, count, caps);
        let round_trip = round_trip_candidates(&krate, &caps);
        let judgement = oracle.judge(
            &format!("items{}", index),
            &krate,
            &round_trip,
            config.values,
            seed,
        );
        let mut round_trip_problems = Vec::new();
        if let Some(library) = &judgement.library {
            round_trip_problems =
                oracle.run_round_trips("items", library, &library_crate_name(library));
        }
        {
            let mut stats = stats.lock().expect("stats");
            for (d, derive) in DERIVES.iter().enumerate() {
                stats.rejected[d] += judgement
                    .rejected
                    .iter()
                    .filter(|r| r.contains(derive))
                    .count();
            }
            stats.accepted_by_both += judgement.accepted.iter().filter(|a| a.len() == 2).count();
            for message in &judgement.messages {
                *stats.messages.entry(message_kind(message)).or_default() += 1;
            }
            for item in &krate.items {
                if let Some(reason) = inexact(&krate, item.id) {
                    // Reasons found in a dependency count under that dependency's reason.
                    let reason = reason.rsplit(": ").next().unwrap_or(&reason).to_string();
                    *stats.inexact.entry(reason).or_default() += 1;
                }
            }
            if judgement.library.is_some() {
                let ran = round_trip
                    .iter()
                    .filter(|id| {
                        krate
                            .items
                            .iter()
                            .position(|i| i.id == **id)
                            .is_some_and(|p| judgement.accepted[p].len() == 2)
                    })
                    .count();
                stats.round_trip_items += ran;
                stats.round_trip_values += ran * config.values;
            }
        }
        Batch {
            index,
            seed,
            krate,
            problems: judgement.problems,
            round_trip_problems,
        }
    });
    let mut failures = Vec::new();
    let mut round_trip_failures = Vec::new();
    let mut shrunk_signatures: Vec<Signature> = Vec::new();
    let mut known: Vec<(&'static PrescribedOutcome, usize)> = Vec::new();
    for batch in &batches {
        let all = batch
            .problems
            .iter()
            .map(|p| (p, false))
            .chain(batch.round_trip_problems.iter().map(|p| (p, true)));
        for (problem, round_trip) in all {
            if let (false, Some(fault)) = (config.strict, prescribed_outcome(problem)) {
                match known.iter_mut().find(|(k, _)| std::ptr::eq(*k, fault)) {
                    Some((_, count)) => *count += 1,
                    None => known.push((fault, 1)),
                }
                continue;
            }
            let shrink_it = shrunk_signatures.len() < config.shrinks
                && !shrunk_signatures.contains(&problem.signature);
            if shrink_it {
                shrunk_signatures.push(problem.signature.clone());
            }
            let text = report(&oracle, &config, batch, problem, shrink_it);
            if round_trip {
                round_trip_failures.push(text);
            } else {
                failures.push(text);
            }
        }
    }
    let _ = std::fs::remove_dir_all(&dir);
    Campaign {
        seed: config.seed,
        caps,
        stats: stats.into_inner().expect("stats"),
        seconds: start.elapsed().as_secs_f64(),
        failures,
        round_trip_failures,
        known,
    }
}

/// One fault with its seed, and for the first of each kind the smallest case that shows it.
fn report(
    oracle: &Oracle,
    config: &Config,
    batch: &Batch,
    problem: &Problem,
    shrink_it: bool,
) -> String {
    let mut text = format!(
        "\n== {} (seed {:#x}, crate {} with stream seed {:#x}, item {})\n",
        problem.signature,
        config.seed,
        batch.index,
        batch.seed,
        problem
            .item
            .map_or("unknown".to_string(), |i| i.to_string()),
    );
    if !shrink_it {
        let _ = writeln!(text, "{}", first_lines(&problem.detail, 12));
        return text;
    }
    // A fault that rustc placed nowhere is looked for in each item alone.
    let located = match problem.item {
        Some(id) => Some((id, problem.clone())),
        None => batch.krate.items.iter().find_map(|item| {
            let alone = batch.krate.subset(&batch.krate.closure(item.id));
            reproduces(
                oracle,
                &alone,
                item.id,
                &problem.signature,
                config.values,
                batch.seed,
            )
            .map(|p| (item.id, p))
        }),
    };
    let Some((id, first)) = located else {
        let _ = writeln!(
            text,
            "(no single item shows it)\n{}",
            first_lines(&problem.detail, 40)
        );
        return text;
    };
    let shrunk = shrink(
        oracle,
        &batch.krate,
        id,
        &problem.signature,
        first,
        config.jobs.min(8),
        config.values,
        batch.seed,
    );
    let all = |item: &support::items::model::Item| -> Vec<DeriveKind> { item.derives.clone() };
    let rendered = render_crate(
        &shrunk.krate,
        &RenderOptions {
            derives: &all,
            round_trip: None,
            marks: false,
        },
    );
    let case_dir = std::path::Path::new(option_env!("CARGO_TARGET_TMPDIR").unwrap_or("/tmp"))
        .join("tamro-property-cases");
    let _ = std::fs::create_dir_all(&case_dir);
    let case_path = case_dir.join(format!(
        "seed-{:x}-crate-{}-item-{}.rs",
        config.seed, batch.index, id
    ));
    let _ = std::fs::write(&case_path, &rendered.source);
    let _ = writeln!(
        text,
        "shrunk in {} checks to (after the prelude of tests/support/items/render.rs; whole crate in {}):\n{}\n-- what it showed:\n{}",
        shrunk.checks,
        case_path.display(),
        rendered.source[PRELUDE.len()..].trim(),
        first_lines(&shrunk.problem.detail, 40)
    );
    text
}

fn first_lines(text: &str, n: usize) -> String {
    let lines: Vec<&str> = text.lines().collect();
    let mut out = lines[..lines.len().min(n)].join("\n");
    if lines.len() > n {
        let _ = write!(out, "\n... ({} more lines)", lines.len() - n);
    }
    out
}

/// A message with the values in backticks folded, to count messages by kind.
fn message_kind(message: &str) -> String {
    let mut out = String::new();
    for (i, part) in message.split('`').enumerate() {
        out.push_str(if i % 2 == 1 { "{}" } else { part });
        out.push('`');
    }
    out.pop();
    out
}

fn summary(campaign: &Campaign) -> String {
    let s = &campaign.stats;
    let mut kinds: Vec<(&String, &usize)> = s.messages.iter().collect();
    kinds.sort_by(|a, b| b.1.cmp(a.1));
    let kinds: String = kinds
        .iter()
        .map(|(m, n)| format!("\n  {:5} {}", n, m))
        .collect();
    let mut reasons: Vec<(&String, &usize)> = s.inexact.iter().collect();
    reasons.sort_by(|a, b| b.1.cmp(a.1));
    let reasons: String = reasons
        .iter()
        .map(|(m, n)| format!("\n  {:5} {}", n, m))
        .collect();
    let known: String = campaign
        .known
        .iter()
        .map(|(fault, n)| format!("\n  {:5} {}", n, fault.what))
        .collect();
    format!(
        "property campaign: seed {:#x}, {} items in {} crates, {:.1} s; rejected by Serialize {}, by Deserialize {}; accepted by both {}; impls generated for {:?}; round trip: {} types, {} values; prescribed outcomes (reported, not failing):{}\nleft out of the round trip:{}\nthe derives' messages:{}",
        campaign.seed,
        s.items,
        s.crates,
        campaign.seconds,
        s.rejected[0],
        s.rejected[1],
        s.accepted_by_both,
        campaign.caps,
        s.round_trip_items,
        s.round_trip_values,
        known,
        reasons,
        kinds
    )
}

#[test]
fn generated_items_compile_without_warnings_unless_the_derive_rejects_them() {
    let campaign = campaign();
    eprintln!("{}", summary(campaign));
    assert!(
        campaign.failures.is_empty(),
        "{} faults in generated items{}",
        campaign.failures.len(),
        campaign.failures.concat()
    );
}

#[test]
fn generated_values_come_back_equal_from_a_round_trip() {
    let campaign = campaign();
    let caps = campaign.caps;
    if !DERIVES
        .iter()
        .all(|&d| caps.implemented(d, false) || caps.implemented(d, true))
    {
        eprintln!(
            "round trip skipped: the derives generate no impls to round-trip yet ({:?})",
            caps
        );
        return;
    }
    eprintln!("{}", summary(campaign));
    assert!(
        campaign.round_trip_failures.is_empty(),
        "{} round-trip faults{}",
        campaign.round_trip_failures.len(),
        campaign.round_trip_failures.concat()
    );
}

const STRINGS_PER_CRATE: usize = 240;

/// Random strings in the string-valued attributes (`tests/support/strings.rs`): whatever the
/// derives do with one, rustc never finds their output unparsable, and no message about how a
/// string is written lands at the derive instead of at the string.
#[test]
fn random_attribute_strings_are_reported_at_the_string() {
    let start = Instant::now();
    let config = Config::from_env();
    let count = std::env::var("TAMRO_PROPERTY_STRINGS")
        .ok()
        .map_or(2400, |n: String| {
            n.trim()
                .parse::<usize>()
                .expect("TAMRO_PROPERTY_STRINGS is a number")
        });
    let dir = support::scratch_dir("strings");
    let oracle = Oracle::new(dir.clone());
    let crates: Vec<usize> = (0..count.div_ceil(STRINGS_PER_CRATE)).collect();
    let verdicts = support::run_parallel_on(config.jobs, &crates, |&index| {
        let size = STRINGS_PER_CRATE.min(count - index * STRINGS_PER_CRATE);
        let seed = strings::crate_seed(config.seed, index as u64);
        let cases = strings::random_cases(seed, size);
        let tag = format!("strings{}", index);
        (seed, strings::judge(&oracle, &tag, &cases))
    });
    let _ = std::fs::remove_dir_all(&dir);
    let mut faults = String::new();
    let (mut rejected, mut compiled, mut rustc_errors, mut rustc_crashes) = (0, 0, 0, 0);
    let mut named_at_derive = std::collections::BTreeMap::<&str, usize>::new();
    for (index, (seed, verdict)) in verdicts.iter().enumerate() {
        rejected += verdict.rejected;
        compiled += verdict.compiled;
        rustc_errors += verdict.rustc_errors;
        rustc_crashes += verdict.rustc_crashes;
        for (code, n) in &verdict.named_at_derive {
            *named_at_derive.entry(code).or_default() += n;
        }
        for fault in &verdict.faults {
            let _ = write!(
                faults,
                "{}\n(seed {:#x}, crate {} with stream seed {:#x})",
                fault, config.seed, index, seed
            );
        }
    }
    let named_at_derive: Vec<String> = named_at_derive
        .iter()
        .map(|(code, n)| format!("{} {}", code, n))
        .collect();
    eprintln!(
        "attribute strings: seed {:#x}, {} strings in {} crates, {:.1} s; with an error once \
         expanded {}, compiled {} (rustc's own errors at them: {}); errors at the derive \
         about what a string names, by code: [{}]; rustc's own crashes on a string: {}",
        config.seed,
        count,
        crates.len(),
        start.elapsed().as_secs_f64(),
        rejected,
        compiled,
        rustc_errors,
        named_at_derive.join(", "),
        rustc_crashes
    );
    assert!(
        faults.is_empty(),
        "attribute strings not reported at the string:{}",
        faults
    );
}

#[test]
fn the_same_seed_generates_the_same_crate() {
    let caps = Caps::all();
    let first = generate_crate(99, 30, caps);
    assert_eq!(first, generate_crate(99, 30, caps));
    assert_ne!(first, generate_crate(100, 30, caps));
}

#[test]
fn name_words_are_prefix_free() {
    for a in WORDS {
        for b in WORDS {
            assert!(a == b || !b.starts_with(a), "{} is a prefix of {}", a, b);
        }
    }
}

#[test]
fn derive_messages_are_the_engines_and_nothing_else() {
    let messages = support::oracle::DeriveMessages::load();
    for (message, written) in [
        ("unknown tamro field attribute `bogus`", true),
        ("#[tamro(untagged)] can only be used on enums", true),
        ("duplicate tamro attribute `rename`", true),
        ("`Other` must be the last variant", true),
        ("mismatched types", false),
        ("expected one of `,` or `}`, found `x`", false),
        ("cannot find type `Missing` in this scope", false),
    ] {
        assert_eq!(messages.is_message(message), written, "{}", message);
    }
}

#[test]
fn string_literals_of_cpp_sources_skip_raw_strings_comments_and_characters() {
    let source = r#"
#include "a/b.hpp"
// "in a comment"
/* "in a block" */
auto t = R"rs(fn x() { "template" })rs";
char q = '"';
report("first \"quoted\" message");
report("joined " + name + "` end");
"#;
    assert_eq!(
        support::oracle::string_literals(source),
        ["first \"quoted\" message", "joined ", "` end"]
    );
}
