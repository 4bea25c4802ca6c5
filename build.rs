//! Compiles the C++ engine (every `engine/src/**/*.cpp`) into `libtamro_engine.a` and links it,
//! with the C++ runtime, into the proc-macro.
//!
//! Environment: `CXX` (default `c++`, may carry arguments), `CXXFLAGS` (appended), `AR` (default
//! `ar`), `CXXSTDLIB` (the C++ runtime library to link, default `stdc++`; empty links none).
//!
//! Unity groups. The sources compile in groups: each group is one generated file that includes
//! a few sources, so that the headers they share are parsed and their templates instantiated
//! once per group instead of once per source (half the CPU time of one process per source). The
//! grouping is a function of the sources alone, so the same tree and compiler give the same
//! objects on every machine: `unity_groups.rs` lists the groups (`GROUPS`, which says why these),
//! in the order they start, the costliest first. A source it does not name (a new one, a renamed
//! one) joins the group there with the fewest sources among those that hold sources of its
//! folder, and a name that is gone is passed over. A folder it does not name at all is one
//! group, or one for each `GROUP_BYTES` of its sources, which are then dealt to them in path
//! order; those start last, the most bytes first. A group may hold sources of several folders:
//! `tests/engine_sources.rs` compiles the folders that one group joins as one unit, so that any
//! grouping of their sources compiles alike. A group is rebuilt only when one of its sources or
//! a header they include changed, or when the compile command did.
//!
//! Compile jobs. The script starts as many compilers at once as it holds slots from cargo: the
//! one slot cargo gives it, and one more for each token it takes from cargo's jobserver
//! (`CARGO_MAKEFLAGS`, `--jobserver-auth=R,W` or the older `--jobserver-fds=R,W`, or
//! `fifo:PATH`), so `cargo build -jN` runs at most `N` compilers and fewer while cargo runs other
//! crates' rustc beside it. A token is taken only while a group waits to compile, by a read that
//! never waits (the jobserver's pipe is opened anew, non-blocking, through `/proc/self/fd`, so
//! the description cargo shares stays as it is), in the loop that reaps the compilers; it is given
//! back as soon as no group waits for it, and in every case, failed compile or panic, before the
//! script ends. Where there is no usable jobserver (another system, or descriptors that were not
//! inherited) it starts at most `NUM_JOBS` at once.
//!
//! The script is written with plain loops over a few plain types, and sorts with one small
//! insertion sort: every distinct iterator chain, closure, sort or container type is generic std
//! code that rustc compiles anew into the script, and compiling the script comes before anything
//! else of a clean build. For the same reason the compilers are started and reaped from this one
//! thread, polling every few milliseconds, instead of from a thread each.

