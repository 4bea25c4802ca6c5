//! What the integration tests that run rustc share: the derive and runtime that cargo built for the
//! test, a rustc run with a time limit, rustc's JSON diagnostics, and running jobs on every core.

// Every test crate that includes this module uses a different part of it.
#![allow(dead_code)]

pub mod items;
pub mod json;
pub mod oracle;
pub mod shrink;
pub mod strings;

use json::Json;
use std::io::Read;
use std::path::{Path, PathBuf};
use std::process::{Command, ExitStatus, Stdio};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::time::{Duration, Instant, SystemTime};

/// The derive, the runtime and the test format that cargo built for this test binary: they sit
/// beside it in `deps/`. Older builds with other hashes may sit there too; the newest is the one
/// cargo just built or found fresh, since a rebuild always refreshes it.
pub struct Artifacts {
    pub deps: PathBuf,
    pub derive: PathBuf,
    pub runtime: PathBuf,
    pub test_format: PathBuf,
    pub rustc: PathBuf,
}

impl Artifacts {
    pub fn locate() -> Self {
        let exe = std::env::current_exe().expect("path of the test binary");
        let deps = exe
            .parent()
            .expect("the test binary lives in a directory")
            .to_path_buf();
        let derive_prefix = format!("{}tamro_derive-", std::env::consts::DLL_PREFIX);
        let derive = newest(&deps, &derive_prefix, std::env::consts::DLL_SUFFIX);
        let runtime = newest(&deps, "libtamro-", ".rlib");
        let test_format = newest(&deps, "libtamro_test-", ".rlib");
        let rustc = std::env::var_os("RUSTC")
            .map(PathBuf::from)
            .unwrap_or_else(|| "rustc".into());
        Artifacts {
            deps,
            derive,
            runtime,
            test_format,
            rustc,
        }
    }

    /// rustc for one crate of edition 2021 that can name `tamro_derive`, `tamro` and `tamro_test`.
    pub fn rustc(&self, source: &Path, crate_name: &str) -> Command {
        self.rustc_for_edition(source, crate_name, "2021")
    }

    /// `rustc` for a crate of the given edition.
    pub fn rustc_for_edition(&self, source: &Path, crate_name: &str, edition: &str) -> Command {
        let mut command = Command::new(&self.rustc);
        command
            // rustc writes a report of its own crash into the working directory otherwise; the
            // attribute-string fuzz meets a crash of rustc's that it counts apart.
            .env("RUSTC_ICE", "0")
            .arg(source)
            .arg(format!("--edition={}", edition))
            .arg(format!("--crate-name={}", crate_name))
            .arg("-L")
            .arg(format!("dependency={}", self.deps.display()));
        for (name, path) in [
            ("tamro_derive", &self.derive),
            ("tamro", &self.runtime),
            ("tamro_test", &self.test_format),
        ] {
            command
                .arg("--extern")
                .arg(format!("{}={}", name, path.display()));
        }
        command
    }
}

fn newest(dir: &Path, prefix: &str, suffix: &str) -> PathBuf {
    let mut best: Option<(SystemTime, PathBuf)> = None;
    for entry in
        std::fs::read_dir(dir).unwrap_or_else(|e| panic!("cannot list {}: {}", dir.display(), e))
    {
        let entry = entry.expect("directory entry");
        let name = entry.file_name();
        let name = name.to_string_lossy();
        if !(name.starts_with(prefix) && name.ends_with(suffix)) {
            continue;
        }
        let modified = entry
            .metadata()
            .and_then(|m| m.modified())
            .unwrap_or(SystemTime::UNIX_EPOCH);
        if best.as_ref().is_none_or(|(time, _)| modified > *time) {
            best = Some((modified, entry.path()));
        }
    }
    match best {
        Some((_, path)) => path,
        None => panic!(
            "no {}*{} in {}; is this test run by cargo?",
            prefix,
            suffix,
            dir.display()
        ),
    }
}

/// A fresh directory for one test run's crates, under cargo's scratch directory; `tag` keeps the
/// directories of tests that run at the same time apart.
pub fn scratch_dir(tag: &str) -> PathBuf {
    let base = option_env!("CARGO_TARGET_TMPDIR")
        .map(PathBuf::from)
        .unwrap_or_else(std::env::temp_dir);
    let dir = base.join(format!("tamro-{}-{}", tag, std::process::id()));
    std::fs::create_dir_all(&dir)
        .unwrap_or_else(|e| panic!("cannot create {}: {}", dir.display(), e));
    dir
}

