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

//!
//! The script is written with plain loops over a few plain types, and sorts with one small
//! insertion sort: every distinct iterator chain, closure, sort or container type is generic std
//! code that rustc compiles anew into the script, and compiling the script comes before anything
//! else of a clean build.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::thread;
use std::time::{Duration, SystemTime};

/// Sources that compile best together, with what compiling them costs beyond the headers a group
/// of their folder shares (in milliseconds of one core, g++ 12 at the flags below: each unit
/// compiled alone, less `header_cost`, fourteen compiles at a time; the sum of a folder's units
/// and its header cost is within a twentieth of compiling the whole folder as one group). The
/// node sources generate the copy, move and destroy code that their parser instantiates anyway:
/// together a pair costs about what the parser costs alone. A group holds one or more whole units
/// of one folder; a source listed nowhere is a unit of its own, costed by its size
/// (`BYTES_PER_MILLISECOND`); the sources listed alone cost far more or far less than their size
/// says. The costs only balance the groups: a stale one costs a little build time, nothing else.
const UNITS: &[(&[&str], u64)] = &[
    // Each apart although they share much: the type parser alone is the costliest source, and
    // the type nodes with the lexer made the longest group.
    (&["syntax/parse_type.cpp"], 2250),
    (&["syntax/ast_type_nodes.cpp"], 600),
    (
        &["syntax/parse_expr.cpp", "syntax/ast_expr_nodes.cpp"],
        1100,
    ),
    (&["syntax/parse_item.cpp", "syntax/ast.cpp"], 1350),
    (
        &[
            "syntax/printer.cpp",
            "syntax/quote.cpp",
            "syntax/tokens.cpp",
        ],
        1500,
    ),
    (
        &[
            "syntax/parse_stream.cpp",
            "syntax/generics.cpp",
            "syntax/compile_error.cpp",
            "syntax/attribute_args.cpp",
        ],
        950,
    ),
    (
        &[
            "syntax/lexer.cpp",
            "syntax/literal.cpp",
            "syntax/unicode_tables.cpp",
        ],
        1400,
    ),
    (&["syntax/token_buffer.cpp"], 300),
    (
        &[
            "internals/attr_readers.cpp",
            "internals/attr_slots.cpp",
            "internals/attr_types.cpp",
            "internals/respan.cpp",
        ],
        1700,
    ),
    (
        &[
            "internals/attr_container.cpp",
            "internals/attr_variant.cpp",
            "internals/attr_field.cpp",
        ],
        1450,
    ),
    (
        &[
            "internals/check.cpp",
            "internals/checked_model.cpp",
            "internals/ast.cpp",
            "internals/receiver.cpp",
        ],
        1050,
    ),
    (&["internals/name.cpp"], 300),
    (&["internals/ctxt.cpp"], 150),
    (&["gen/bound.cpp"], 800),
    (&["gen/usage_markers.cpp"], 300),
    (&["gen/const_block.cpp"], 700),
    (&["gen/values.cpp"], 50),
    (&["de/de.cpp"], 800),
    (&["de/enum_.cpp"], 700),
    (&["de/identifier.cpp"], 400),
    (&["de/identifier_visitor.cpp"], 450),
    (&["ser/field_stmts.cpp"], 700),
    (&["ser/ser.cpp"], 500),
    (&["ser/serialize_with.cpp"], 250),
    (&["bridge/codec.cpp"], 1050),
    (&["bridge/entry.cpp"], 500),
];
const BYTES_PER_MILLISECOND: u64 = 50;