use std::env;
use std::fs;
use std::io::{self, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::thread;
use std::time::{Duration, SystemTime};

// `GROUPS`, the unity groups, shared with the test that compiles them.
include!("unity_groups.rs");

/// A folder that `GROUPS` does not name compiles as one group for each `GROUP_BYTES` of its
/// sources, rounded up (one group for a folder the size of the deserializing generator).
const GROUP_BYTES: u64 = 128_000;

/// One object to build: the generated group source and the sources it includes.
struct Job {
    unit: PathBuf,
    object: PathBuf,
    folder: String,
    /// Where it starts: the groups of `GROUPS` in their order, then the others (rank
    /// `GROUPS.len()`), the most bytes of sources first.
    rank: usize,
    bytes: u64,
    /// The engine sources it includes, for messages.
    members: String,
}

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src = root.join("engine").join("src");
    let slots = Slots::from_cargo();

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=unity_groups.rs");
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
    // The costliest groups first, so that none of them starts last.
    sort_by(&mut stale, |a, b| {
        a.rank < b.rank || (a.rank == b.rank && a.bytes > b.bytes)
    });

    let failures = compile_all(&cxx, &flags, &stale, slots);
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

/// A unity group in the making: the folder it is named by (that of its first source in
/// `GROUPS`), its sources by their index in the source list, and its rank among `GROUPS`.
struct Group {
    folder: String,
    members: Vec<usize>,
    rank: usize,
}

/// True when `group` names a source of `folder`.
fn holds_folder(group: &[&str], folder: &str) -> bool {
    for member in group {
        if folder_of(member) == folder {
            return true;
        }
    }
    false
}

/// The unity groups of `sources` (paths under `src`, in path order), each written to `obj_dir` as
/// a source that includes its members; a group file is rewritten only when its text changes, so
/// that an unchanged group keeps its object.
fn unity_jobs(src: &Path, sources: &[PathBuf], obj_dir: &Path) -> Vec<Job> {
    let mut names = Vec::new();
    let mut sizes = Vec::new();
    for source in sources {
        names.push(relative_name(src, source));
        sizes.push(fs::metadata(source).map_or(0, |m| m.len()));
    }
    let mut groups = Vec::new();
    for rank in 0..GROUPS.len() {
        groups.push(Group {
            folder: folder_of(GROUPS[rank][0]).to_string(),
            members: Vec::new(),
            rank,
        });
    }
    let mut unlisted = Vec::new();
    for index in 0..names.len() {
        let mut home = None;
        for rank in 0..GROUPS.len() {
            for member in GROUPS[rank] {
                if *member == names[index].as_str() {
                    home = Some(rank);
                }
            }
        }
        match home {
            Some(rank) => groups[rank].members.push(index),
            None => unlisted.push(index),
        }
    }
    let mut i = 0;
    while i < unlisted.len() {
        let folder = folder_of(&names[unlisted[i]]);
        let mut fewest: Option<usize> = None;
        for rank in 0..GROUPS.len() {
            let fewer = match fewest {
                Some(best) => groups[rank].members.len() < groups[best].members.len(),
                None => true,
            };
            if fewer && holds_folder(GROUPS[rank], folder) {
                fewest = Some(rank);
            }
        }
        if let Some(rank) = fewest {
            groups[rank].members.push(unlisted[i]);
            i += 1;
            continue;
        }
        // A folder that `GROUPS` does not list: its sources come one after the other in path
        // order, and are dealt to its groups in turn.
        let mut end = i;
        let mut bytes = 0;
        while end < unlisted.len() && folder_of(&names[unlisted[end]]) == folder {
            bytes += sizes[unlisted[end]];
            end += 1;
        }
        let count = (bytes.div_ceil(GROUP_BYTES) as usize).clamp(1, end - i);
        for first in i..i + count {
            let mut members = Vec::new();
            let mut member = first;
            while member < end {
                members.push(unlisted[member]);
                member += count;
            }
            groups.push(Group {
                folder: folder.to_string(),
                members,
                rank: GROUPS.len(),
            });
        }
        i = end;
    }

    let mut jobs: Vec<Job> = Vec::new();
    for index in 0..groups.len() {
        let group = &mut groups[index];
        if group.members.is_empty() {
            continue;
        }
        sort_by(&mut group.members, |a, b| a < b);
        // Named by folder and place among the folder's groups.
        let mut place = 0;
        for job in &jobs {
            place += (job.folder == group.folder) as usize;
        }
        let unit = obj_dir.join(format!("{}-{}.cpp", group.folder, place));
        let mut text = String::new();
        let mut members = String::new();
        let mut bytes = 0;
        for &member in &group.members {
            text.push_str("#include \"");
            text.push_str(&names[member]);
            text.push_str("\"\n");
            if !members.is_empty() {
                members.push_str(", ");
            }
            members.push_str(&names[member]);
            bytes += sizes[member];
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
            folder: group.folder.clone(),
            rank: group.rank,
            bytes,
            members,
        });
    }
    jobs
}

/// The compile slots the script holds: the one cargo gave it, and the tokens it took from the
/// jobserver, or counted against `NUM_JOBS` where there is none. Dropping it gives every token
/// back, so that none is lost to cargo when the script fails or panics.
struct Slots {
    /// The jobserver's pipe: a non-blocking read end and a write end of the script's own.
    jobserver: Option<(fs::File, fs::File)>,
    /// The tokens taken, to be written back as they were.
    tokens: Vec<u8>,
    /// Without a jobserver: how many compilers may run at once.
    limit: usize,
}

impl Slots {
    /// The slots cargo offers: opened before the script opens any file, so that the jobserver's
    /// descriptor numbers, when cargo did not pass them on, cannot name a file of the script's.
    fn from_cargo() -> Slots {
        let mut auth = None;
        if let Ok(flags) = env::var("CARGO_MAKEFLAGS") {
            // The last one counts, as for make.
            for word in flags.split_whitespace() {
                if let Some(value) = word.strip_prefix("--jobserver-auth=") {
                    auth = Some(value.to_string());
                } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
                    auth = Some(value.to_string());
                }
            }
        }
        let jobserver = match &auth {
            Some(auth) => open_jobserver(auth),
            None => None,
        };
        // What cargo's `-j` says, or else what the machine offers.
        let mut limit = 0;
        if let Ok(jobs) = env::var("NUM_JOBS") {
            limit = jobs.trim().parse().unwrap_or(0);
        }
        if limit == 0 {
            limit = thread::available_parallelism().map_or(1, |n| n.get());
        }
        Slots {
            jobserver,
            tokens: Vec::new(),
            limit,
        }
    }

    /// How many compilers may run now.
    fn count(&self) -> usize {
        1 + self.tokens.len()
    }

    /// Takes one more slot if one is free now; never waits.
    fn try_take(&mut self) -> bool {
        let Some((read, _)) = &mut self.jobserver else {
            if self.count() < self.limit {
                self.tokens.push(0);
                return true;
            }
            return false;
        };
        let mut byte = [0u8];
        loop {
            match read.read(&mut byte) {
                Ok(1) => {
                    self.tokens.push(byte[0]);
                    return true;
                }
                Err(e) if e.kind() == io::ErrorKind::Interrupted => {}
                // Nothing to read now, or a jobserver that went away: no slot.
                _ => return false,
            }
        }
    }

    /// Gives back the tokens beyond `kept`.
    fn give_back_beyond(&mut self, kept: usize) {
        while self.tokens.len() > kept {
            let byte = self.tokens.pop().expect("a token beyond those kept");
            if let Some((_, write)) = &mut self.jobserver {
                // One byte into a pipe that holds every token: it never waits. Should the
                // jobserver be gone, there is nobody left to give it to.
                let _ = write.write_all(&[byte]);
            }
        }
    }
}

