//! A fuzz of the string values of helper attributes: seeded random strings, drawn from a small
//! grammar of path, type, bound and lifetime fragments with keywords, `_`, raw identifiers,
//! stray punctuation and whitespace mixed in, each put into one string-valued attribute of its
//! own small item. A crate of such items is expanded, and the items that expand without an error
//! are compiled. rustc must never find the derives' output unparsable, nor report how a string is
//! written (an error without a code: its parser's) at the derive's own call site instead of at
//! the string. Errors with a code at the derive concern what a string names (a `crate` path to
//! no runtime, an `into` type the item does not convert into), which the generated code uses from
//! the derive's site; they are counted, not failed.

use super::items::{stream_seed, Rng};
use super::oracle::Oracle;
use super::{Diagnostic, Finished};
use std::collections::BTreeMap;
use std::fmt::Write as _;

/// What the contents of a key's string are read as.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Reading {
    ExpressionPath,
    Path,
    Type,
    Predicates,
    Lifetimes,
    /// A name, taken as written.
    Name,
}

/// Where a key is written.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Level {
    Container,
    Field,
    Variant,
}

/// The string-valued keys, where each is written, and what its string is read as.
pub const KEYS: &[(&str, Level, Reading)] = &[
    ("with", Level::Field, Reading::ExpressionPath),
    ("serialize_with", Level::Field, Reading::ExpressionPath),
    ("deserialize_with", Level::Field, Reading::ExpressionPath),
    ("default", Level::Field, Reading::ExpressionPath),
    ("skip_serializing_if", Level::Field, Reading::ExpressionPath),
    ("getter", Level::Field, Reading::ExpressionPath),
    ("borrow", Level::Field, Reading::Lifetimes),
    ("bound", Level::Field, Reading::Predicates),
    ("rename", Level::Field, Reading::Name),
    ("alias", Level::Field, Reading::Name),
    ("with", Level::Variant, Reading::ExpressionPath),
    ("serialize_with", Level::Variant, Reading::ExpressionPath),
    ("deserialize_with", Level::Variant, Reading::ExpressionPath),
    ("borrow", Level::Variant, Reading::Lifetimes),
    ("bound", Level::Variant, Reading::Predicates),
    ("rename", Level::Variant, Reading::Name),
    ("remote", Level::Container, Reading::Path),
    ("crate", Level::Container, Reading::Path),
    ("bound", Level::Container, Reading::Predicates),
    ("from", Level::Container, Reading::Type),
    ("try_from", Level::Container, Reading::Type),
    ("into", Level::Container, Reading::Type),
    ("default", Level::Container, Reading::ExpressionPath),
    ("rename", Level::Container, Reading::Name),
    ("tag", Level::Container, Reading::Name),
    ("expecting", Level::Container, Reading::Name),
];

const PLAIN: &[&str] = &[
    "a", "m", "f", "T", "U", "u8", "str", "Vec", "Option", "Box", "Tr", "Default", "Clone",
    "String",
];
const PATH_KEYWORDS: &[&str] = &["self", "super", "crate", "Self"];
const RAW: &[&str] = &[
    "r#dyn", "r#try", "r#a", "r#async", "r#gen", "r#self", "r#_", "r#crate", "r#Self",
];
const UNDERSCORES: &[&str] = &["_", "_a", "__"];
const KEYWORDS: &[&str] = &[
    "dyn", "impl", "fn", "async", "await", "try", "for", "as", "where", "mut", "const", "unsafe",
    "extern", "static", "move", "box", "yield", "macro", "use", "true", "let", "match", "type",
    "struct", "abstract", "become", "do", "final", "override", "priv", "typeof", "unsized",
    "virtual",
];
// Words that are keywords only in some places, or only in an edition after the test crates'.
const WEAK: &[&str] = &[
    "union",
    "raw",
    "safe",
    "macro_rules",
    "auto",
    "gen",
    "default",
];
const LIFETIMES: &[&str] = &[
    "'a", "'b", "'static", "'_", "'de", "'self", "'async", "'r#a", "'1",
];
const PUNCTUATION: &[&str] = &[
    "::", "<", ">", ",", "+", ":", "&", "&&", "*", "?", "!", "=", "->", "(", ")", "[", "]", ";",
    "#", ".", "..", "{", "}", "-", "@", "$", "'", "\"", "\\", "|", "^", "~", "0", "1u8", "\"s\"",
    "'c'", "b'x'", "/*", "//",
];

