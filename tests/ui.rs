//! Compile-error tests: every `tests/ui/**/*.rs` case is compiled by rustc against the derive and
//! the stand-in runtime that cargo built for this test, and its diagnostics are compared with the
//! `.expected` file beside it.
//!
//! Each diagnostic is one line per primary span, `LINE:COL-LINE:COL: LEVEL[CODE]: MESSAGE`
//! (columns as rustc counts them, from 1; a span in another file is prefixed with that file).
//! Labelled secondary spans in the case's own source follow, indented, as
//! `  LINE:COL-LINE:COL: label: TEXT`.
//! A case that compiles cleanly has an empty expected file. `TAMRO_BLESS=1` writes the expected
//! files from the current output (review them before committing); `TAMRO_UI_FILTER=text` runs
//! only the cases whose path contains the text.

mod json;

use json::Json;
use std::fmt::Write as _;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::time::SystemTime;

const CASE_DIR: &str = concat!(env!("CARGO_MANIFEST_DIR"), "/tests/ui");

#[test]
fn ui() {
    let artifacts = Artifacts::locate();
    let filter = std::env::var("TAMRO_UI_FILTER").unwrap_or_default();
    let bless = std::env::var_os("TAMRO_BLESS").is_some_and(|v| v != "0" && !v.is_empty());

    let mut cases = Vec::new();
    collect_cases(Path::new(CASE_DIR), &mut cases);
    cases.retain(|case| case.to_string_lossy().contains(&filter));
    cases.sort();
    assert!(
        !cases.is_empty() || !filter.is_empty(),
        "no cases found under {}",
        CASE_DIR
    );

    let out_dir = scratch_dir();
    let outcomes = run_parallel(&cases, |case| compile_case(&artifacts, &out_dir, case));
    let _ = std::fs::remove_dir_all(&out_dir);

    let mut failures = String::new();
    let mut failed = 0;
    for (case, outcome) in cases.iter().zip(outcomes) {
        let actual = match outcome {
            Ok(actual) => actual,
            Err(problem) => {
                failed += 1;
                let _ = writeln!(failures, "\n== {}: {}", display_path(case), problem);
                continue;
            }
        };
        let expected_path = case.with_extension("expected");
        if bless {
            std::fs::write(&expected_path, &actual)
                .unwrap_or_else(|e| panic!("cannot write {}: {}", expected_path.display(), e));
            continue;
        }
        match std::fs::read_to_string(&expected_path) {
            Ok(expected) if expected == actual => {}
            Ok(expected) => {
                failed += 1;
                let _ = writeln!(
                    failures,
                    "\n== {}: diagnostics differ (- expected, + actual)\n{}",
                    display_path(case),
                    line_diff(&expected, &actual)
                );
            }
            Err(_) => {
                failed += 1;
                let _ = writeln!(
                    failures,
                    "\n== {}: no {} (run with TAMRO_BLESS=1 to write it); actual:\n{}",
                    display_path(case),
                    display_path(&expected_path),
                    actual
                );
            }
        }
    }
    if failed > 0 {
        panic!("{} of {} ui cases failed{}", failed, cases.len(), failures);
    }
}

/// The derive and the runtime that cargo built for this test binary: they sit beside it in
/// `deps/`. Older builds with other hashes may sit there too; the newest is the one cargo just
/// built or found fresh, since a rebuild always refreshes it.
struct Artifacts {
    deps: PathBuf,
    derive: PathBuf,
    runtime: PathBuf,
    rustc: PathBuf,
}

