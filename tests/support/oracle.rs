//! The oracle: compiles generated crates with rustc against the derive and the stand-in runtime
//! and sorts what rustc says into the derive's own rejections and faults.
//!
//! A crate is judged in two steps. First each derive alone expands the crate
//! (`-Zunpretty=expanded`, which runs the derives and nothing after them); every error there must
//! be one the derive itself wrote with `compile_error!`, and marks that derive of that item as
//! rejected. Then the crate is compiled in full, each item carrying only the derives that
//! accepted it and all its dependencies, with `-D warnings`: now nothing at all may be reported.
//! Rejections are judged apart from the full compile because rustc stops reporting some errors
//! (unresolved names) once a macro reported one.

use super::items::exact::inexact;
use super::items::generate::Caps;
use super::items::model::*;
use super::items::render::{render_crate, RenderOptions, Rendered, RoundTrip};
use super::{parse_diagnostics, run_with_limit, Artifacts, Diagnostic, Finished};
use std::path::{Path, PathBuf};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::time::Duration;

const EXPAND_LIMIT: Duration = Duration::from_secs(120);
const COMPILE_LIMIT: Duration = Duration::from_secs(300);
const RUN_LIMIT: Duration = Duration::from_secs(120);

/// The messages the derive can write: the string literals of the engine's front end, generation
/// layer and generators. A message the engine builds from pieces begins with one of them.
pub struct DeriveMessages {
    literals: Vec<String>,
    /// Literals that follow a leading value ("` must be the last variant").
    suffixes: Vec<String>,
}

impl DeriveMessages {
    pub fn load() -> DeriveMessages {
        let root = Path::new(env!("CARGO_MANIFEST_DIR")).join("engine/src");
        let mut files = vec![root.join("lib.cpp")];
        for dir in ["internals", "gen", "ser", "de"] {
            collect_sources(&root.join(dir), &mut files);
        }
        let mut literals = Vec::new();
        for file in files {
            let text = std::fs::read_to_string(&file)
                .unwrap_or_else(|e| panic!("cannot read {}: {}", file.display(), e));
            literals.extend(string_literals(&text));
        }
        let mut suffixes: Vec<String> = literals
            .iter()
            .filter(|l| l.starts_with("` ") && l.len() >= 12)
            .cloned()
            .collect();
        suffixes.sort();
        suffixes.dedup();
        literals.retain(|l| {
            l.starts_with(|c: char| c.is_ascii_alphabetic() || c == '#') && l.len() >= 6
        });
        literals.sort();
        literals.dedup();
        assert!(
            literals
                .iter()
                .any(|l| l.starts_with("unknown tamro field attribute")),
            "the engine's messages were not found under {}",
            root.display()
        );
        DeriveMessages { literals, suffixes }
    }

    /// Whether the derive wrote this diagnostic: an error without a code whose message is one
    /// of the engine's, or starts with one that a value follows.
    pub fn wrote(&self, diagnostic: &Diagnostic) -> bool {
        diagnostic.level == "error"
            && diagnostic.code.is_none()
            && self.is_message(&diagnostic.message)
    }

    pub fn is_message(&self, message: &str) -> bool {
        self.literals.iter().any(|literal| {
            message == literal
                || (message.starts_with(literal.as_str())
                    && literal.ends_with(['`', ' ', '(', '"', ':']))
        }) || self
            .suffixes
            .iter()
            .any(|suffix| message.starts_with('`') && message.ends_with(suffix.as_str()))
    }
}

fn collect_sources(dir: &Path, files: &mut Vec<PathBuf>) {
    let Ok(entries) = std::fs::read_dir(dir) else {
        return;
    };
    for entry in entries {
        let path = entry.expect("directory entry").path();
        if path.is_dir() {
            collect_sources(&path, files);
        } else if path.extension().is_some_and(|e| e == "cpp" || e == "hpp") {
            files.push(path);
        }
    }
}