/// What a group of `folder` costs before its own code: the part of the headers that its sources
/// share (milliseconds of one core), which a group pays once and every source compiled alone
/// pays again: about half a second for the syntax layer and the front end, more for the
/// generators, which add the token builder, and little for the bridge's two sources.
fn header_cost(folder: &str) -> u64 {
    match folder {
        "syntax" | "internals" => 550,
        "gen" => 600,
        "ser" | "top" => 750,
        "de" => 850,
        "bridge" => 250,
        _ => 750,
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

/// What the grouping places whole: one or more sources, by their index in the sorted source list
/// (so that index order is path order), and what they cost.
struct Unit {
    cost: u64,
    members: Vec<usize>,
}

/// The units of one folder: the first path component, "top" for the sources at the top.
struct Folder {
    name: String,
    units: Vec<Unit>,
}

/// A unity group in the making: what its units cost, their sources, how many units.
struct Group {
    cost: u64,
    members: Vec<usize>,
    units: usize,
}

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src = root.join("engine").join("src");

    println!("cargo:rerun-if-changed=build.rs");
    for var in &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
    let mut sources = Vec::new();
    walk(&src, &mut sources);

    let mut cxx = split_words(&env::var("CXX").unwrap_or_default());
    if cxx.is_empty() {
        cxx.push("c++".to_string());
    }
    let mut flags = Vec::new();
    for flag in &[
        "-std=c++20",
        // -Og: a clean build takes about 14% less CPU time than with -O1 (0.4 s less wall time
        // on 15 cores), for an engine that runs about 1.7 times as long: some 22 us instead of
        // 13 us to parse and check a typical item, far below what the compiler spends on the
        // derived code. -O0 takes about 9% less CPU again, but the engine then runs 14-50% more
        // instructions a derive, and -O0 for the front end alone still 7-32% more.
        "-Og",
        "-g0",
        // The assembler reads the compiler's output as it comes instead of from a file written
        // first: it runs beside the compiler, a twentieth of a second or so off each group.
        "-pipe",
        "-fPIC",
        // Only the entry is called from outside the engine: the rest need no place in the
        // dynamic symbol table, and the compiler emits less for them (about 5% off a group).
        "-fvisibility=hidden",
        "-fvisibility-inlines-hidden",
        "-Wall",
        "-Wextra",
        "-Wpedantic",
    ] {
        flags.push(flag.to_string());
    }
    flags.push(format!("-I{}", src.display()));
    flags.append(&mut split_words(&env::var("CXXFLAGS").unwrap_or_default()));

    let obj_dir = out_dir.join("engine");
    fs::create_dir_all(&obj_dir).expect("create the object directory");
    // A different compiler or flag set invalidates every object.
    let mut command_line = String::new();
    push_joined(&mut command_line, &cxx, " ");
    command_line.push('\n');
    push_joined(&mut command_line, &flags, " ");
    command_line.push('\n');
    let stamp = obj_dir.join("command-line");
    let same_command = match fs::read_to_string(&stamp) {
        Ok(old) => old == command_line,
        Err(_) => false,
    };

    let jobs = unity_jobs(&src, &sources, &obj_dir);
    // What an earlier grouping left (its group sources, objects and dependency files) goes.
    for entry in fs::read_dir(&obj_dir).expect("read the object directory") {
        let Ok(entry) = entry else {
            continue;
        };
        // Paths here all start with `obj_dir`: their text compares as their components would.
        let path = entry.path();
        let stem = path.with_extension("");
        let mut current = false;
        for job in &jobs {
            current |= stem.as_os_str() == job.unit.with_extension("").as_os_str();
        }
        if !current && path.as_os_str() != stamp.as_os_str() {
            let _ = fs::remove_file(&path);
        }
    }
    let mut stale = Vec::new();
    for job in &jobs {
        if !same_command || !up_to_date(&job.object) {
            stale.push(job);
        }
    }
    // The heaviest groups first, so that none of them starts last.
    sort_by(&mut stale, |a, b| a.weight > b.weight);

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
    let mut ar = match env::var("AR") {
        Ok(ar) if !ar.trim().is_empty() => split_words(&ar),
        _ => split_words("ar"),
    };
    let mut archive = Command::new(ar.remove(0));
    for word in &ar {
        archive.arg(word);
    }
    archive.arg("crs").arg(&library);
    for job in &jobs {
        archive.arg(&job.object);
    }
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

/// Sorts `items` stably, `before(a, b)` saying that `a` goes before `b`. An insertion sort: the
/// lists here hold a few dozen items, and each of std's sorts would add its whole machinery,
/// instantiated per element type and comparison, to the script's compile.
fn sort_by<T>(items: &mut [T], before: fn(&T, &T) -> bool) {
    for i in 1..items.len() {
        let mut j = i;
        while j > 0 && before(&items[j], &items[j - 1]) {
            items.swap(j, j - 1);
            j -= 1;
        }
    }
}

/// `source`'s name under `src` as found through `-I engine/src`, with forward slashes on every
/// system.
fn relative_name(src: &Path, source: &Path) -> String {
    let relative = source.strip_prefix(src).expect("source under engine/src");
    replace_byte(&relative.to_string_lossy(), b'\\', b'/')
}

/// The folder of a source named `name`: its first path component, "top" for the sources at the
/// top.
fn folder_of(name: &str) -> &str {
    let bytes = name.as_bytes();
    for i in 0..bytes.len() {
        if bytes[i] == b'/' {
            return &name[..i];
        }
    }
    "top"
}

/// `text` with every byte `from` replaced by `to`, both ASCII.
fn replace_byte(text: &str, from: u8, to: u8) -> String {
    let mut bytes = text.as_bytes().to_vec();
    for byte in &mut bytes {
        if *byte == from {
            *byte = to;
        }
    }
    String::from_utf8(bytes).expect("ASCII for ASCII keeps the text UTF-8")
}

/// `text` with every occurrence of `pair` (two ASCII bytes), found from the left, replaced by
/// the ASCII byte `with`.
fn replace_pair(text: &[u8], pair: [u8; 2], with: u8) -> Vec<u8> {
    let mut out = Vec::with_capacity(text.len());
    let mut i = 0;
    while i < text.len() {
        if text[i] == pair[0] && i + 1 < text.len() && text[i + 1] == pair[1] {
            out.push(with);
            i += 2;
        } else {
            out.push(text[i]);
            i += 1;
        }
    }
    out
}

/// Appends `words` to `out`, `separator` between each two.
fn push_joined(out: &mut String, words: &[String], separator: &str) {
    for i in 0..words.len() {
        if i > 0 {
            out.push_str(separator);
        }
        out.push_str(&words[i]);
    }
}

fn add_unit(folders: &mut Vec<Folder>, folder: &str, unit: Unit) {
    for existing in folders.iter_mut() {
        if existing.name == folder {
            existing.units.push(unit);
            return;
        }
    }
    folders.push(Folder {
        name: folder.to_string(),
        units: vec![unit],
    });
}

/// The unity groups of `sources` (paths under `src`, in path order), each written to `obj_dir` as
/// a source that includes its members; a group file is rewritten only when its text changes, so
/// that an unchanged group keeps its object.
fn unity_jobs(src: &Path, sources: &[PathBuf], obj_dir: &Path) -> Vec<Job> {
    let mut names = Vec::new();
    for source in sources {
        names.push(relative_name(src, source));
    }
    let mut folders: Vec<Folder> = Vec::new();
    // The sources of each entry of `UNITS`, by its index.
    let mut listed: Vec<Vec<usize>> = Vec::new();
    for _ in UNITS {
        listed.push(Vec::new());
    }
    for index in 0..names.len() {
        let name = &names[index];
        let mut unit = None;
        'units: for i in 0..UNITS.len() {
            for member in UNITS[i].0 {
                if *member == name.as_str() {
                    unit = Some(i);
                    break 'units;
                }
            }
        }
        match unit {
            Some(i) => listed[i].push(index),
            None => {
                let size = fs::metadata(&sources[index]).map_or(0, |m| m.len());
                let unit = Unit {
                    cost: size / BYTES_PER_MILLISECOND,
                    members: vec![index],
                };
                add_unit(&mut folders, folder_of(name), unit);
            }
        }
    }
    for i in 0..UNITS.len() {
        let members = std::mem::take(&mut listed[i]);
        if !members.is_empty() {
            let folder = folder_of(&names[members[0]]);
            let unit = Unit {
                cost: UNITS[i].1,
                members,
            };
            add_unit(&mut folders, folder, unit);
        }
    }
    sort_by(&mut folders, |a, b| a.name < b.name);
    // The costliest unit first, ties by path, so that the split below is stable.
    for folder in &mut folders {
        for unit in &mut folder.units {
            sort_by(&mut unit.members, |a, b| a < b);
        }
        sort_by(&mut folder.units, |a, b| {
            a.cost > b.cost || (a.cost == b.cost && a.members < b.members)
        });
    }

    // The groupings a build could take, from one group a folder on: each step gives the folder of
    // the costliest group one more group, until that group is a single unit. Of those whose
    // build, run as `compile_all` runs it on these cores, ends within a twentieth of the soonest,
    // the one with the fewest milliseconds in all: more groups than cores only add headers, and
    // the cores are rarely the build's alone (cargo compiles other crates beside it).
    let cores = cores();
    let mut counts = Vec::new();
    for _ in 0..folders.len() {
        counts.push(1usize);
    }
    // Each grouping by its group counts, with when its build ends and what it costs in all.
    let mut candidates: Vec<(u64, u64, Vec<usize>)> = Vec::new();
    loop {
        let mut weights = Vec::new();
        // The weight, folder and unit count of the costliest group, the last of equals.
        let mut costliest: Option<(u64, usize, usize)> = None;
        for index in 0..folders.len() {
            let folder = &folders[index];
            let header = header_cost(&folder.name);
            for group in split_folder(&folder.units, counts[index]) {
                let weight = header + group.cost;
                weights.push(weight);
                // Folders come in index order: an equal weight here is the later group.
                if costliest.map_or(true, |(most, _, _)| weight >= most) {
                    costliest = Some((weight, index, group.units));
                }
            }
        }
        let mut total = 0;
        for weight in &weights {
            total += weight;
        }
        let end = makespan(&mut weights, cores);
        candidates.push((end, total, counts.clone()));
        match costliest {
            Some((_, index, units)) if units > 1 => counts[index] += 1,
            _ => break,
        }
    }
    let mut soonest = u64::MAX;
    for candidate in &candidates {
        soonest = soonest.min(candidate.0);
    }
    let fits = |candidate: &(u64, u64, Vec<usize>)| candidate.0 <= soonest + soonest / 20;
    let mut chosen = 0;
    for i in 0..candidates.len() {
        let candidate = &candidates[i];
        if fits(candidate) && (!fits(&candidates[chosen]) || candidate.1 < candidates[chosen].1) {
            chosen = i;
        }
    }
    let counts = &candidates[chosen].2;

    let mut jobs = Vec::new();
    for folder_index in 0..folders.len() {
        let folder = &folders[folder_index];
        let mut groups = split_folder(&folder.units, counts[folder_index]);
        for index in 0..groups.len() {
            let group = &mut groups[index];
            sort_by(&mut group.members, |a, b| a < b);
            let unit = obj_dir.join(format!("{}-{}.cpp", folder.name, index));
            let mut text = String::new();
            let mut members = String::new();
            for &member in &group.members {
                text.push_str("#include \"");
                text.push_str(&names[member]);
                text.push_str("\"\n");
                if !members.is_empty() {
                    members.push_str(", ");
                }
                members.push_str(&names[member]);
            }
            let same = match fs::read_to_string(&unit) {
                Ok(old) => old == text,
                Err(_) => false,
            };
            if !same {
                fs::write(&unit, &text).expect("write a unity group");
            }
            let object = unit.with_extension("o");
            jobs.push(Job {
                unit,
                object,
                weight: header_cost(&folder.name) + group.cost,
                members,
            });
        }
    }
    jobs
}

/// `units` (costliest first) in `count` groups: each unit into the cheapest group so far.
fn split_folder(units: &[Unit], count: usize) -> Vec<Group> {
    let mut groups = Vec::new();
    for _ in 0..count.clamp(1, units.len().max(1)) {
        groups.push(Group {
            cost: 0,
            members: Vec::new(),
            units: 0,
        });
    }
    for unit in units {
        let mut cheapest = 0;
        for i in 1..groups.len() {
            if groups[i].cost < groups[cheapest].cost {
                cheapest = i;
            }
        }
        let group = &mut groups[cheapest];
        group.cost += unit.cost;
        group.members.extend_from_slice(&unit.members);
        group.units += 1;
    }
    groups
}

/// When the last of jobs of these weights ends on `cores` workers that each take the next job,
/// the heaviest first.
fn makespan(weights: &mut [u64], cores: usize) -> u64 {
    sort_by(weights, |a, b| a > b);
    let mut ends = Vec::new();
    for _ in 0..cores.max(1) {
        ends.push(0u64);
    }
    for &weight in weights.iter() {
        let mut first_free = 0;
        for i in 1..ends.len() {
            if ends[i] < ends[first_free] {
                first_free = i;
            }
        }
        ends[first_free] += weight;
    }
    let mut end = 0;
    for &core in &ends {
        end = end.max(core);
    }
    end
}

fn cores() -> usize {
    match thread::available_parallelism() {
        Ok(n) => n.get(),
        Err(_) => 4,
    }
}

/// Every `.cpp` file under `dir`, in path order, with a rerun trigger for each file and directory.
fn walk(dir: &Path, sources: &mut Vec<PathBuf>) {
    println!("cargo:rerun-if-changed={}", dir.display());
    let mut entries = Vec::new();
    let read = match fs::read_dir(dir) {
        Ok(read) => read,
        Err(e) => panic!("read {}: {}", dir.display(), e),
    };
    for entry in read {
        entries.push(entry.expect("read a directory entry").path());
    }
    // Names of one directory: their text compares as their components would.
    sort_by(&mut entries, |a, b| {
        a.as_os_str().as_encoded_bytes() < b.as_os_str().as_encoded_bytes()
    });
    for path in entries {
        if path.is_dir() {
            walk(&path, sources);
        } else {
            println!("cargo:rerun-if-changed={}", path.display());
            if path.extension().is_some_and(|e| e == "cpp") {
                sources.push(path);
            }
        }
    }
}

fn split_words(text: &str) -> Vec<String> {
    let mut words = Vec::new();
    for word in text.split_whitespace() {
        words.push(word.to_string());
    }
    words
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
    let bytes = depfile.as_bytes();
    let mut start = 0;
    while start + 1 < bytes.len() && !(bytes[start] == b':' && bytes[start + 1] == b' ') {
        start += 1;
    }
    if start + 1 >= bytes.len() {
        return false;
    }
    let deps = replace_pair(&bytes[start + 2..], *b"\\\n", b' ');
    let deps = replace_pair(&deps, *b"\\ ", 0);
    let deps = String::from_utf8(deps).expect("ASCII for ASCII keeps the text UTF-8");
    for dep in deps.split_whitespace() {
        match modified(Path::new(&replace_byte(dep, 0, b' '))) {
            Some(time) if time <= built => {}
            _ => return false,
        }
    }
    true
}

/// Compiles every job, one compiler process per core; returns the failures with their output.
/// The processes are started and reaped from this one thread (a worker thread per core would
/// add the thread machinery to the script's compile, which comes first in a clean build); each
/// writes its messages to a file of its own, so none waits on a full pipe.
fn compile_all(cxx: &[String], flags: &[String], jobs: &[&Job]) -> Vec<(String, String)> {
    let workers = cores().min(jobs.len());
    let mut failures = Vec::new();
    let mut running: Vec<(Child, &Job)> = Vec::new();
    let mut next = 0;
    while next < jobs.len() || !running.is_empty() {
        while running.len() < workers && next < jobs.len() {
            let job = jobs[next];
            next += 1;
            match start(cxx, flags, job) {
                Ok(child) => running.push((child, job)),
                Err(message) => failures.push((job.members.clone(), message)),
            }
        }
        let mut reaped = false;
        let mut i = 0;
        while i < running.len() {
            let status = match running[i].0.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => status.success(),
                Err(_) => false,
            };
            let job = running.swap_remove(i).1;
            reaped = true;
            if let Some(failure) = finish(job, status) {
                failures.push(failure);
            }
        }
        if !reaped {
            thread::sleep(Duration::from_millis(2));
        }
    }
    sort_by(&mut failures, |a, b| a < b);
    failures
}