struct Grammar<'r> {
    rng: &'r mut Rng,
    tokens: Vec<String>,
}

impl Grammar<'_> {
    fn push(&mut self, token: &str) {
        self.tokens.push(token.to_string());
    }

    fn ident(&mut self) {
        let lists: [&[&str]; 6] = [PLAIN, PATH_KEYWORDS, RAW, UNDERSCORES, KEYWORDS, WEAK];
        let list = lists[self.rng.weighted(&[50, 10, 8, 6, 12, 4])];
        let word = *self.rng.pick(list);
        self.push(word);
    }

    fn lifetime(&mut self) {
        let lifetime = if self.rng.chance(70) {
            *self.rng.pick(&LIFETIMES[..3])
        } else {
            *self.rng.pick(LIFETIMES)
        };
        self.push(lifetime);
    }

    fn path(&mut self, expression: bool, depth: u32) {
        if self.rng.chance(10) {
            self.push("::");
        }
        for segment in 0..1 + self.rng.below(3) {
            if segment > 0 {
                self.push("::");
            }
            self.ident();
            if depth > 0 && self.rng.chance(20) {
                if expression {
                    self.push("::");
                }
                self.generic_args(depth - 1);
            }
        }
    }

    fn generic_args(&mut self, depth: u32) {
        self.push("<");
        for arg in 0..1 + self.rng.below(2) {
            if arg > 0 {
                self.push(",");
            }
            match self.rng.weighted(&[60, 20, 5, 10, 5]) {
                0 => self.ty(depth),
                1 => self.lifetime(),
                2 => self.push("0"),
                3 => {
                    self.ident();
                    self.push("=");
                    self.ty(depth);
                }
                _ => {
                    self.push("{");
                    self.push("1");
                    self.push("}");
                }
            }
        }
        self.push(">");
    }

    fn ty(&mut self, depth: u32) {
        let deeper = depth.saturating_sub(1);
        let choice = if depth == 0 {
            0
        } else {
            self.rng
                .weighted(&[40, 10, 5, 5, 2, 8, 4, 4, 2, 2, 3, 4, 6, 2, 1])
        };
        match choice {
            0 => self.path(false, depth),
            1 => {
                self.push("&");
                if self.rng.chance(40) {
                    self.lifetime();
                }
                if self.rng.chance(20) {
                    self.push("mut");
                }
                self.ty(deeper);
            }
            2 => {
                self.push("[");
                self.ty(deeper);
                if self.rng.chance(50) {
                    self.push(";");
                    self.push("0");
                }
                self.push("]");
            }
            3 => {
                self.push("(");
                self.ty(deeper);
                self.push(",");
                if self.rng.chance(50) {
                    self.ty(deeper);
                }
                self.push(")");
            }
            4 => {
                self.push("(");
                self.push(")");
            }
            5 => {
                self.push("dyn");
                self.bounds(deeper);
            }
            6 => {
                self.push("impl");
                self.bounds(deeper);
            }
            7 => self.push("_"),
            8 => self.push("!"),
            9 => {
                self.push("*");
                self.push("const");
                self.ty(deeper);
            }
            10 => {
                self.push("fn");
                self.push("(");
                self.ty(deeper);
                self.push(")");
                self.push("->");
                self.ty(deeper);
            }
            11 => {
                self.push("<");
                self.ty(deeper);
                self.push("as");
                self.path(false, deeper);
                self.push(">");
                self.push("::");
                self.ident();
            }
            12 => self.lifetimes(),
            13 => {
                self.push("for");
                self.push("<");
                self.lifetime();
                self.push(">");
                self.path(false, deeper);
            }
            _ => {
                self.push("?");
                self.path(false, deeper);
            }
        }
    }

    fn bounds(&mut self, depth: u32) {
        for bound in 0..1 + self.rng.below(3) {
            if bound > 0 {
                self.push("+");
            }
            match self.rng.weighted(&[50, 30, 10, 5, 5]) {
                0 => self.path(false, depth),
                1 => self.lifetime(),
                2 => {
                    self.push("?");
                    self.path(false, depth);
                }
                3 => {
                    self.push("(");
                    self.path(false, depth);
                    self.push(")");
                }
                _ => {
                    self.push("for");
                    self.push("<");
                    self.lifetime();
                    self.push(">");
                    self.path(false, depth);
                }
            }
        }
        if self.rng.chance(10) {
            self.push("+");
        }
    }

    fn lifetimes(&mut self) {
        for lifetime in 0..1 + self.rng.below(3) {
            if lifetime > 0 {
                self.push("+");
            }
            self.lifetime();
        }
    }

    fn predicates(&mut self, depth: u32) {
        for predicate in 0..1 + self.rng.below(2) {
            if predicate > 0 {
                self.push(",");
            }
            match self.rng.weighted(&[70, 20, 10]) {
                0 => {
                    self.ty(depth);
                    self.push(":");
                    self.bounds(depth);
                }
                1 => {
                    self.lifetime();
                    self.push(":");
                    self.lifetimes();
                }
                _ => {
                    self.ident();
                    self.push(":");
                }
            }
        }
        if self.rng.chance(10) {
            self.push(",");
        }
    }

    /// Any one fragment of the grammar's vocabulary.
    fn stray(&mut self) -> String {
        let lists: [&[&str]; 7] = [
            PLAIN,
            PATH_KEYWORDS,
            RAW,
            UNDERSCORES,
            KEYWORDS,
            LIFETIMES,
            PUNCTUATION,
        ];
        let list = lists[self.rng.weighted(&[8, 4, 3, 4, 6, 5, 20])];
        self.rng.pick(list).to_string()
    }

    fn mutate(&mut self) {
        for _ in 0..1 + self.rng.below(2) {
            let at = self.rng.below(self.tokens.len() + 1);
            match self.rng.below(3) {
                0 => {
                    let token = self.stray();
                    self.tokens.insert(at, token);
                }
                1 if at < self.tokens.len() => {
                    self.tokens.remove(at);
                }
                _ if at < self.tokens.len() => self.tokens[at] = self.stray(),
                _ => {}
            }
        }
    }

    /// The tokens joined by what a user might write between them, or nothing at all (which
    /// may fuse two of them into one).
    fn text(&mut self) -> String {
        let mut text = String::new();
        if self.rng.chance(5) {
            text.push(' ');
        }
        for (i, token) in self.tokens.iter().enumerate() {
            if i > 0 {
                let gap =
                    ["", " ", " ", "\t", "\n", "  "][self.rng.weighted(&[40, 25, 25, 3, 4, 3])];
                text.push_str(gap);
            }
            text.push_str(token);
        }
        if self.rng.chance(5) {
            text.push(' ');
        }
        text
    }
}

