//! The build script compiles the engine in unity groups (`unity_groups.rs`): a few sources share
//! one translation unit, and which ones changes as sources are added, moved or grow. So every
//! grouping must compile and mean what its sources mean alone. The folders that one group joins
//! are kin, and kin folders are one set: each set compiles as one unit (which covers every group
//! of it, the sources alone being compiled by the engine's own build), and keeps its file-local
//! names (in an anonymous namespace, or `static`) distinct, since two of them with one name would
//! clash in some grouping, or worse, overload and be called in place of each other.

use std::collections::BTreeMap;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::thread;

include!("../unity_groups.rs");

/// `file`'s path below `src`, with `/` between folders on every system.
fn relative_to(src: &Path, file: &Path) -> String {
    file.strip_prefix(src)
        .unwrap()
        .to_string_lossy()
        .replace('\\', "/")
}

/// Every file under `dir` with one of `extensions`, sorted.
fn files_under(dir: &Path, extensions: &[&str], out: &mut Vec<PathBuf>) {
    let mut entries: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("read {}: {}", dir.display(), e))
        .map(|entry| entry.expect("directory entry").path())
        .collect();
    entries.sort();
    for path in entries {
        if path.is_dir() {
            files_under(&path, extensions, out);
        } else if path
            .extension()
            .is_some_and(|e| extensions.iter().any(|wanted| e == *wanted))
        {
            out.push(path);
        }
    }
}

/// The name a namespace-scope declaration line declares: `bool name(...)`, `constexpr auto name
/// = ...`, `struct Name {`, `using Name = ...`. None for anything else (a qualified definition,
/// an operator, a line that declares nothing).
fn declared_name(line: &str) -> Option<String> {
    let line = line.split("//").next().unwrap_or("").trim_end();
    let words: Vec<&str> = line.split_whitespace().collect();
    let keyword = words
        .iter()
        .position(|w| matches!(*w, "class" | "struct" | "union" | "enum" | "using"));
    if let Some(i) = keyword {
        let mut rest = &words[i + 1..];
        if rest.first() == Some(&"class") || rest.first() == Some(&"struct") {
            rest = &rest[1..];
        }
        let name = rest.first()?;
        // `using namespace x;` and `using x::Name;` declare nothing of their own.
        if *name == "namespace" || (words[i] == "using" && !line.contains('=')) {
            return None;
        }
        let name: String = name
            .chars()
            .take_while(|c| c.is_ascii_alphanumeric() || *c == '_')
            .collect();
        return (!name.is_empty()).then_some(name);
    }
    if line.contains("operator") {
        return None;
    }
    // The identifier before the first `(`, `=`, `{`, `[` or `;` outside template arguments.
    let mut depth = 0usize;
    let mut end = None;
    for (i, c) in line.char_indices() {
        match c {
            '<' => depth += 1,
            '>' => depth = depth.saturating_sub(1),
            '(' | '=' | '{' | '[' | ';' if depth == 0 => {
                end = Some(i);
                break;
            }
            _ => {}
        }
    }
    let head = line[..end?].trim_end();
    let start = head
        .rfind(|c: char| !(c.is_ascii_alphanumeric() || c == '_'))
        .map_or(0, |i| i + 1);
    let name = &head[start..];
    let qualified = head[..start].ends_with("::");
    let is_word = name
        .chars()
        .next()
        .is_some_and(|c| c.is_ascii_alphabetic() || c == '_');
    (is_word && !qualified).then(|| name.to_string())
}

/// Names declared at the top of an anonymous namespace, or by a `static` declaration at namespace
/// scope. Relies on the committed format: namespace-scope declarations start in column 0 and an
/// anonymous namespace closes with `}  // namespace`. Raw string templates are skipped.
fn file_local_names(text: &str) -> Vec<String> {
    let mut names = Vec::new();
    let mut anonymous = false;
    let mut raw_end: Option<String> = None;
    for line in text.lines() {
        if let Some(end) = &raw_end {
            if line.contains(end.as_str()) {
                raw_end = None;
            }
            continue;
        }
        if let Some(open) = line.find("R\"") {
            let rest = &line[open + 2..];
            if let Some(paren) = rest.find('(') {
                let end = format!("){}\"", &rest[..paren]);
                if !rest[paren..].contains(end.as_str()) {
                    raw_end = Some(end);
                }
            }
        }
        if line == "namespace {" {
            anonymous = true;
            continue;
        }
        if anonymous && line.starts_with("}  // namespace") {
            anonymous = false;
            continue;
        }
        let starts_declaration = line
            .chars()
            .next()
            .is_some_and(|c| c.is_ascii_alphabetic() || c == '_');
        if !starts_declaration || line.starts_with("template") {
            continue;
        }
        if anonymous || line.starts_with("static ") {
            names.extend(declared_name(line));
        }
    }
    names.sort();
    names.dedup();
    names
}

