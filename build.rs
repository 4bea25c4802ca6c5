//! Compiles the C++ engine (every `engine/src/**/*.cpp`) into `libtamro_engine.a` and links it,
//! with the C++ runtime, into the proc-macro.
//!
//! Environment: `CXX` (default `c++`, may carry arguments), `CXXFLAGS` (appended), `AR` (default
//! `ar`), `CXXSTDLIB` (the C++ runtime library to link, default `stdc++`; empty links none).
//!
//! The sources compile in unity groups: each group is one generated file that includes a few
//! sources of one folder, so that the headers they share are parsed and their templates
//! instantiated once per group instead of once per source (half the CPU time of one process per
//! source). The groups come from `UNITS`, the sources' sizes and the number of cores, so new
//! sources need no list; they never cross a folder, and `tests/engine_sources.rs` checks that
//! any grouping of a folder compiles alike. One
//! compiler process runs per core; a group is rebuilt only when one of its sources or a header
//! they include changed, or when the compile command did.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use std::time::SystemTime;

/// Sources that compile best together, with what compiling them costs beyond their headers (in
/// milliseconds of one core, g++ 12 at the flags below, measured one group at a time). The node
/// sources generate the copy, move and destroy code that their parser instantiates anyway:
/// together a pair costs about what the parser costs alone. A group holds one or more whole units
/// of one folder; a source listed nowhere is a unit of its own, costed by its size
/// (`BYTES_PER_MILLISECOND`). The costs only balance the groups: a stale one costs a little build
/// time, nothing else.
const UNITS: &[(&[&str], u64)] = &[
    // Each apart although they share much: the type parser alone is the costliest source, and
    // the type nodes with the lexer made the longest group.
    (&["syntax/parse_type.cpp"], 2200),
    (&["syntax/ast_type_nodes.cpp"], 1200),
    (
        &["syntax/parse_expr.cpp", "syntax/ast_expr_nodes.cpp"],
        2100,
    ),
    (&["syntax/parse_item.cpp", "syntax/ast.cpp"], 2000),
    (
        &[
            "syntax/printer.cpp",
            "syntax/quote.cpp",
            "syntax/tokens.cpp",
        ],
        1900,
    ),
    (
        &[
            "syntax/parse_stream.cpp",
            "syntax/generics.cpp",
            "syntax/compile_error.cpp",
            "syntax/attribute_args.cpp",
        ],
        1200,
    ),
    (
        &[
            "syntax/lexer.cpp",
            "syntax/literal.cpp",
            "syntax/unicode_tables.cpp",
        ],
        1300,
    ),
    (
        &[
            "internals/attr_readers.cpp",
            "internals/attr_slots.cpp",
            "internals/attr_types.cpp",
            "internals/respan.cpp",
        ],
        1500,
    ),
    (
        &[
            "internals/attr_container.cpp",
            "internals/attr_variant.cpp",
            "internals/attr_field.cpp",
        ],
        1400,
    ),
    (
        &[
            "internals/check.cpp",
            "internals/checked_model.cpp",
            "internals/ast.cpp",
            "internals/receiver.cpp",
        ],
        1200,
    ),
    // Generators whose templates cost far more than their size says.
    (&["gen/bound.cpp"], 1500),
    (&["gen/usage_markers.cpp"], 300),
    (&["gen/const_block.cpp"], 300),
    (&["gen/values.cpp"], 200),
    (&["de/de.cpp"], 900),
];
const BYTES_PER_MILLISECOND: u64 = 30;

/// What a group of `folder` costs before its own code: parsing the headers its sources share
/// (milliseconds of one core): the syntax layer's, about a second; the generators' and the
/// front end's, which add the attribute model and the token builder, about 1.3 s.
fn header_cost(folder: &str) -> u64 {
    match folder {
        "syntax" => 1000,
        "bridge" => 700,
        _ => 1300,
    }
}