impl Artifacts {
    fn locate() -> Self {
        let exe = std::env::current_exe().expect("path of the test binary");
        let deps = exe
            .parent()
            .expect("the test binary lives in a directory")
            .to_path_buf();
        let derive_prefix = format!("{}tamro_derive-", std::env::consts::DLL_PREFIX);
        let derive = newest(&deps, &derive_prefix, std::env::consts::DLL_SUFFIX);
        let runtime = newest(&deps, "libtamro-", ".rlib");
        let rustc = std::env::var_os("RUSTC")
            .map(PathBuf::from)
            .unwrap_or_else(|| "rustc".into());
        Artifacts {
            deps,
            derive,
            runtime,
            rustc,
        }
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

fn scratch_dir() -> PathBuf {
    let base = option_env!("CARGO_TARGET_TMPDIR")
        .map(PathBuf::from)
        .unwrap_or_else(std::env::temp_dir);
    let dir = base.join(format!("tamro-ui-{}", std::process::id()));
    std::fs::create_dir_all(&dir)
        .unwrap_or_else(|e| panic!("cannot create {}: {}", dir.display(), e));
    dir
}

fn collect_cases(dir: &Path, cases: &mut Vec<PathBuf>) {
    let Ok(entries) = std::fs::read_dir(dir) else {
        return;
    };
    for entry in entries {
        let path = entry.expect("directory entry").path();
        if path.is_dir() {
            collect_cases(&path, cases);
        } else if path.extension().is_some_and(|ext| ext == "rs") {
            cases.push(path);
        }
    }
}

fn display_path(path: &Path) -> String {
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    path.strip_prefix(root)
        .unwrap_or(path)
        .display()
        .to_string()
}

/// Runs `job` over all items on as many threads as the machine has cores; results keep the
/// order of the items.
fn run_parallel<T: Sync, R: Send>(items: &[T], job: impl Fn(&T) -> R + Sync) -> Vec<R> {
    let threads = std::thread::available_parallelism()
        .map_or(4, |n| n.get())
        .min(items.len().max(1));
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

fn compile_case(artifacts: &Artifacts, out_dir: &Path, case: &Path) -> Result<String, String> {
    let stem = case.file_stem().expect("case file name").to_string_lossy();
    let crate_name: String = stem
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let relative = display_path(case).replace(['/', '\\'], "_");
    let output = Command::new(&artifacts.rustc)
        .arg(case)
        .args([
            "--edition=2021",
            "--crate-type=lib",
            "--emit=metadata",
            "--error-format=json",
        ])
        .arg(format!("--crate-name=ui_{}", crate_name))
        .arg("-o")
        .arg(out_dir.join(format!("{}.rmeta", relative)))
        .arg("-L")
        .arg(format!("dependency={}", artifacts.deps.display()))
        .arg("--extern")
        .arg(format!("tamro_derive={}", artifacts.derive.display()))
        .arg("--extern")
        .arg(format!("tamro={}", artifacts.runtime.display()))
        .args(["-A", "dead_code"])
        .output()
        .map_err(|e| format!("cannot run {}: {}", artifacts.rustc.display(), e))?;
    let stderr = String::from_utf8_lossy(&output.stderr);
    let mut rendered = String::new();
    let mut saw_error = false;
    for line in stderr.lines() {
        if !line.starts_with('{') {
            // Not a diagnostic: text the derive printed, or a compiler crash. Either belongs in
            // the comparison rather than being dropped.
            let _ = writeln!(rendered, "stderr: {}", line);
            continue;
        }
        let diagnostic =
            json::parse(line).map_err(|e| format!("bad diagnostic json ({}): {}", e, line))?;
        saw_error |= diagnostic.get("level").and_then(Json::as_str) == Some("error");
        render_diagnostic(&diagnostic, case, &mut rendered);
    }
    if !output.status.success() && !saw_error {
        let _ = writeln!(
            rendered,
            "rustc failed without an error diagnostic: {}",
            output.status
        );
    }
    Ok(rendered)
}

/// Appends the normalised lines of one diagnostic; summaries ("aborting due to ...", "N warnings
/// emitted") and failure notes are left out.
fn render_diagnostic(diagnostic: &Json, case: &Path, out: &mut String) {
    let level = diagnostic.get("level").and_then(Json::as_str).unwrap_or("");
    let message = diagnostic
        .get("message")
        .and_then(Json::as_str)
        .unwrap_or("");
    if level == "failure-note" || is_summary(message) {
        return;
    }
    let code = diagnostic
        .get("code")
        .and_then(|code| code.get("code"))
        .and_then(Json::as_str)
        .map(|code| format!("[{}]", code))
        .unwrap_or_default();
    let message = message.replace('\n', "\\n");
    let spans = diagnostic
        .get("spans")
        .and_then(Json::as_array)
        .unwrap_or(&[]);
    let primary: Vec<&Json> = spans
        .iter()
        .filter(|span| span.get("is_primary").and_then(Json::as_bool) == Some(true))
        .collect();
    if primary.is_empty() {
        let _ = writeln!(out, "{}{}: {}", level, code, message);
    }
    for span in primary {
        let file = span.get("file_name").and_then(Json::as_str).unwrap_or("");
        let prefix = if Path::new(file) == case {
            String::new()
        } else {
            format!("{}:", display_path(Path::new(file)))
        };
        let _ = writeln!(
            out,
            "{}{}: {}{}: {}",
            prefix,
            span_range(span),
            level,
            code,
            message
        );
    }
    // Where the case's own source is labelled beside the primary span (the field or path a
    // generated call was attributed to), the label is part of what the user sees.
    for span in spans {
        let file = span.get("file_name").and_then(Json::as_str).unwrap_or("");
        let label = span.get("label").and_then(Json::as_str);
        if span.get("is_primary").and_then(Json::as_bool) == Some(true) || Path::new(file) != case {
            continue;
        }
        if let Some(label) = label {
            let _ = writeln!(out, "  {}: label: {}", span_range(span), label);
        }
    }
}

fn span_range(span: &Json) -> String {
    let number = |key: &str| span.get(key).and_then(Json::as_u64).unwrap_or(0);
    format!(
        "{}:{}-{}:{}",
        number("line_start"),
        number("column_start"),
        number("line_end"),
        number("column_end")
    )
}

fn is_summary(message: &str) -> bool {
    if message.starts_with("aborting due to") {
        return true;
    }
    let mut words = message.split(' ');
    let count = words.next().is_some_and(|w| w.parse::<u64>().is_ok());
    count && matches!(words.next(), Some("warning" | "warnings")) && words.next() == Some("emitted")
}

/// A line diff by longest common subsequence; cases have few lines, so quadratic is fine.
fn line_diff(expected: &str, actual: &str) -> String {
    let a: Vec<&str> = expected.lines().collect();
    let b: Vec<&str> = actual.lines().collect();
    let mut lcs = vec![vec![0usize; b.len() + 1]; a.len() + 1];
    for i in (0..a.len()).rev() {
        for j in (0..b.len()).rev() {
            lcs[i][j] = if a[i] == b[j] {
                lcs[i + 1][j + 1] + 1
            } else {
                lcs[i + 1][j].max(lcs[i][j + 1])
            };
        }
    }
    let (mut i, mut j, mut out) = (0, 0, String::new());
    while i < a.len() || j < b.len() {
        if i < a.len() && j < b.len() && a[i] == b[j] {
            let _ = writeln!(out, "  {}", a[i]);
            i += 1;
            j += 1;
        } else if j < b.len() && (i == a.len() || lcs[i][j + 1] >= lcs[i + 1][j]) {
            let _ = writeln!(out, "+ {}", b[j]);
            j += 1;
        } else {
            let _ = writeln!(out, "- {}", a[i]);
            i += 1;
        }
    }
    out
}

#[test]
fn line_diff_marks_removed_and_added_lines() {
    let diff = line_diff("a\nb\nc\n", "a\nx\nc\n");
    assert_eq!(diff, "  a\n+ x\n- b\n  c\n");
}

#[test]
fn summaries_are_recognised() {
    for (message, summary) in [
        ("aborting due to 2 previous errors", true),
        ("1 warning emitted", true),
        ("3 warnings emitted", true),
        ("unused variable: `x`", false),
        ("warning emitted", false),
    ] {
        assert_eq!(is_summary(message), summary, "{}", message);
    }
}