/// A random string for a key read as `reading`.
pub fn random_string(rng: &mut Rng, reading: Reading) -> String {
    let mut grammar = Grammar {
        rng,
        tokens: Vec::new(),
    };
    if grammar.rng.chance(4) {
        for _ in 0..1 + grammar.rng.below(6) {
            let token = grammar.stray();
            grammar.tokens.push(token);
        }
    } else {
        match reading {
            Reading::ExpressionPath => {
                if grammar.rng.chance(10) {
                    grammar.push("<");
                    grammar.ty(1);
                    grammar.push(">");
                    grammar.push("::");
                    grammar.ident();
                } else {
                    grammar.path(true, 2);
                }
            }
            Reading::Path => grammar.path(false, 2),
            Reading::Type => grammar.ty(3),
            Reading::Predicates => grammar.predicates(2),
            Reading::Lifetimes => grammar.lifetimes(),
            Reading::Name => match grammar.rng.below(3) {
                0 => grammar.path(false, 1),
                1 => grammar.ty(2),
                _ => grammar.lifetimes(),
            },
        }
        if grammar.rng.chance(35) {
            grammar.mutate();
        }
    }
    if grammar.tokens.is_empty() && grammar.rng.chance(50) {
        return String::new();
    }
    grammar.text()
}

/// One fuzzed attribute: the key, where it is written, and its string.
#[derive(Clone, Debug)]
pub struct Case {
    pub key: &'static str,
    pub level: Level,
    pub value: String,
}

pub fn random_cases(seed: u64, count: usize) -> Vec<Case> {
    let mut rng = Rng::new(seed);
    (0..count)
        .map(|_| {
            let &(key, level, reading) = rng.pick(KEYS);
            Case {
                key,
                level,
                value: random_string(&mut rng, reading),
            }
        })
        .collect()
}