/// One object to build: the generated group source and the sources it includes.
struct Job {
    unit: PathBuf,
    object: PathBuf,
    weight: u64,
    /// The engine sources it includes, for messages.
    members: String,
}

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
        // Only the entry is called from outside the engine: the rest need no place in the
        // dynamic symbol table, and the compiler emits less for them (about 5% off a group).
        "-fvisibility=hidden",
        "-fvisibility-inlines-hidden",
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

    let jobs = unity_jobs(&src, &sources, &obj_dir);
    // What an earlier grouping left (its group sources, objects and dependency files) goes.
    for entry in fs::read_dir(&obj_dir)
        .expect("read the object directory")
        .flatten()
    {
        let path = entry.path();
        let current = jobs
            .iter()
            .any(|job| path.with_extension("") == job.unit.with_extension(""));
        if !current && path != stamp {
            let _ = fs::remove_file(&path);
        }
    }
    let mut stale: Vec<&Job> = jobs
        .iter()
        .filter(|job| !same_command || !up_to_date(&job.object))
        .collect();
    // The heaviest groups first, so that none of them starts last.
    stale.sort_by_key(|job| std::cmp::Reverse(job.weight));

    let failures = compile_all(&cxx, &flags, &stale);
    if !failures.is_empty() {
        for (source, output) in &failures {
            eprintln!("error: failed to compile the engine sources {}", source);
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
    archive.args(jobs.iter().map(|job| &job.object));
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

/// The unity groups of `sources` (sorted paths under `src`), each written to `obj_dir` as a
/// source that includes its members; a group file is rewritten only when its text changes, so
/// that an unchanged group keeps its object.
fn unity_jobs(src: &Path, sources: &[PathBuf], obj_dir: &Path) -> Vec<Job> {
    // Folder (the first path component, "top" for the sources at the top) -> its units, each
    // with its cost.
    let mut folders: Vec<(String, Vec<(u64, Vec<&PathBuf>)>)> = Vec::new();
    let mut listed: Vec<(usize, u64, Vec<&PathBuf>)> = Vec::new(); // (unit index, cost, sources)
    for source in sources {
        let relative = source.strip_prefix(src).expect("source under engine/src");
        let name = relative.to_string_lossy().replace('\\', "/");
        let folder = match name.split_once('/') {
            Some((folder, _)) => folder.to_string(),
            None => "top".to_string(),
        };
        let unit = if let Some(i) = UNITS
            .iter()
            .position(|(members, _)| members.contains(&&*name))
        {
            match listed.iter_mut().find(|(index, _, _)| *index == i) {
                Some(entry) => {
                    entry.2.push(source);
                    continue;
                }
                None => {
                    listed.push((i, UNITS[i].1, vec![source]));
                    continue;
                }
            }
        } else {
            (
                fs::metadata(source).map_or(0, |m| m.len()) / BYTES_PER_MILLISECOND,
                vec![source],
            )
        };
        add_unit(&mut folders, folder, unit);
    }
    for (_, cost, members) in listed {
        let name = members[0]
            .strip_prefix(src)
            .unwrap()
            .to_string_lossy()
            .replace('\\', "/");
        let folder = name.split_once('/').map_or("top", |(f, _)| f).to_string();
        add_unit(&mut folders, folder, (cost, members));
    }
    folders.sort_by(|a, b| a.0.cmp(&b.0));

    // The costliest unit first, ties by path, so that the split below is stable.
    for (_, units) in &mut folders {
        for unit in units.iter_mut() {
            unit.1.sort();
        }
        units.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(&b.1)));
    }
    // The groupings a build could take, from one group a folder on: each step gives the folder of
    // the costliest group one more group, until that group is a single unit. Of those whose
    // build, run as `compile_all` runs it on these cores, ends within a twentieth of the soonest, the
    // one with the fewest milliseconds in all: more groups than cores only add headers, and the
    // cores are rarely the build's alone (cargo compiles other crates beside it).
    let cores = thread::available_parallelism().map_or(4, |n| n.get());
    let mut counts = vec![1usize; folders.len()];
    let mut candidates: Vec<(u64, u64, Vec<Vec<Group>>)> = Vec::new(); // (end, total, groups)
    loop {
        let split: Vec<Vec<Group>> = folders
            .iter()
            .zip(&counts)
            .map(|((_, units), &count)| split_folder(units, count))
            .collect();
        let weights: Vec<(u64, usize)> = folders
            .iter()
            .zip(&split)
            .enumerate()
            .flat_map(|(index, ((folder, _), groups))| {
                groups
                    .iter()
                    .map(move |group| (header_cost(folder) + group.cost, index))
            })
            .collect();
        let end = makespan(weights.iter().map(|w| w.0), cores);
        let total: u64 = weights.iter().map(|w| w.0).sum();
        let costliest = weights.iter().copied().max().map(|(_, index)| index);
        let costliest_group = costliest.and_then(|index| {
            split[index]
                .iter()
                .max_by_key(|group| group.cost)
                .map(|group| (index, group.units))
        });
        candidates.push((end, total, split));
        match costliest_group {
            Some((index, units)) if units > 1 => counts[index] += 1,
            _ => break,
        }
    }
    let soonest = candidates.iter().map(|c| c.0).min().unwrap_or(0);
    let (_, _, split) = candidates
        .into_iter()
        .filter(|c| c.0 <= soonest + soonest / 20)
        .min_by_key(|c| c.1)
        .expect("at least one grouping");
    let mut jobs = Vec::new();
    for ((folder, _), groups) in folders.iter().zip(split) {
        for (index, group) in groups.into_iter().enumerate() {
            let weight = group.cost;
            let mut group = group.members;
            group.sort();
            let unit = obj_dir.join(format!("{}-{}.cpp", folder, index));
            // Named as found through `-I engine/src`, with forward slashes on every system.
            let names: Vec<String> = group
                .iter()
                .map(|source| {
                    let relative = source.strip_prefix(src).expect("source under engine/src");
                    relative.to_string_lossy().replace('\\', "/")
                })
                .collect();
            let text: String = names
                .iter()
                .map(|name| format!("#include \"{}\"\n", name))
                .collect();
            if fs::read_to_string(&unit).map_or(true, |old| old != text) {
                fs::write(&unit, &text).expect("write a unity group");
            }
            let object = unit.with_extension("o");
            jobs.push(Job {
                unit,
                object,
                weight: header_cost(folder) + weight,
                members: names.join(", "),
            });
        }
    }
    jobs
}