/// The decoded ordinary string literals of a C++ source; raw strings (code templates),
/// comments, character literals and `#include` lines are passed over.
pub fn string_literals(source: &str) -> Vec<String> {
    let bytes = source.as_bytes();
    let mut out = Vec::new();
    let mut i = 0;
    while i < bytes.len() {
        match bytes[i] {
            b'/' if bytes.get(i + 1) == Some(&b'/') => {
                while i < bytes.len() && bytes[i] != b'\n' {
                    i += 1;
                }
            }
            b'/' if bytes.get(i + 1) == Some(&b'*') => {
                i += 2;
                while i + 1 < bytes.len() && !(bytes[i] == b'*' && bytes[i + 1] == b'/') {
                    i += 1;
                }
                i += 2;
            }
            b'#' if source[i..].starts_with("#include") => {
                while i < bytes.len() && bytes[i] != b'\n' {
                    i += 1;
                }
            }
            b'R' if bytes.get(i + 1) == Some(&b'"')
                && (i == 0 || !(bytes[i - 1].is_ascii_alphanumeric() || bytes[i - 1] == b'_')) =>
            {
                let open = i + 2;
                let paren = source[open..].find('(').map_or(bytes.len(), |p| open + p);
                let closing = format!("){}\"", &source[open..paren.min(bytes.len())]);
                i = source[paren.min(bytes.len())..]
                    .find(&closing)
                    .map_or(bytes.len(), |p| paren + p + closing.len());
            }
            b'\'' => {
                i += 1;
                while i < bytes.len() && bytes[i] != b'\'' {
                    if bytes[i] == b'\\' {
                        i += 1;
                    }
                    i += 1;
                }
                i += 1;
            }
            b'"' => {
                let mut text = String::new();
                i += 1;
                let start = i;
                let mut chunk_start = start;
                while i < bytes.len() && bytes[i] != b'"' {
                    if bytes[i] == b'\\' && i + 1 < bytes.len() {
                        text.push_str(&source[chunk_start..i]);
                        text.push(match bytes[i + 1] {
                            b'n' => '\n',
                            b't' => '\t',
                            b'0' => '\0',
                            other => other as char,
                        });
                        i += 2;
                        chunk_start = i;
                        continue;
                    }
                    i += 1;
                }
                text.push_str(&source[chunk_start..i.min(bytes.len())]);
                out.push(text);
                i += 1;
            }
            _ => i += 1,
        }
    }
    out
}

/// A fault the oracle found.
#[derive(Clone, Debug)]
pub struct Problem {
    /// The item it showed in, when its place is known.
    pub item: Option<usize>,
    pub signature: Signature,
    /// What rustc (or the round trip) printed.
    pub detail: String,
}

/// What a fault looks like, to tell while shrinking that a smaller case still shows the same.
#[derive(Clone, Debug, PartialEq, Eq, Hash)]
pub enum Signature {
    /// "proc-macro derive panicked".
    Panic,
    /// rustc printed something that is no diagnostic, or died without an error.
    Crash,
    /// rustc did not finish in time.
    Hang,
    /// An error or warning the derive did not write, by code and message; `helper` when it is
    /// in the code written beside the item for its attributes (a fault of the generator of
    /// items, not of the derive).
    Diagnostic {
        stage: &'static str,
        what: String,
        helper: bool,
    },
    /// The round trip did not give back the value; how it went wrong, coarsely (the error's
    /// kind), so that shrinking keeps to one fault.
    RoundTrip(String),
}

impl std::fmt::Display for Signature {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        match self {
            Signature::Panic => write!(f, "derive panicked"),
            Signature::Crash => write!(f, "rustc crashed or printed stray text"),
            Signature::Hang => write!(f, "rustc did not finish in time"),
            Signature::Diagnostic {
                stage,
                what,
                helper: false,
            } => write!(f, "{} while {}", what, stage),
            Signature::Diagnostic {
                stage,
                what,
                helper: true,
            } => write!(
                f,
                "{} while {}, in helper code of the item generator",
                what, stage
            ),
            Signature::RoundTrip(how) => write!(f, "round trip failed: {}", how),
        }
    }
}

/// The oracle's verdict on one crate.
pub struct Judgement {
    /// Per item (in crate order), the derives that accepted it and all it depends on.
    pub accepted: Vec<Vec<DeriveKind>>,
    /// Per item, the derives that rejected it with their own errors.
    pub rejected: Vec<Vec<DeriveKind>>,
    /// The derives' own messages, as they were reported.
    pub messages: Vec<String>,
    pub problems: Vec<Problem>,
    /// The built library, when it was built with the round-trip driver.
    pub library: Option<PathBuf>,
    pub rendered: Rendered,
}

pub struct Oracle {
    pub artifacts: Artifacts,
    pub dir: PathBuf,
    pub messages: DeriveMessages,
    next: AtomicUsize,
}

impl Oracle {
    pub fn new(dir: PathBuf) -> Oracle {
        Oracle {
            artifacts: Artifacts::locate(),
            dir,
            messages: DeriveMessages::load(),
            next: AtomicUsize::new(0),
        }
    }

