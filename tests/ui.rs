//! Compile-error tests: every `tests/ui/**/*.rs` case is compiled by rustc against the derive and
//! the stand-in runtime that cargo built for this test, and its diagnostics are compared with the
//! `.expected` file beside it.
//!
//! Each diagnostic is one line per primary span, `LINE:COL-LINE:COL: LEVEL[CODE]: MESSAGE`
//! (columns as rustc counts them, from 1; a span in another file is prefixed with that file).
//! Labelled secondary spans in the case's own source follow, indented, as
//! `  LINE:COL-LINE:COL: label: TEXT`, then the edits rustc suggests there, as
//! `  LINE:COL-LINE:COL: suggestion: "TEXT"`.
//! A case that compiles cleanly has an empty expected file. A case is a crate of edition 2021
//! unless a line `// edition: 2015 2018` before its first item names others: it is then compiled
//! in each, and each must give the expected diagnostics. `TAMRO_BLESS=1` writes the expected
//! files from the current output (review them before committing); `TAMRO_UI_FILTER=text` runs
//! only the cases whose path contains the text.

mod support;

use std::fmt::Write as _;
use std::path::{Path, PathBuf};
use support::{display_path, run_parallel, scratch_dir, Artifacts, Diagnostic};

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

    let out_dir = scratch_dir("ui");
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

/// The editions a case is compiled in: those its `// edition:` line names, or 2021.
fn case_editions(case: &Path) -> Result<Vec<String>, String> {
    let source = std::fs::read_to_string(case)
        .map_err(|e| format!("cannot read {}: {}", display_path(case), e))?;
    for line in source.lines() {
        let line = line.trim();
        if let Some(list) = line.strip_prefix("// edition:") {
            let editions: Vec<String> = list.split_whitespace().map(String::from).collect();
            if editions.is_empty() {
                return Err("an `// edition:` line that names no edition".to_string());
            }
            return Ok(editions);
        }
        if !line.is_empty() && !line.starts_with("//") {
            break;
        }
    }
    Ok(vec!["2021".to_string()])
}

/// The diagnostics of the case in its first edition; where another edition reports differently,
/// its diagnostics follow under a heading, so that the difference shows against the expected file.
fn compile_case(artifacts: &Artifacts, out_dir: &Path, case: &Path) -> Result<String, String> {
    let editions = case_editions(case)?;
    let first = compile_case_in(artifacts, out_dir, case, &editions[0])?;
    let mut rendered = first.clone();
    for edition in &editions[1..] {
        let other = compile_case_in(artifacts, out_dir, case, edition)?;
        if other != first {
            let _ = write!(rendered, "== edition {} differs:\n{}", edition, other);
        }
    }
    Ok(rendered)
}

fn compile_case_in(
    artifacts: &Artifacts,
    out_dir: &Path,
    case: &Path,
    edition: &str,
) -> Result<String, String> {
    let stem = case.file_stem().expect("case file name").to_string_lossy();
    let crate_name: String = stem
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let relative = display_path(case).replace(['/', '\\'], "_");
    let output = artifacts
        .rustc_for_edition(case, &format!("ui_{}", crate_name), edition)
        .args(["--crate-type=lib", "--emit=metadata", "--error-format=json"])
        .arg("-o")
        .arg(out_dir.join(format!("{}.{}.rmeta", relative, edition)))
        .args(["-A", "dead_code"])
        .output()
        .map_err(|e| format!("cannot run {}: {}", artifacts.rustc.display(), e))?;
    let stderr = String::from_utf8_lossy(&output.stderr);
    let (diagnostics, other_lines) = support::parse_diagnostics(&stderr)?;
    let mut rendered = String::new();
    // Not a diagnostic: text the derive printed, or a compiler crash. Either belongs in the
    // comparison rather than being dropped.
    for line in other_lines {
        let _ = writeln!(rendered, "stderr: {}", line);
    }
    let saw_error = diagnostics.iter().any(|d| d.level == "error");
    for diagnostic in &diagnostics {
        render_diagnostic(diagnostic, case, &mut rendered);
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

/// Appends the normalised lines of one diagnostic; summaries and failure notes are left out.
fn render_diagnostic(diagnostic: &Diagnostic, case: &Path, out: &mut String) {
    if diagnostic.is_noise() {
        return;
    }
    let level = &diagnostic.level;
    let code = diagnostic
        .code
        .as_ref()
        .map(|code| format!("[{}]", code))
        .unwrap_or_default();
    let message = diagnostic.message.replace('\n', "\\n");
    if diagnostic.primary.is_empty() {
        let _ = writeln!(out, "{}{}: {}", level, code, message);
    }
    for span in &diagnostic.primary {
        let span = &span.at;
        let prefix = if Path::new(&span.file) == case {
            String::new()
        } else {
            format!("{}:", display_path(Path::new(&span.file)))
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
    for (span, label) in &diagnostic.labels {
        if Path::new(&span.file) == case {
            let _ = writeln!(out, "  {}: label: {}", span_range(span), label);
        }
    }
    // So are the edits rustc suggests in it: one that lands in generated code's attribution
    // (the derive list, an attribute string) is a fault of the derive.
    for (span, replacement) in &diagnostic.suggestions {
        if Path::new(&span.file) == case {
            let _ = writeln!(out, "  {}: suggestion: {:?}", span_range(span), replacement);
        }
    }
}

fn span_range(span: &support::SpanAt) -> String {
    format!(
        "{}:{}-{}:{}",
        span.line_start, span.column_start, span.line_end, span.column_end
    )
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
        assert_eq!(support::is_summary(message), summary, "{}", message);
    }
}