fn add_unit<'a>(
    folders: &mut Vec<(String, Vec<(u64, Vec<&'a PathBuf>)>)>,
    folder: String,
    unit: (u64, Vec<&'a PathBuf>),
) {
    match folders.iter_mut().find(|(f, _)| *f == folder) {
        Some((_, units)) => units.push(unit),
        None => folders.push((folder, vec![unit])),
    }
}

/// A unity group in the making: what its units cost, their sources, how many units.
#[derive(Clone, Default)]
struct Group<'a> {
    cost: u64,
    members: Vec<&'a PathBuf>,
    units: usize,
}

/// `units` (costliest first) in `count` groups: each unit into the cheapest group so far.
fn split_folder<'a>(units: &[(u64, Vec<&'a PathBuf>)], count: usize) -> Vec<Group<'a>> {
    let mut groups = vec![Group::default(); count.clamp(1, units.len().max(1))];
    for (cost, members) in units {
        let cheapest = (0..groups.len())
            .min_by_key(|&i| (groups[i].cost, i))
            .unwrap();
        let group = &mut groups[cheapest];
        group.cost += cost;
        group.members.extend(members.iter().copied());
        group.units += 1;
    }
    groups
}

/// When the last of jobs of these weights ends on `cores` workers that each take the next job,
/// the heaviest first.
fn makespan(weights: impl Iterator<Item = u64>, cores: usize) -> u64 {
    let mut weights: Vec<u64> = weights.collect();
    weights.sort_unstable_by(|a, b| b.cmp(a));
    let mut ends = vec![0u64; cores.max(1)];
    for weight in weights {
        *ends.iter_mut().min().unwrap() += weight;
    }
    ends.into_iter().max().unwrap_or(0)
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
fn compile_all(cxx: &[String], flags: &[String], jobs: &[&Job]) -> Vec<(String, String)> {
    let workers = thread::available_parallelism()
        .map_or(4, |n| n.get())
        .min(jobs.len());
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let Some(job) = jobs.get(next.fetch_add(1, Ordering::Relaxed)) else {
                    break;
                };
                let (source, object) = (&job.unit, &job.object);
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
                            failures.lock().unwrap().push((job.members.clone(), stderr));
                        }
                    }
                    Err(e) => failures.lock().unwrap().push((
                        job.members.clone(),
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
