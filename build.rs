//! Compiles the C++ engine (every `engine/src/**/*.cpp`) into `libtamro_engine.a` and links it,
//! with the C++ runtime, into the proc-macro.
//!
//! Environment: `CXX` (default `c++`, may carry arguments), `CXXFLAGS` (appended), `AR` (default
//! `ar`), `CXXSTDLIB` (the C++ runtime library to link, default `stdc++`; empty links none).
//! One compiler process runs per core; an object is rebuilt only when its source or a header it
//! includes changed, or when the compile command did.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use std::time::SystemTime;

/// Sources under `engine/src` that compile far longer than their size suggests: they generate the
/// copy, move and destroy code of the syntax tree's node types. Size order would start them last
/// and make them the tail of a clean build.
const SLOW_SMALL_SOURCES: &[&str] = &[
    "syntax/ast_type_nodes.cpp",
    "syntax/ast_expr_nodes.cpp",
    "syntax/ast.cpp",
];

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src = root.join("engine").join("src");

    println!("cargo:rerun-if-changed=build.rs");
    for var in ["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
    let mut files = Vec::new();
    walk(&src, &mut files);
    let sources: Vec<PathBuf> = files
        .into_iter()
        .filter(|p| p.extension().is_some_and(|e| e == "cpp"))
        .collect();

    let mut cxx = split_words(&env::var("CXX").unwrap_or_default());
    if cxx.is_empty() {
        cxx.push("c++".to_string());
    }
    let mut flags: Vec<String> = [
        "-std=c++20",
        // -Og: a clean build takes about 14% less CPU time than with -O1 (0.4 s less wall time
        // on 15 cores), for an engine that runs about 1.7 times as long: some 22 us instead of
        // 13 us to parse and check a typical item, far below what the compiler spends on the
        // derived code. -O0 builds no faster: emitting its bulkier code costs what it saves.
        "-Og",
        "-g0",
        "-fPIC",
        "-Wall",
        "-Wextra",
        "-Wpedantic",
    ]
    .iter()
    .map(|s| s.to_string())
    .collect();
    flags.push(format!("-I{}", src.display()));
    flags.extend(split_words(&env::var("CXXFLAGS").unwrap_or_default()));

    let obj_dir = out_dir.join("engine");
    fs::create_dir_all(&obj_dir).expect("create the object directory");
    // A different compiler or flag set invalidates every object.
    let command_line = format!("{}\n{}\n", cxx.join(" "), flags.join(" "));
    let stamp = obj_dir.join("command-line");
    let same_command = fs::read_to_string(&stamp).is_ok_and(|s| s == command_line);

    let jobs: Vec<(PathBuf, PathBuf)> = sources
        .iter()
        .map(|source| {
            let relative = source.strip_prefix(&src).expect("source under engine/src");
            let name = relative.to_string_lossy().replace(['/', '\\'], "__");
            (source.clone(), obj_dir.join(format!("{}.o", name)))
        })
        .collect();
    let mut stale: Vec<&(PathBuf, PathBuf)> = jobs
        .iter()
        .filter(|(_, object)| !same_command || !up_to_date(object))
        .collect();
    // The slowest compiles first, so that they do not start last: the sources that are slow for
    // their size, then the others by size.
    stale.sort_by_key(|(source, _)| {
        let relative = source.strip_prefix(&src).expect("source under engine/src");
        let slow = SLOW_SMALL_SOURCES.iter().any(|s| Path::new(s) == relative);
        (
            !slow,
            std::cmp::Reverse(fs::metadata(source).map_or(0, |m| m.len())),
        )
    });

    let failures = compile_all(&cxx, &flags, &stale);
    if !failures.is_empty() {
        for (source, output) in &failures {
            eprintln!("error: failed to compile {}", source.display());
            eprint!("{}", output);
        }
        let _ = fs::remove_file(&stamp);
        std::process::exit(1);
    }
    fs::write(&stamp, &command_line).expect("write the command-line stamp");

    let library = out_dir.join("libtamro_engine.a");
    let _ = fs::remove_file(&library);
    let ar = env::var("AR").ok().filter(|s| !s.trim().is_empty());
    let mut ar = split_words(ar.as_deref().unwrap_or("ar"));
    let mut archive = Command::new(ar.remove(0));
    archive.args(ar).arg("crs").arg(&library);
    archive.args(jobs.iter().map(|(_, object)| object));
    let status = archive
        .status()
        .expect("run the archiver (set AR to choose another)");
    if !status.success() {
        eprintln!("error: the archiver failed to build {}", library.display());
        std::process::exit(1);
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=tamro_engine");
    let runtime = env::var("CXXSTDLIB").unwrap_or_else(|_| "stdc++".to_string());
    if !runtime.trim().is_empty() {
        println!("cargo:rustc-link-lib={}", runtime.trim());
    }
}

/// Every file under `dir`, sorted, with a rerun trigger for each file and directory.
fn walk(dir: &Path, files: &mut Vec<PathBuf>) {
    println!("cargo:rerun-if-changed={}", dir.display());
    let mut entries: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("read {}: {}", dir.display(), e))
        .map(|entry| entry.expect("read a directory entry").path())
        .collect();
    entries.sort();
    for path in entries {
        if path.is_dir() {
            walk(&path, files);
        } else {
            println!("cargo:rerun-if-changed={}", path.display());
            files.push(path);
        }
    }
}