    /// A fresh crate name and the path of its source.
    fn fresh(&self, tag: &str) -> (String, PathBuf) {
        let n = self.next.fetch_add(1, Ordering::Relaxed);
        let name = format!("{}_{}", tag, n);
        let path = self.dir.join(format!("{}.rs", name));
        (name, path)
    }

    /// rustc's expansion of `source` (`-Zunpretty=expanded`), and how it ended.
    pub fn expand(&self, tag: &str, source: &str) -> (Finished, PathBuf) {
        let (name, path) = self.fresh(tag);
        std::fs::write(&path, source).expect("write the crate");
        let mut command = self.artifacts.rustc(&path, &name);
        command
            .env("RUSTC_BOOTSTRAP", "1")
            .args([
                "--crate-type=lib",
                "-Zunpretty=expanded",
                "--error-format=json",
            ])
            .args(["-D", "warnings"]);
        (run_with_limit(command, EXPAND_LIMIT), path)
    }

    /// Compiles `source` as a library with `-D warnings` (and `extra` arguments); the rlib is
    /// linked when `link` is set. Returns how rustc ended, the source's path and the library's.
    pub fn compile(
        &self,
        tag: &str,
        source: &str,
        link: bool,
        extra: &[String],
    ) -> (Finished, PathBuf, PathBuf) {
        let (name, path) = self.fresh(tag);
        std::fs::write(&path, source).expect("write the crate");
        let out = self.dir.join(format!("lib{}.rlib", name));
        let mut command = self.artifacts.rustc(&path, &name);
        command
            .args([
                "--crate-type=rlib",
                "--error-format=json",
                "-C",
                "debuginfo=0",
            ])
            .arg(if link {
                "--emit=link"
            } else {
                "--emit=metadata"
            })
            .arg("-o")
            .arg(&out)
            .args(["-D", "warnings"])
            .args(extra);
        (run_with_limit(command, COMPILE_LIMIT), path, out)
    }

    /// Judges `krate`; `round_trip` lists items whose values the built library round-trips.
    pub fn judge(
        &self,
        tag: &str,
        krate: &Crate,
        round_trip: &[usize],
        values: usize,
        seed: u64,
    ) -> Judgement {
        let mut problems = Vec::new();
        let index_of = |id: usize| krate.items.iter().position(|i| i.id == id);
        let mut rejected: Vec<Vec<DeriveKind>> = vec![Vec::new(); krate.items.len()];
        let mut messages = Vec::new();
        let expansions: Vec<_> = super::run_parallel_on(2, &DERIVES, |&derive| {
            let only = move |item: &Item| -> Vec<DeriveKind> {
                item.derives
                    .iter()
                    .copied()
                    .filter(|d| *d == derive)
                    .collect()
            };
            let rendered = render_crate(
                krate,
                &RenderOptions {
                    derives: &only,
                    round_trip: None,
                    marks: false,
                },
            );
            let (finished, path) = self.expand(
                &format!("{}_{}", tag, derive.name().to_lowercase()),
                &rendered.source,
            );
            (derive, rendered, finished, path)
        });
        for (derive, rendered, finished, path) in &expansions {
            let stage = match derive {
                DeriveKind::Serialize => "expanding Serialize",
                DeriveKind::Deserialize => "expanding Deserialize",
            };
            let file = path.to_string_lossy();
            let before = problems.len();
            let diagnostics = self.read(finished, stage, &file, rendered, &mut problems);
            // A panic ends that derive for the item as an error it wrote would.
            for problem in &problems[before..] {
                if let (Signature::Panic, Some(index)) =
                    (&problem.signature, problem.item.and_then(index_of))
                {
                    if !rejected[index].contains(derive) {
                        rejected[index].push(*derive);
                    }
                }
            }
            for diagnostic in diagnostics {
                let place = diagnostic
                    .line_in(&file)
                    .and_then(|line| rendered.item_at(line));
                match place.and_then(|(id, _)| index_of(id)) {
                    Some(index) if self.messages.wrote(&diagnostic) => {
                        messages.push(diagnostic.message.clone());
                        if !rejected[index].contains(derive) {
                            rejected[index].push(*derive);
                        }
                    }
                    _ => problems.push(diagnostic_problem(stage, place, &diagnostic)),
                }
            }
        }
        // An item keeps a derive when that derive accepted it and everything it names.
        let mut accepted: Vec<Vec<DeriveKind>> = Vec::new();
        for (index, item) in krate.items.iter().enumerate() {
            let deps = item.referenced_items();
            let keep: Vec<DeriveKind> = item
                .derives
                .iter()
                .copied()
                .filter(|d| !rejected[index].contains(d))
                .filter(|d| {
                    deps.iter().all(|dep| match index_of(*dep) {
                        Some(j) if j < index => accepted[j].contains(d),
                        _ => true,
                    })
                })
                .collect();
            accepted.push(keep);
        }
        let round_trip: Vec<usize> = round_trip
            .iter()
            .copied()
            .filter(|id| index_of(*id).is_some_and(|i| accepted[i].len() == 2))
            .collect();
        let derives = |item: &Item| -> Vec<DeriveKind> {
            index_of(item.id)
                .map(|i| accepted[i].clone())
                .unwrap_or_default()
        };
        let rendered = render_crate(
            krate,
            &RenderOptions {
                derives: &derives,
                round_trip: (!round_trip.is_empty()).then_some(RoundTrip {
                    items: &round_trip,
                    values,
                    seed,
                }),
                marks: false,
            },
        );
        let link = !round_trip.is_empty();
        let (finished, path, out) = self.compile(tag, &rendered.source, link, &[]);
        let file = path.to_string_lossy();
        let stage = "compiling";
        let before = problems.len();
        for diagnostic in self.read(&finished, stage, &file, &rendered, &mut problems) {
            let place = diagnostic
                .line_in(&file)
                .and_then(|line| rendered.item_at(line));
            problems.push(diagnostic_problem(stage, place, &diagnostic));
        }
        let library = (link && problems.len() == before && finished.succeeded()).then_some(out);
        Judgement {
            accepted,
            rejected,
            messages,
            problems,
            library,
            rendered,
        }
    }