fn engine_src() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("engine")
        .join("src")
}

/// The folder of a source named by its path under `engine/src`: the first path component, "top"
/// for the sources at the top (as the build script names them).
fn folder_of(relative: &str) -> &str {
    relative.split_once('/').map_or("top", |(f, _)| f)
}

/// Every folder with the name of its set: the folders one of `groups` joins are in one
/// set, and so are two sets that one folder links. A set is named by its folders, sorted, joined
/// by "+".
fn folder_sets(folders: &[String], groups: &[&[&str]]) -> BTreeMap<String, String> {
    let mut set_of: BTreeMap<String, usize> = folders
        .iter()
        .enumerate()
        .map(|(i, folder)| (folder.clone(), i))
        .collect();
    for group in groups {
        let mut joined: Vec<usize> = group
            .iter()
            .filter_map(|member| set_of.get(folder_of(member)).copied())
            .collect();
        joined.sort();
        joined.dedup();
        if let Some(&into) = joined.first() {
            for set in set_of.values_mut() {
                if joined.contains(set) {
                    *set = into;
                }
            }
        }
    }
    let mut names: BTreeMap<usize, Vec<String>> = BTreeMap::new();
    for (folder, set) in &set_of {
        names.entry(*set).or_default().push(folder.clone());
    }
    set_of
        .iter()
        .map(|(folder, set)| (folder.clone(), names[set].join("+")))
        .collect()
}

/// The engine's sources by set of kin folders, each with its path relative to `engine/src`.
fn sources_by_set() -> BTreeMap<String, Vec<(PathBuf, String)>> {
    let src = engine_src();
    let mut files = Vec::new();
    files_under(&src, &["cpp"], &mut files);
    assert!(
        !files.is_empty(),
        "no engine sources under {}",
        src.display()
    );
    let mut named = Vec::new();
    for file in files {
        let relative = relative_to(&src, &file);
        named.push((file, relative));
    }
    let mut folders: Vec<String> = named
        .iter()
        .map(|(_, relative)| folder_of(relative).to_string())
        .collect();
    folders.sort();
    folders.dedup();
    let sets = folder_sets(&folders, GROUPS);
    let mut by_set: BTreeMap<String, Vec<(PathBuf, String)>> = BTreeMap::new();
    for (file, relative) in named {
        let set = sets[folder_of(&relative)].clone();
        by_set.entry(set).or_default().push((file, relative));
    }
    by_set
}

#[test]
fn kin_folders_are_the_folders_groups_join() {
    let folders: Vec<String> = ["a", "b", "c", "d", "e", "top"]
        .map(str::to_string)
        .to_vec();
    // b links the first group to the third; c and e join nothing; a source at the top is of "top".
    let groups: &[&[&str]] = &[
        &["a/1.cpp", "b/1.cpp"],
        &["c/1.cpp"],
        &["d/1.cpp", "b/2.cpp"],
    ];
    let sets = folder_sets(&folders, groups);
    let expected = [
        ("a", "a+b+d"),
        ("b", "a+b+d"),
        ("c", "c"),
        ("d", "a+b+d"),
        ("e", "e"),
        ("top", "top"),
    ];
    for (folder, set) in expected {
        assert_eq!(sets[folder], set, "the set of {}", folder);
    }
    let groups: &[&[&str]] = &[&["lib.cpp", "e/1.cpp"]];
    assert_eq!(folder_sets(&folders, groups)["top"], "e+top");
}