/// The string as a Rust string literal.
fn literal(value: &str) -> String {
    let mut out = String::from("\"");
    for c in value.chars() {
        match c {
            '"' => out.push_str("\\\""),
            '\\' => out.push_str("\\\\"),
            '\n' => out.push_str("\\n"),
            '\t' => out.push_str("\\t"),
            c => out.push(c),
        }
    }
    out.push('"');
    out
}

const PRELUDE: &str = r#"// Generated by the attribute-string fuzz of tamro_derive's property test.
#![allow(warnings)]
use tamro_derive::{Deserialize, Serialize};

pub mod m {
    pub struct R<'a, T> {
        pub a: &'a str,
        pub b: T,
    }
    pub fn f<T>(_: T) -> bool {
        false
    }
}
"#;

/// Where one case landed in the rendered crate.
pub struct Place {
    pub case: usize,
    pub derive_line: u64,
    pub lines: (u64, u64),
}

pub struct Rendered {
    pub source: String,
    pub places: Vec<Place>,
}

impl Rendered {
    fn case_at(&self, line: u64) -> Option<&Place> {
        self.places
            .iter()
            .find(|p| (p.lines.0..=p.lines.1).contains(&line))
    }
}

fn line_count(text: &str) -> u64 {
    text.matches('\n').count() as u64
}

/// The items of `cases` whose indices `keep` lists, each on lines of its own.
pub fn render(cases: &[Case], keep: &[usize]) -> Rendered {
    let mut out = String::from(PRELUDE);
    let mut places = Vec::new();
    for &index in keep {
        let case = &cases[index];
        out.push('\n');
        let first = line_count(&out) + 1;
        out.push_str("#[derive(Serialize, Deserialize)]\n");
        let attribute = format!("#[tamro({} = {})]", case.key, literal(&case.value));
        let _ = match case.level {
            Level::Container => writeln!(
                out,
                "{attribute}\npub struct Fuzz{index}<'a, T> {{\n    pub a: &'a str,\n    pub b: T,\n}}"
            ),
            Level::Field => writeln!(
                out,
                "{remote}pub struct Fuzz{index}<'a, T> {{\n    {attribute}\n    pub a: &'a str,\n    pub b: T,\n}}",
                remote = if case.key == "getter" {
                    "#[tamro(remote = \"m::R\")]\n"
                } else {
                    ""
                },
            ),
            Level::Variant => writeln!(
                out,
                "pub enum Fuzz{index}<'a, T> {{\n    {attribute}\n    V(&'a str),\n    W(T),\n}}"
            ),
        };
        places.push(Place {
            case: index,
            derive_line: first,
            lines: (first, line_count(&out)),
        });
    }
    Rendered {
        source: out,
        places,
    }
}

/// rustc's messages without a code that concern what a path names, not how it is written: a
/// `Self` function path called from the generated helpers, a `crate` path of the extern prelude.
const NAMING_MESSAGES: &[&str] = &[
    "the `Self` constructor can only be used with tuple or unit structs",
    "extern prelude cannot be imported",
];

/// Where rustc itself has been seen to crash while reporting that a string's trait object names
/// no traits (`dyn String + for<'a> u8`, every token with the literal's one span): its own fault,
/// counted apart. The rest of that crate then goes unjudged.
const RUSTC_CRASH: &str = "rustc_resolve/src/late/diagnostics.rs";

/// What one crate of cases showed.
#[derive(Default)]
pub struct Verdict {
    /// Strings with an error at them once expanded (nearly always the derives' own).
    pub rejected: usize,
    pub compiled: usize,
    /// rustc's own errors at strings the derives accepted.
    pub rustc_errors: usize,
    /// Errors with a code (or a message of `NAMING_MESSAGES`) at a derive's call site, by code or
    /// message: rustc found them resolving or checking
    /// what a string names (a `crate` path to no runtime, an `into` type the item does not
    /// convert into, a `bound` that leaves out what the code needs), which the generated code
    /// uses from where the derive is written.
    pub named_at_derive: BTreeMap<String, usize>,
    /// rustc runs that crashed at `RUSTC_CRASH`.
    pub rustc_crashes: usize,
    pub faults: Vec<String>,
}