    /// The diagnostics of one rustc run; what is no diagnostic, and a run that did not end, are
    /// problems of their own.
    fn read(
        &self,
        finished: &Finished,
        stage: &'static str,
        file: &str,
        rendered: &Rendered,
        problems: &mut Vec<Problem>,
    ) -> Vec<Diagnostic> {
        if finished.status.is_none() {
            problems.push(Problem {
                item: None,
                signature: Signature::Hang,
                detail: format!("{} did not finish in time", stage),
            });
            return Vec::new();
        }
        let (diagnostics, stray) = match parse_diagnostics(&finished.stderr) {
            Ok(parsed) => parsed,
            Err(e) => (Vec::new(), vec![e]),
        };
        let diagnostics: Vec<Diagnostic> =
            diagnostics.into_iter().filter(|d| !d.is_noise()).collect();
        if !stray.is_empty()
            || (!finished.succeeded() && diagnostics.iter().all(|d| d.level != "error"))
        {
            problems.push(Problem {
                item: None,
                signature: Signature::Crash,
                detail: format!(
                    "{}: rustc ended with {:?} and printed:\n{}",
                    stage,
                    finished.status,
                    stray.join("\n")
                ),
            });
        }
        let mut kept = Vec::new();
        for diagnostic in diagnostics {
            if diagnostic.message.contains("proc-macro derive panicked") {
                let place = diagnostic
                    .line_in(file)
                    .and_then(|line| rendered.item_at(line));
                problems.push(Problem {
                    item: place.map(|(id, _)| id),
                    signature: Signature::Panic,
                    detail: diagnostic.rendered.clone(),
                });
            } else {
                kept.push(diagnostic);
            }
        }
        kept
    }

    /// Runs the round-trip driver of a library built by `judge`; returns the failures by item.
    pub fn run_round_trips(&self, tag: &str, library: &Path, crate_name: &str) -> Vec<Problem> {
        let (name, path) = self.fresh(&format!("{}_main", tag));
        let source = format!(
            "fn main() {{\n    let failures = {}::round_trips();\n    for failure in &failures {{\n        println!(\"{{}}\", failure.replace('\\n', \"\\\\n\"));\n    }}\n    std::process::exit(if failures.is_empty() {{ 0 }} else {{ 1 }});\n}}\n",
            crate_name
        );
        std::fs::write(&path, source).expect("write the driver");
        let exe = self.dir.join(&name);
        let mut command = self.artifacts.rustc(&path, &name);
        command
            .args([
                "--crate-type=bin",
                "--error-format=short",
                "-C",
                "debuginfo=0",
            ])
            .arg("--extern")
            .arg(format!("{}={}", crate_name, library.display()))
            .arg("-o")
            .arg(&exe);
        let built = run_with_limit(command, COMPILE_LIMIT);
        if !built.succeeded() {
            return vec![Problem {
                item: None,
                signature: Signature::Crash,
                detail: format!("the round-trip driver did not build:\n{}", built.stderr),
            }];
        }
        let ran = run_with_limit(std::process::Command::new(&exe), RUN_LIMIT);
        let mut problems: Vec<Problem> = ran
            .stdout
            .lines()
            .map(|line| Problem {
                item: line
                    .strip_prefix("item ")
                    .and_then(|rest| rest.split(':').next())
                    .and_then(|n| n.parse().ok()),
                signature: Signature::RoundTrip(round_trip_failure_kind(line)),
                detail: line.to_string(),
            })
            .collect();
        if problems.is_empty() && !ran.succeeded() {
            problems.push(Problem {
                item: None,
                signature: Signature::Crash,
                detail: format!(
                    "the round trip ended with {:?}:\n{}",
                    ran.status, ran.stderr
                ),
            });
        }
        problems
    }