/// Starts the compiler on one job, its messages going to the job's log file.
fn start(cxx: &[String], flags: &[String], job: &Job) -> Result<Child, String> {
    let log = job.unit.with_extension("log");
    let log = match fs::File::create(&log) {
        Ok(file) => file,
        Err(e) => return Err(format!("could not create {}: {}\n", log.display(), e)),
    };
    let mut command = Command::new(&cxx[0]);
    for word in &cxx[1..] {
        command.arg(word);
    }
    for flag in flags {
        command.arg(flag);
    }
    command
        .arg("-MMD")
        .arg("-MF")
        .arg(job.object.with_extension("d"))
        .arg("-c")
        .arg(&job.unit)
        .arg("-o")
        .arg(&job.object)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(log);
    command.spawn().map_err(|e| {
        format!(
            "could not run the C++ compiler `{}`: {} (set CXX to choose another)\n",
            cxx[0], e
        )
    })
}

/// What one finished job leaves: its sources and the compiler's messages when it failed; the
/// warnings of a compile that succeeded go to cargo.
fn finish(job: &Job, success: bool) -> Option<(String, String)> {
    let log = job.unit.with_extension("log");
    let messages = match fs::read(&log) {
        Ok(bytes) => String::from_utf8_lossy(&bytes).into_owned(),
        Err(_) => String::new(),
    };
    let _ = fs::remove_file(&log);
    if success {
        for line in messages.lines() {
            println!("cargo:warning={}", line);
        }
        None
    } else {
        let _ = fs::remove_file(&job.object);
        Some((job.members.clone(), messages))
    }
}
