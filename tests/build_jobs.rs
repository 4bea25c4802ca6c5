//! The build script runs at most as many C++ compilers at once as cargo gives it slots, and gives
//! every jobserver token back. The compiler is a small shell script that records when each
//! compile starts and ends and writes an empty object after a pause, so that the runs overlap
//! as real compiles would without a real compile's cost; what it measures is the script, which
//! starts and reaps them.
#![cfg(target_os = "linux")]

use std::fs;
use std::io::{Read, Write};
use std::os::unix::fs::{OpenOptionsExt, PermissionsExt};
use std::path::{Path, PathBuf};
use std::process::{Command, Output};

/// Appends "start" and "end" around each compile to `$JOBS_LOG`; fails the compile of a group
/// whose name holds `$JOBS_FAIL`. Every append is one short write, so the lines of overlapping
/// compiles never mix, and the script starts a compiler only after it reaped the one before, so
/// the count of starts not yet ended is the count of compilers running.
const FAKE_CXX: &str = r#"#!/bin/sh
echo start >> "$JOBS_LOG"
out= dep= unit=
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out=$2; shift ;;
    -MF) dep=$2; shift ;;
    -c) unit=$2; shift ;;
  esac
  shift
done
sleep 0.3
status=0
case "$unit" in
  *"${JOBS_FAIL:-no group fails}"*) echo "error: made to fail" >&2; status=1 ;;
  *) : > "$out"; echo "$out: $unit" > "$dep" ;;
esac
echo end >> "$JOBS_LOG"
exit $status
"#;

fn work_dir(name: &str) -> PathBuf {
    let dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join(name);
    let _ = fs::remove_dir_all(&dir);
    fs::create_dir_all(&dir).unwrap();
    dir
}

fn fake_cxx(dir: &Path) -> PathBuf {
    let path = dir.join("cxx");
    fs::write(&path, FAKE_CXX).unwrap();
    fs::set_permissions(&path, fs::Permissions::from_mode(0o755)).unwrap();
    path
}

/// The most compilers running at once by the log, and how many ran in all.
fn most_at_once(log: &Path) -> (usize, usize) {
    let text = fs::read_to_string(log).unwrap_or_default();
    let (mut now, mut most, mut started) = (0usize, 0, 0);
    for line in text.lines() {
        match line {
            "start" => {
                now += 1;
                started += 1;
                most = most.max(now);
            }
            "end" => now -= 1,
            other => panic!("unexpected log line {:?}", other),
        }
    }
    assert_eq!(now, 0, "compiles still running when the build ended");
    (most, started)
}

fn check_success(what: &str, output: &Output) {
    assert!(
        output.status.success(),
        "{} failed:\n{}",
        what,
        String::from_utf8_lossy(&output.stderr)
    );
}

fn parallelism() -> usize {
    std::thread::available_parallelism().map_or(1, |n| n.get())
}

/// `cargo check` builds and runs the build script as `cargo build` does (it only does not link),
/// with cargo's own jobserver.
#[test]
fn cargo_job_limit_bounds_the_compilers() {
    let dir = work_dir("build-jobs-cargo");
    let cxx = fake_cxx(&dir);
    let cargo = std::env::var("CARGO").unwrap_or_else(|_| "cargo".to_string());
    let manifest = Path::new(env!("CARGO_MANIFEST_DIR")).join("Cargo.toml");
    let cores = parallelism();
    // (cargo's -j, the most compilers allowed). A changed CXXFLAGS reruns the script and
    // rebuilds every group, so that the second build compiles as many as the first.
    let cases: [(Option<usize>, usize); 2] = [(Some(2), 2), (None, cores)];
    for (index, (jobs, bound)) in cases.into_iter().enumerate() {
        let log = dir.join(format!("log-{}", index));
        let mut command = Command::new(&cargo);
        command
            .args(["check", "--offline", "--locked", "-p", "tamro_derive"])
            .arg("--manifest-path")
            .arg(&manifest)
            .env("CARGO_TARGET_DIR", dir.join("target"))
            .env("CXX", &cxx)
            .env("CXXFLAGS", format!("-DTAMRO_JOBS_RUN={}", index))
            .env("JOBS_LOG", &log)
            .env_remove("JOBS_FAIL");
        if let Some(jobs) = jobs {
            command.arg(format!("-j{}", jobs));
        }
        let label = match jobs {
            Some(jobs) => format!("-j{}", jobs),
            None => "the default -j".to_string(),
        };
        let output = command.output().expect("run cargo");
        check_success(&format!("cargo check {}", label), &output);
        let (most, started) = most_at_once(&log);
        assert!(started > 0, "no compile ran under {}", label);
        assert!(
            most <= bound,
            "{} compilers at once under {}, at most {} allowed",
            most,
            label,
            bound
        );
        // With more than two slots, cargo's one compile beside the script (the bridge crate)
        // leaves it at least one token: a script that never took one would run them one by one.
        if jobs.is_none() && cores > 3 {
            assert!(
                most >= 2,
                "the compiles ran one at a time on {} cores",
                cores
            );
        }
    }
}