#[test]
fn every_set_of_kin_folders_compiles_as_one_unit() {
    let cxx: Vec<String> = std::env::var("CXX")
        .ok()
        .filter(|s| !s.trim().is_empty())
        .unwrap_or_else(|| "c++".to_string())
        .split_whitespace()
        .map(str::to_string)
        .collect();
    let dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("engine-folder-sets");
    fs::create_dir_all(&dir).unwrap();
    let failures: Vec<String> = thread::scope(|scope| {
        let checks: Vec<_> = sources_by_set()
            .into_iter()
            .map(|(name, files)| {
                let (cxx, dir) = (&cxx, &dir);
                scope.spawn(move || {
                    let unit = dir.join(format!("{}.cpp", name));
                    let text: String = files
                        .iter()
                        .map(|(path, _)| format!("#include \"{}\"\n", path.display()))
                        .collect();
                    fs::write(&unit, text).unwrap();
                    let output = Command::new(&cxx[0])
                        .args(&cxx[1..])
                        .args([
                            "-std=c++20",
                            "-fsyntax-only",
                            "-Wall",
                            "-Wextra",
                            "-Wpedantic",
                        ])
                        .arg(format!("-I{}", engine_src().display()))
                        .arg(&unit)
                        .output()
                        .unwrap_or_else(|e| panic!("run the C++ compiler `{}`: {}", cxx[0], e));
                    let clean = output.status.success() && output.stderr.is_empty();
                    (!clean)
                        .then(|| format!("{}:\n{}", name, String::from_utf8_lossy(&output.stderr)))
                })
            })
            .collect();
        checks
            .into_iter()
            .filter_map(|check| check.join().unwrap())
            .collect()
    });
    assert!(
        failures.is_empty(),
        "sets of kin engine folders that do not compile cleanly as one unit:\n{}",
        failures.join("\n")
    );
}

#[test]
fn file_local_names_are_distinct_within_each_set_of_kin_folders() {
    // (set, name) -> the sources that define it.
    let mut owners: BTreeMap<(String, String), Vec<String>> = BTreeMap::new();
    for (set, files) in sources_by_set() {
        for (file, relative) in files {
            let text = fs::read_to_string(&file).unwrap();
            for name in file_local_names(&text) {
                owners
                    .entry((set.clone(), name))
                    .or_default()
                    .push(relative.clone());
            }
        }
    }
    let clashes: Vec<String> = owners
        .iter()
        .filter(|(_, files)| files.len() > 1)
        .map(|((_, name), files)| format!("`{}` in {}", name, files.join(", ")))
        .collect();
    assert!(
        clashes.is_empty(),
        "file-local names defined by more than one source of a set of kin folders (rename one of each):\n{}",
        clashes.join("\n")
    );
}

#[test]
fn declarations_are_read_as_the_names_they_declare() {
    let text = r#"
namespace {

// A comment.
constexpr bool is_punct_char(char c) {
  return c == '(';
}

constexpr auto ascii_table = [] {
  return 1;
}();

std::optional<std::pair<int, int>> pair_of(const std::vector<int>& v,
                                           int extra) {
  return {};
}

struct Frame {
  int depth = 0;
};

enum class Flat : std::uint8_t { Ident };

using Table = std::array<bool, 256>;
using internals::ErrorCollector;

constexpr std::string_view kTemplate = R"rs(
impl Trait for X {
fn not_a_name() {}
}
)rs";

template <class T>
T identity(T value) {
  return value;
}

Result<int> Lexer::run() { return 0; }

}  // namespace

static int counter_of(int x) { return x; }

int public_function(int x) { return x; }
"#;
    assert_eq!(
        file_local_names(text),
        [
            "Flat",
            "Frame",
            "Table",
            "ascii_table",
            "counter_of",
            "identity",
            "is_punct_char",
            "kTemplate",
            "pair_of"
        ]
    );
}

/// The engine's folders from the lowest layer up ("" for the sources at the top, which wire
/// the entries). A source includes headers of its own folder and of lower layers only; the two
/// generators share a layer and include nothing of each other.
const LAYERS: &[&[&str]] = &[
    &["base"],
    &["syntax"],
    &["internals"],
    &["gen"],
    &["ser", "de"],
    &[""],
    &["bridge"],
];

fn layer_of(folder: &str) -> Option<usize> {
    LAYERS.iter().position(|layer| layer.contains(&folder))
}

#[test]
fn engine_includes_run_down_the_layers() {
    let src = engine_src();
    let mut files = Vec::new();
    files_under(&src, &["cpp", "hpp"], &mut files);
    let folder_of = |path: &str| path.split_once('/').map_or("", |(f, _)| f).to_string();
    let mut faults = Vec::new();
    for file in files {
        let relative = relative_to(&src, &file);
        let folder = folder_of(&relative);
        let Some(own) = layer_of(&folder) else {
            faults.push(format!("{}: its folder is in no layer", relative));
            continue;
        };
        let text = fs::read_to_string(&file).unwrap();
        for line in text.lines() {
            let Some(rest) = line.strip_prefix("#include \"") else {
                continue;
            };
            let included = rest.split('"').next().unwrap_or("");
            let target = folder_of(included);
            if target == folder {
                continue;
            }
            match layer_of(&target) {
                Some(layer) if layer < own => {}
                _ => faults.push(format!("{} includes {}", relative, included)),
            }
        }
    }
    assert!(
        faults.is_empty(),
        "engine includes that do not run down the layers:\n{}",
        faults.join("\n")
    );
}