impl Drop for Slots {
    fn drop(&mut self) {
        self.give_back_beyond(0);
    }
}

/// The jobserver named by `auth` (`R,W` descriptor numbers, or `fifo:PATH`), opened anew for the
/// script: both ends must be one pipe or fifo, so that numbers cargo did not pass on are not
/// mistaken for it.
#[cfg(all(
    target_os = "linux",
    not(any(
        target_arch = "mips",
        target_arch = "mips64",
        target_arch = "sparc",
        target_arch = "sparc64"
    ))
))]
fn open_jobserver(auth: &str) -> Option<(fs::File, fs::File)> {
    use std::os::unix::fs::{FileTypeExt, MetadataExt, OpenOptionsExt};
    // Its value on these systems; `std` does not name it.
    const O_NONBLOCK: i32 = 0o4000;
    let (read_path, write_path) = match auth.strip_prefix("fifo:") {
        Some(path) => (PathBuf::from(path), PathBuf::from(path)),
        None => {
            let (read, write) = auth.split_once(',')?;
            let read: u32 = read.parse().ok()?;
            let write: u32 = write.parse().ok()?;
            (
                PathBuf::from(format!("/proc/self/fd/{}", read)),
                PathBuf::from(format!("/proc/self/fd/{}", write)),
            )
        }
    };
    let read_meta = fs::metadata(&read_path).ok()?;
    let write_meta = fs::metadata(&write_path).ok()?;
    let same = read_meta.dev() == write_meta.dev() && read_meta.ino() == write_meta.ino();
    if !read_meta.file_type().is_fifo() || !same {
        return None;
    }
    // The read end first: a fifo opened for writing alone waits for a reader.
    let read = fs::OpenOptions::new()
        .read(true)
        .custom_flags(O_NONBLOCK)
        .open(&read_path)
        .ok()?;
    let write = fs::OpenOptions::new().write(true).open(&write_path).ok()?;
    Some((read, write))
}

/// Elsewhere the script cannot read the jobserver without waiting: it counts against
/// `NUM_JOBS` instead.
#[cfg(not(all(
    target_os = "linux",
    not(any(
        target_arch = "mips",
        target_arch = "mips64",
        target_arch = "sparc",
        target_arch = "sparc64"
    ))
)))]
fn open_jobserver(_auth: &str) -> Option<(fs::File, fs::File)> {
    None
}

/// The compilers running, and the slots they run in. Dropping it, which a panic does too, stops
/// the compilers still running before their slots go back.
struct Running<'a> {
    compilers: Vec<(Child, &'a Job)>,
    slots: Slots,
}

impl Drop for Running<'_> {
    fn drop(&mut self) {
        for (child, _) in &mut self.compilers {
            let _ = child.kill();
            let _ = child.wait();
        }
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

/// Compiles every job, as many at once as `slots` allows; returns the failures with their
/// output. Each compiler writes its messages to a file of its own, so none waits on a full pipe.
fn compile_all(
    cxx: &[String],
    flags: &[String],
    jobs: &[&Job],
    slots: Slots,
) -> Vec<(String, String)> {
    let mut failures = Vec::new();
    let mut running = Running {
        compilers: Vec::new(),
        slots,
    };
    let mut next = 0;
    loop {
        while next < jobs.len()
            && (running.compilers.len() < running.slots.count() || running.slots.try_take())
        {
            let job = jobs[next];
            next += 1;
            match start(cxx, flags, job) {
                Ok(child) => running.compilers.push((child, job)),
                Err(message) => failures.push((job.members.clone(), message)),
            }
        }
        if next == jobs.len() {
            // Nothing waits: the tokens beyond the compilers still running go back now.
            let busy = running.compilers.len();
            running.slots.give_back_beyond(busy.saturating_sub(1));
            if busy == 0 {
                break;
            }
        }
        let mut reaped = false;
        let mut i = 0;
        while i < running.compilers.len() {
            let status = match running.compilers[i].0.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => status.success(),
                Err(_) => false,
            };
            let job = running.compilers.swap_remove(i).1;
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