/// The build script run by hand: a fifo jobserver holding known tokens, which must all be back
/// when it ends, whether the compiles succeeded or not; and descriptors that were not passed on,
/// where `NUM_JOBS` bounds it.
#[test]
fn build_script_takes_and_gives_back_jobserver_tokens() {
    let dir = work_dir("build-jobs-script");
    let cxx = fake_cxx(&dir);
    // The build script of the build this test belongs to: the test runs from `<profile>/deps`.
    let exe = std::env::current_exe().unwrap();
    let script = build_script(&exe.parent().unwrap().parent().unwrap().join("build"));
    let fifo = dir.join("jobserver");
    let made = Command::new("mkfifo").arg(&fifo).status().expect("mkfifo");
    assert!(made.success());
    // Read and write, so that opening it never waits for the other end; non-blocking, so that
    // counting the tokens left ends.
    let mut jobserver = fs::OpenOptions::new()
        .read(true)
        .write(true)
        .custom_flags(0o4000)
        .open(&fifo)
        .unwrap();
    let tokens = b"ab";
    let fifo_flags = format!("-j --jobserver-auth=fifo:{}", fifo.display());
    // (case, CARGO_MAKEFLAGS, NUM_JOBS, a group made to fail, the most compilers at once).
    let cases = [
        (
            "fifo jobserver",
            fifo_flags.as_str(),
            "8",
            None,
            1 + tokens.len(),
        ),
        (
            "fifo jobserver, a failing compile",
            fifo_flags.as_str(),
            "8",
            Some("syntax-0"),
            1 + tokens.len(),
        ),
        (
            "descriptors not passed on",
            "-j --jobserver-fds=97,98 --jobserver-auth=97,98",
            "2",
            None,
            2,
        ),
    ];
    // The group sources each run wrote: the same whatever the slots.
    let mut groupings: Vec<Vec<(String, String)>> = Vec::new();
    for (index, (case, flags, num_jobs, fail, bound)) in cases.into_iter().enumerate() {
        jobserver.write_all(tokens).unwrap();
        let out_dir = dir.join(format!("out-{}", index));
        fs::create_dir_all(&out_dir).unwrap();
        let log = dir.join(format!("log-{}", index));
        let mut command = Command::new(&script);
        command
            .env("CARGO_MANIFEST_DIR", env!("CARGO_MANIFEST_DIR"))
            .env("OUT_DIR", &out_dir)
            .env("CARGO_MAKEFLAGS", flags)
            .env("NUM_JOBS", num_jobs)
            .env("CXX", &cxx)
            .env_remove("CXXFLAGS")
            .env("JOBS_LOG", &log);
        match fail {
            Some(group) => command.env("JOBS_FAIL", group),
            None => command.env_remove("JOBS_FAIL"),
        };
        let output = command.output().expect("run the build script");
        let stderr = String::from_utf8_lossy(&output.stderr);
        match fail {
            None => check_success(case, &output),
            Some(group) => assert!(
                !output.status.success() && stderr.contains("made to fail"),
                "{}: the script did not report the failing group {}:\n{}",
                case,
                group,
                stderr
            ),
        }
        let (most, _) = most_at_once(&log);
        assert_eq!(most, bound, "{}: compilers at once", case);
        let mut back = [0u8; 8];
        let count = jobserver.read(&mut back).unwrap_or(0);
        let mut back = back[..count].to_vec();
        back.sort();
        assert_eq!(back, tokens, "{}: the tokens in the jobserver after", case);
        groupings.push(group_sources(&out_dir.join("engine")));
    }
    assert!(!groupings[0].is_empty(), "no group sources written");
    for grouping in &groupings[1..] {
        assert_eq!(grouping, &groupings[0], "the groups differ with the slots");
    }
}

/// The generated group sources in `dir`, by name, with their text.
fn group_sources(dir: &Path) -> Vec<(String, String)> {
    let mut groups = Vec::new();
    for entry in fs::read_dir(dir).unwrap() {
        let path = entry.unwrap().path();
        if path.extension().is_some_and(|e| e == "cpp") {
            let name = path.file_name().unwrap().to_string_lossy().into_owned();
            groups.push((name, fs::read_to_string(&path).unwrap()));
        }
    }
    groups.sort();
    groups
}

/// The one `build-script-build` under `build` (the test build's own).
fn build_script(build: &Path) -> PathBuf {
    let mut found = Vec::new();
    for entry in fs::read_dir(build).expect("the build directory of the test build") {
        let path = entry.unwrap().path().join("build-script-build");
        let named = path
            .parent()
            .unwrap()
            .file_name()
            .unwrap()
            .to_string_lossy();
        if named.starts_with("tamro_derive-") && path.exists() {
            found.push(path);
        }
    }
    // Several after builds with other settings: the newest is this build's.
    found.sort_by_key(|path| fs::metadata(path).and_then(|m| m.modified()).ok());
    found.pop().expect("the crate's compiled build script")
}