pub fn display_path(path: &Path) -> String {
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    path.strip_prefix(root)
        .unwrap_or(path)
        .display()
        .to_string()
}

/// Runs `job` over all items on as many threads as the machine has cores; results keep the
/// order of the items.
pub fn run_parallel<T: Sync, R: Send>(items: &[T], job: impl Fn(&T) -> R + Sync) -> Vec<R> {
    run_parallel_on(cores(), items, job)
}

pub fn cores() -> usize {
    std::thread::available_parallelism().map_or(4, |n| n.get())
}

/// `run_parallel` on at most `threads` threads.
pub fn run_parallel_on<T: Sync, R: Send>(
    threads: usize,
    items: &[T],
    job: impl Fn(&T) -> R + Sync,
) -> Vec<R> {
    let threads = threads.clamp(1, items.len().max(1));
    let next = AtomicUsize::new(0);
    let results: Mutex<Vec<Option<R>>> = Mutex::new((0..items.len()).map(|_| None).collect());
    std::thread::scope(|scope| {
        for _ in 0..threads {
            scope.spawn(|| loop {
                let index = next.fetch_add(1, Ordering::Relaxed);
                let Some(item) = items.get(index) else { break };
                let result = job(item);
                results
                    .lock()
                    .expect("no job panics while holding the lock")[index] = Some(result);
            });
        }
    });
    results
        .into_inner()
        .expect("results")
        .into_iter()
        .map(|r| r.expect("every item ran"))
        .collect()
}

/// How a process run with a time limit ended.
pub struct Finished {
    /// None when the time limit ran out and the process was killed.
    pub status: Option<ExitStatus>,
    pub stdout: String,
    pub stderr: String,
    pub elapsed: Duration,
}

impl Finished {
    pub fn succeeded(&self) -> bool {
        self.status.is_some_and(|s| s.success())
    }
}

/// Runs `command` to its end, or kills it once `limit` has passed.
pub fn run_with_limit(mut command: Command, limit: Duration) -> Finished {
    let start = Instant::now();
    let mut child = command
        .stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .unwrap_or_else(|e| panic!("cannot run {:?}: {}", command.get_program(), e));
    // Both pipes are drained while the process runs, so that a full pipe never stalls it.
    let mut out_pipe = child.stdout.take().expect("piped stdout");
    let mut err_pipe = child.stderr.take().expect("piped stderr");
    let out_reader = std::thread::spawn(move || {
        let mut text = Vec::new();
        let _ = out_pipe.read_to_end(&mut text);
        text
    });
    let err_reader = std::thread::spawn(move || {
        let mut text = Vec::new();
        let _ = err_pipe.read_to_end(&mut text);
        text
    });
    let status = loop {
        match child.try_wait().expect("wait for the child") {
            Some(status) => break Some(status),
            None if start.elapsed() > limit => {
                let _ = child.kill();
                let _ = child.wait();
                break None;
            }
            None => std::thread::sleep(Duration::from_millis(10)),
        }
    };
    let elapsed = start.elapsed();
    let text = |bytes: Vec<u8>| String::from_utf8_lossy(&bytes).into_owned();
    Finished {
        status,
        stdout: text(out_reader.join().expect("stdout reader")),
        stderr: text(err_reader.join().expect("stderr reader")),
        elapsed,
    }
}

/// One rustc diagnostic, read from `--error-format=json`.
#[derive(Clone, Debug)]
pub struct Diagnostic {
    pub level: String,
    /// The error code (`E0308`) or lint name; absent for errors such as `compile_error!`.
    pub code: Option<String>,
    pub message: String,
    pub primary: Vec<PrimarySpan>,
    /// Secondary spans that carry a label, with the label.
    pub labels: Vec<(SpanAt, String)>,
    /// The edits the diagnostic's help suggests: where, and the text to put there.
    pub suggestions: Vec<(SpanAt, String)>,
    pub rendered: String,
}

/// A primary span, and when it lies in a macro expansion the places that expansion was invoked
/// from, outwards.
#[derive(Clone, Debug)]
pub struct PrimarySpan {
    pub at: SpanAt,
    pub invoked_from: Vec<SpanAt>,
}