fn split_words(text: &str) -> Vec<String> {
    text.split_whitespace().map(str::to_string).collect()
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// True when `object` and its dependency file exist and nothing it depends on is newer.
fn up_to_date(object: &Path) -> bool {
    let Some(built) = modified(object) else {
        return false;
    };
    let Ok(depfile) = fs::read_to_string(object.with_extension("d")) else {
        return false;
    };
    // "object: dep dep \<newline> dep ...", spaces inside names escaped as "\ ".
    let Some((_, deps)) = depfile.split_once(": ") else {
        return false;
    };
    let deps = deps.replace("\\\n", " ").replace("\\ ", "\u{0}");
    deps.split_whitespace()
        .map(|dep| PathBuf::from(dep.replace('\u{0}', " ")))
        .all(|dep| modified(&dep).is_some_and(|t| t <= built))
}

/// Compiles every job, one compiler process per core; returns the failures with their output.
fn compile_all(
    cxx: &[String],
    flags: &[String],
    jobs: &[&(PathBuf, PathBuf)],
) -> Vec<(PathBuf, String)> {
    let workers = thread::available_parallelism()
        .map_or(4, |n| n.get())
        .min(jobs.len());
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let Some((source, object)) = jobs.get(next.fetch_add(1, Ordering::Relaxed)) else {
                    break;
                };
                let result = Command::new(&cxx[0])
                    .args(&cxx[1..])
                    .args(flags)
                    .arg("-MMD")
                    .arg("-MF")
                    .arg(object.with_extension("d"))
                    .arg("-c")
                    .arg(source)
                    .arg("-o")
                    .arg(object)
                    .output();
                match result {
                    Ok(Output { status, stderr, .. }) => {
                        let stderr = String::from_utf8_lossy(&stderr).into_owned();
                        if status.success() {
                            for line in stderr.lines() {
                                println!("cargo:warning={}", line);
                            }
                        } else {
                            let _ = fs::remove_file(object);
                            failures.lock().unwrap().push((source.clone(), stderr));
                        }
                    }
                    Err(e) => failures.lock().unwrap().push((
                        source.clone(),
                        format!(
                            "could not run the C++ compiler `{}`: {} (set CXX to choose another)\n",
                            cxx[0], e
                        ),
                    )),
                }
            });
        }
    });
    let mut failures = failures.into_inner().unwrap();
    failures.sort();
    failures
}