/// Expands the crate of `cases`, then compiles the items that expanded without an error.
pub fn judge(oracle: &Oracle, tag: &str, cases: &[Case]) -> Verdict {
    let mut verdict = Verdict::default();
    let all: Vec<usize> = (0..cases.len()).collect();
    let rendered = render(cases, &all);
    let (finished, path) = oracle.expand(tag, &rendered.source);
    let mut rejected = vec![false; cases.len()];
    let file = path.to_string_lossy();
    for place in errors(
        &finished,
        &file,
        &rendered,
        cases,
        "expanding",
        &mut verdict,
    ) {
        rejected[place] = true;
    }
    verdict.rejected = rejected.iter().filter(|r| **r).count();
    let keep: Vec<usize> = all.into_iter().filter(|i| !rejected[*i]).collect();
    verdict.compiled = keep.len();
    let rendered = render(cases, &keep);
    let (finished, path, _) =
        oracle.compile(&format!("{}_compiled", tag), &rendered.source, false, &[]);
    let file = path.to_string_lossy();
    verdict.rustc_errors += errors(
        &finished,
        &file,
        &rendered,
        cases,
        "compiling",
        &mut verdict,
    )
    .len();
    verdict
}

/// The cases of the errors of one rustc run, one entry per error; the faults among them go to
/// `verdict.faults`: output rustc could not parse, a panic, an error without a code (a message
/// of rustc's parser) at a derive's call site, any error outside every case, a run that did not
/// end.
fn errors(
    finished: &Finished,
    file: &str,
    rendered: &Rendered,
    cases: &[Case],
    stage: &str,
    verdict: &mut Verdict,
) -> Vec<usize> {
    if finished.status.is_none() {
        verdict
            .faults
            .push(format!("\n== {stage} did not finish in time"));
        return Vec::new();
    }
    let (diagnostics, stray) = match super::parse_diagnostics(&finished.stderr) {
        Ok(parsed) => parsed,
        Err(e) => (Vec::new(), vec![e]),
    };
    let stray_text = stray.join("\n");
    if stray_text.contains(RUSTC_CRASH) {
        verdict.rustc_crashes += 1;
    } else if !stray.is_empty() {
        verdict.faults.push(format!(
            "\n== {stage}: rustc printed what is no diagnostic:\n{}",
            stray_text
        ));
    }
    let mut places = Vec::new();
    for diagnostic in diagnostics {
        if diagnostic.is_noise() || diagnostic.level != "error" {
            continue;
        }
        let line = diagnostic.line_in(file);
        let place = line.and_then(|line| rendered.case_at(line));
        let fault = if diagnostic.message.contains("unparsable tokens")
            || diagnostic.message.contains("proc-macro derive panicked")
        {
            Some("rustc could not take the derive's output")
        } else if place.is_none() {
            Some("an error outside every item")
        } else if place.is_some_and(|p| Some(p.derive_line) == line) {
            Some("an error at the derive's call site")
        } else {
            None
        };
        let Some(place) = place else {
            verdict.faults.push(fault_text(
                fault.unwrap_or_default(),
                stage,
                None,
                &diagnostic,
            ));
            continue;
        };
        places.push(place.case);
        let Some(fault) = fault else { continue };
        let named = diagnostic.code.clone().or_else(|| {
            NAMING_MESSAGES
                .iter()
                .find(|m| diagnostic.message.starts_with(*m))
                .map(|m| m.to_string())
        });
        if let Some(named) = named {
            *verdict.named_at_derive.entry(named).or_default() += 1;
            continue;
        }
        let case = &cases[place.case];
        verdict.faults.push(fault_text(
            fault,
            stage,
            Some((place.case, case)),
            &diagnostic,
        ));
    }
    places
}

fn fault_text(
    fault: &str,
    stage: &str,
    case: Option<(usize, &Case)>,
    diagnostic: &Diagnostic,
) -> String {
    let mut text = format!("\n== {fault} ({stage})");
    if let Some((index, case)) = case {
        let level = match case.level {
            Level::Container => "container",
            Level::Field => "field",
            Level::Variant => "variant",
        };
        let _ = write!(
            text,
            ", item Fuzz{index}: {level} `{} = {}`",
            case.key,
            literal(&case.value)
        );
    }
    let _ = write!(text, "\n{}", diagnostic.rendered.trim_end());
    text
}

/// The seed of crate `index` of the fuzz of a run with seed `seed`, apart from the item crates'.
pub fn crate_seed(seed: u64, index: u64) -> u64 {
    stream_seed(seed ^ 0x5717_1195, index)
}