#[derive(Clone, Debug, PartialEq)]
pub struct SpanAt {
    pub file: String,
    pub line_start: u64,
    pub column_start: u64,
    pub line_end: u64,
    pub column_end: u64,
}

impl Diagnostic {
    /// Summaries ("aborting due to ...", "N warnings emitted") and failure notes carry nothing.
    pub fn is_noise(&self) -> bool {
        self.level == "failure-note" || is_summary(&self.message)
    }

    /// The line of the first primary span in `file`, following macro expansions outwards.
    pub fn line_in(&self, file: &str) -> Option<u64> {
        self.primary
            .iter()
            .flat_map(|span| std::iter::once(&span.at).chain(&span.invoked_from))
            .find(|span| span.file == file)
            .map(|span| span.line_start)
    }
}

/// The diagnostics in rustc's JSON output, and the lines that are no diagnostic (text the derive
/// printed, or a compiler crash).
pub fn parse_diagnostics(stderr: &str) -> Result<(Vec<Diagnostic>, Vec<String>), String> {
    let mut diagnostics = Vec::new();
    let mut other = Vec::new();
    for line in stderr.lines() {
        if !line.starts_with('{') {
            other.push(line.to_string());
            continue;
        }
        let json =
            json::parse(line).map_err(|e| format!("bad diagnostic json ({}): {}", e, line))?;
        if json.get("$message_type").and_then(Json::as_str) == Some("artifact") {
            continue;
        }
        diagnostics.push(diagnostic_from_json(&json));
    }
    Ok((diagnostics, other))
}

fn diagnostic_from_json(json: &Json) -> Diagnostic {
    let text = |key: &str| {
        json.get(key)
            .and_then(Json::as_str)
            .unwrap_or("")
            .to_string()
    };
    let code = json
        .get("code")
        .and_then(|code| code.get("code"))
        .and_then(Json::as_str)
        .map(str::to_string);
    let spans = json.get("spans").and_then(Json::as_array).unwrap_or(&[]);
    let primary = spans
        .iter()
        .filter(|span| span.get("is_primary").and_then(Json::as_bool) == Some(true))
        .map(|span| {
            let mut sites = span_and_expansion_sites(span);
            let at = sites.remove(0);
            PrimarySpan {
                at,
                invoked_from: sites,
            }
        })
        .collect();
    let labels = spans
        .iter()
        .filter(|span| span.get("is_primary").and_then(Json::as_bool) != Some(true))
        .filter_map(|span| {
            let label = span.get("label").and_then(Json::as_str)?;
            Some((span_and_expansion_sites(span).remove(0), label.to_string()))
        })
        .collect();
    let suggestions = json
        .get("children")
        .and_then(Json::as_array)
        .unwrap_or(&[])
        .iter()
        .flat_map(|child| child.get("spans").and_then(Json::as_array).unwrap_or(&[]))
        .filter_map(|span| {
            let replacement = span.get("suggested_replacement").and_then(Json::as_str)?;
            Some((
                span_and_expansion_sites(span).remove(0),
                replacement.to_string(),
            ))
        })
        .collect();
    Diagnostic {
        level: text("level"),
        code,
        message: text("message"),
        primary,
        labels,
        suggestions,
        rendered: text("rendered"),
    }
}

// A span inside a macro expansion is listed first, then the places the expansion was invoked
// from, outwards.
fn span_and_expansion_sites(span: &Json) -> Vec<SpanAt> {
    let mut sites = Vec::new();
    let mut current = Some(span);
    while let Some(span) = current {
        let number = |key: &str| span.get(key).and_then(Json::as_u64).unwrap_or(0);
        sites.push(SpanAt {
            file: span
                .get("file_name")
                .and_then(Json::as_str)
                .unwrap_or("")
                .to_string(),
            line_start: number("line_start"),
            column_start: number("column_start"),
            line_end: number("line_end"),
            column_end: number("column_end"),
        });
        current = span
            .get("expansion")
            .and_then(|expansion| expansion.get("span"));
        if sites.len() > 64 {
            break;
        }
    }
    sites
}

pub fn is_summary(message: &str) -> bool {
    if message.starts_with("aborting due to") {
        return true;
    }
    let mut words = message.split(' ');
    let count = words.next().is_some_and(|w| w.parse::<u64>().is_ok());
    count && matches!(words.next(), Some("warning" | "warnings")) && words.next() == Some("emitted")
}