    /// Which derives emit impls today, for structs and for enums, from four tiny crates.
    pub fn probe(&self) -> Caps {
        let cases = [
            (DeriveKind::Serialize, false),
            (DeriveKind::Serialize, true),
            (DeriveKind::Deserialize, false),
            (DeriveKind::Deserialize, true),
        ];
        let found = super::run_parallel(&cases, |&(derive, is_enum)| {
            let bound = match derive {
                DeriveKind::Serialize => "tamro::Serialize",
                DeriveKind::Deserialize => "for<'de> tamro::Deserialize<'de>",
            };
            let ty = if is_enum { "ProbeEnum" } else { "ProbeStruct" };
            let source = format!(
                "#[derive(tamro_derive::{derive})]\npub struct ProbeStruct {{ pub field: u8 }}\n#[derive(tamro_derive::{derive})]\npub enum ProbeEnum {{ Unit, Newtype(u8), Tuple(u8, u8), Struct {{ field: u8 }} }}\npub fn probe() {{\n    fn implemented<T: {bound}>() {{}}\n    implemented::<{ty}>();\n}}\n",
                derive = derive.name(),
            );
            let (finished, _, _) = self.compile("probe", &source, false, &[]);
            finished.succeeded()
        });
        Caps {
            ser_struct: found[0],
            ser_enum: found[1],
            de_struct: found[2],
            de_enum: found[3],
        }
    }
}

/// How a line of the round-trip driver says the value went wrong: it came back different, or the
/// kind of error writing or reading it ended in.
fn round_trip_failure_kind(line: &str) -> String {
    let after = |marker: &str| {
        line.split_once(marker).map(|(_, rest)| {
            rest.split(|c: char| !c.is_alphanumeric())
                .next()
                .unwrap_or("")
                .to_string()
        })
    };
    if line.contains(" came back as ") {
        "came back different".to_string()
    } else if let Some(kind) = after("does not deserialize: ") {
        format!("reading ends in {}", kind)
    } else if let Some(kind) = after(" failed: ") {
        format!("writing ends in {}", kind)
    } else {
        "unknown".to_string()
    }
}

fn diagnostic_problem(
    stage: &'static str,
    place: Option<(usize, bool)>,
    diagnostic: &Diagnostic,
) -> Problem {
    let code = match &diagnostic.code {
        Some(code) => format!("[{}]", code),
        None => String::new(),
    };
    let what = format!("{}{}: {}", diagnostic.level, code, diagnostic.message);
    Problem {
        item: place.map(|(id, _)| id),
        signature: Signature::Diagnostic {
            stage,
            what,
            helper: place.is_some_and(|(_, in_definition)| !in_definition),
        },
        detail: diagnostic.rendered.clone(),
    }
}

/// The items whose values must round-trip: both derives have impls for every kind involved, and
/// nothing in their attributes makes the round trip lossy.
pub fn round_trip_candidates(krate: &Crate, caps: &Caps) -> Vec<usize> {
    krate
        .items
        .iter()
        .filter(|item| {
            krate.closure(item.id).iter().all(|id| {
                krate
                    .item(*id)
                    .is_some_and(|dep| DERIVES.iter().all(|&d| caps.implemented(d, dep.is_enum())))
            }) && inexact(krate, item.id).is_none()
        })
        .map(|item| item.id)
        .collect()
}

/// The crate name a judged library was built under.
pub fn library_crate_name(library: &Path) -> String {
    library
        .file_stem()
        .and_then(|s| s.to_str())
        .and_then(|s| s.strip_prefix("lib"))
        .unwrap_or("items")
        .to_string()
}
