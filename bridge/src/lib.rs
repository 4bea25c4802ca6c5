//! The Rust half of the bridge to the C++ engine: one call per derive, tokens in and out as byte
//! buffers (engine/src/bridge/codec.hpp keeps the same description).
//!
//! A buffer is a flat run of records, groups bracketed by an open and a close record:
//!
//! ```text
//! record     = tag payload
//! tag 1      identifier        span text        (text without "r#")
//! tag 2      raw identifier    span text        (text without "r#")
//! tag 3      punct, alone      span byte        (one ASCII punctuation character)
//! tag 4      punct, joint      span byte
//! tag 5      literal           span text        (the literal's exact source text)
//! tag 6..9   group open        span             (parenthesis, brace, bracket, none)
//! tag 10     group close
//! tag 11     text              text             (output only: call-site tokens as source text)
//! span       = varint          index into the call's span table, 0 = call site
//! text       = varint length, then that many UTF-8 bytes
//! varint     = unsigned LEB128, at most 32 bits
//! ```
//!
//! Every open has its close; nothing follows the last record. The span table holds the call site
//! and then the span of every input token in buffer order; it lives for one call only.

extern crate proc_macro;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::os::raw::{c_int, c_uchar, c_void};

pub enum DeriveKind {
    Serialize = 0,
    Deserialize = 1,
}

const TAG_IDENT: u8 = 1;
const TAG_RAW_IDENT: u8 = 2;
const TAG_PUNCT_ALONE: u8 = 3;
const TAG_PUNCT_JOINT: u8 = 4;
const TAG_LITERAL: u8 = 5;
const TAG_GROUP_PARENTHESIS: u8 = 6;
const TAG_GROUP_BRACE: u8 = 7;
const TAG_GROUP_BRACKET: u8 = 8;
const TAG_GROUP_NONE: u8 = 9;
const TAG_GROUP_CLOSE: u8 = 10;
const TAG_TEXT: u8 = 11;

const STATUS_OK: c_int = 0;
const STATUS_PANICKED: c_int = 1;

/// Receives the engine's result: called once per expansion with the output buffer or the panic
/// message.
pub type Sink = extern "C" fn(context: *mut c_void, data: *const c_uchar, length: usize);

/// The engine's entry, `tamro_engine_expand` of engine/src/bridge/entry.hpp. The proc-macro crate,
/// which links the engine, hands it over: compiled apart from the engine, this crate builds
/// while the engine does.
pub type Engine = unsafe extern "C" fn(
    kind: u32,
    input: *const c_uchar,
    input_length: usize,
    sink: Sink,
    context: *mut c_void,
) -> c_int;

/// Copies the engine's result into the `Vec<u8>` behind `context`. Called once per expansion.
extern "C" fn collect(context: *mut c_void, data: *const c_uchar, length: usize) {
    // SAFETY: `context` is the `&mut Vec<u8>` that `expand` passes for this call, and the engine
    // hands a readable buffer of `length` bytes (any pointer when `length` is 0).
    let out = unsafe { &mut *(context as *mut Vec<u8>) };
    if length > 0 {
        out.extend_from_slice(unsafe { std::slice::from_raw_parts(data, length) });
    }
}

/// Expands one derive: `input` to the engine as a buffer, its answer back as tokens; an engine
/// panic is a panic here with the engine's message.
///
/// # Safety
/// `engine` must be the engine's entry, `tamro_engine_expand`.
pub unsafe fn expand(engine: Engine, kind: DeriveKind, input: TokenStream) -> TokenStream {
    let mut spans = vec![Span::call_site()];
    let buffer = encode(input, &mut spans);
    let mut output = Vec::new();
    // SAFETY: `engine` is the engine's entry (the caller's promise); the input pointer and length
    // describe `buffer`, which outlives the call; `collect` matches the sink signature and
    // `output` is the `Vec<u8>` it expects.
    let status = unsafe {
        engine(
            kind as u32,
            buffer.as_ptr(),
            buffer.len(),
            collect,
            &mut output as *mut Vec<u8> as *mut c_void,
        )
    };
    match status {
        STATUS_OK => decode(&output, &spans),
        STATUS_PANICKED => panic!("{}", String::from_utf8_lossy(&output)),
        other => panic!(
            "tamro_derive bridge: engine returned unknown status {}",
            other
        ),
    }
}

fn write_varint(out: &mut Vec<u8>, mut value: u32) {
    while value >= 0x80 {
        out.push((value as u8 & 0x7F) | 0x80);
        value >>= 7;
    }
    out.push(value as u8);
}

fn write_text(out: &mut Vec<u8>, text: &str) {
    let length = u32::try_from(text.len()).expect("tamro_derive bridge: token longer than 4 GiB");
    write_varint(out, length);
    out.extend_from_slice(text.as_bytes());
}

fn push_span(spans: &mut Vec<Span>, span: Span) -> u32 {
    spans.push(span);
    u32::try_from(spans.len() - 1).expect("tamro_derive bridge: more than 2^32 tokens")
}

/// Iterative, so that no nesting depth can exhaust the stack.
fn encode(input: TokenStream, spans: &mut Vec<Span>) -> Vec<u8> {
    let mut out = Vec::with_capacity(1024);
    let mut levels = vec![input.into_iter()];
    while let Some(level) = levels.last_mut() {
        let Some(tree) = level.next() else {
            levels.pop();
            if !levels.is_empty() {
                out.push(TAG_GROUP_CLOSE);
            }
            continue;
        };
        match tree {
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                let (tag, name) = match text.strip_prefix("r#") {
                    Some(name) => (TAG_RAW_IDENT, name),
                    None => (TAG_IDENT, text.as_str()),
                };
                out.push(tag);
                write_varint(&mut out, push_span(spans, ident.span()));
                write_text(&mut out, name);
            }
            TokenTree::Punct(punct) => {
                out.push(match punct.spacing() {
                    Spacing::Alone => TAG_PUNCT_ALONE,
                    Spacing::Joint => TAG_PUNCT_JOINT,
                });
                write_varint(&mut out, push_span(spans, punct.span()));
                out.push(punct.as_char() as u8);
            }
            TokenTree::Literal(literal) => {
                out.push(TAG_LITERAL);
                write_varint(&mut out, push_span(spans, literal.span()));
                write_text(&mut out, &literal.to_string());
            }
            TokenTree::Group(group) => {
                out.push(match group.delimiter() {
                    Delimiter::Parenthesis => TAG_GROUP_PARENTHESIS,
                    Delimiter::Brace => TAG_GROUP_BRACE,
                    Delimiter::Bracket => TAG_GROUP_BRACKET,
                    Delimiter::None => TAG_GROUP_NONE,
                });
                write_varint(&mut out, push_span(spans, group.span()));
                levels.push(group.stream().into_iter());
            }
        }
    }
    out
}

struct Reader<'a> {
    buffer: &'a [u8],
    pos: usize,
    span_count: usize,
}

impl<'a> Reader<'a> {
    fn fail(&self, fault: &str) -> ! {
        panic!(
            "tamro_derive bridge: malformed engine output: {} at byte {}",
            fault, self.pos
        )
    }

    /// The fault of the text `before`, `what`, `after`. Out of line, so that the reads below,
    /// inlined at every call in `decode_with`, carry no formatting of their own.
    #[cold]
    #[inline(never)]
    fn fail_on(&self, before: &str, what: &str, after: &str) -> ! {
        self.fail(&format!("{}{}{}", before, what, after))
    }

    #[cold]
    #[inline(never)]
    fn fail_span(&self, index: usize) -> ! {
        self.fail(&format!(
            "span index {} out of range (the table has {})",
            index, self.span_count
        ))
    }

    // Plain loops and indexing below: the derive runs unoptimised in a user's dev build, where
    // every call (an iterator adapter, `Option` combinators, `u32::from`) costs what it costs.

    #[inline(always)]
    fn byte(&mut self, what: &str) -> u8 {
        if self.pos < self.buffer.len() {
            let b = self.buffer[self.pos];
            self.pos += 1;
            return b;
        }
        self.fail_on("truncated before ", what, "")
    }

    /// Most values (spans of the call site or below 128, lengths of names) take one byte: read
    /// here, the longer ones in `long_varint`.
    #[inline(always)]
    fn varint(&mut self, what: &str) -> u32 {
        if self.pos < self.buffer.len() && self.buffer[self.pos] < 0x80 {
            self.pos += 1;
            return self.buffer[self.pos - 1] as u32;
        }
        self.long_varint(what)
    }

    fn long_varint(&mut self, what: &str) -> u32 {
        let mut value = 0u32;
        let mut shift = 0u32;
        loop {
            let b = self.byte(what);
            if shift == 28 && b & 0xF0 != 0 {
                self.fail_on("", what, " does not fit in 32 bits");
            }
            value |= ((b & 0x7F) as u32) << shift;
            if b & 0x80 == 0 {
                return value;
            }
            shift += 7;
        }
    }

    #[inline(always)]
    fn span(&mut self, what: &str) -> usize {
        let index = self.varint(what) as usize;
        if index >= self.span_count {
            self.fail_span(index);
        }
        index
    }

    #[inline(always)]
    fn text(&mut self, what: &str) -> &'a str {
        let length = self.varint(what) as usize;
        let start = self.pos;
        if length > self.buffer.len() - start {
            self.fail_on("truncated inside ", what, "");
        }
        if length == 0 {
            self.fail_on("empty ", what, "");
        }
        self.pos += length;
        let buffer: &'a [u8] = self.buffer;
        match std::str::from_utf8(&buffer[start..self.pos]) {
            Ok(text) => text,
            Err(_) => self.fail_on("", what, " is not UTF-8"),
        }
    }
}

fn is_punct_char(c: u8) -> bool {
    matches!(
        c,
        b'=' | b'<'
            | b'>'
            | b'!'
            | b'~'
            | b'+'
            | b'-'
            | b'*'
            | b'/'
            | b'%'
            | b'^'
            | b'&'
            | b'|'
            | b'@'
            | b'.'
            | b','
            | b';'
            | b':'
            | b'#'
            | b'$'
            | b'?'
            | b'\''
    )
}

/// What `decode_with` builds each token with; span arguments are checked indices into the table.
trait Build {
    type Tree;
    fn ident(&mut self, text: &str, raw: bool, span: usize) -> Self::Tree;
    fn punct(&mut self, c: char, spacing: Spacing, span: usize) -> Self::Tree;
    /// None when `text` is no literal.
    fn literal(&mut self, text: &str, span: usize) -> Option<Self::Tree>;
    fn group(&mut self, delimiter: Delimiter, trees: Vec<Self::Tree>, span: usize) -> Self::Tree;
    /// Call-site tokens written as source text; None when `text` does not lex.
    fn text(&mut self, text: &str) -> Option<Self::Tree>;
}

/// Iterative like `encode`; a malformed buffer panics with the fault and its offset.
fn decode_with<B: Build>(buffer: &[u8], span_count: usize, build: &mut B) -> Vec<B::Tree> {
    let mut reader = Reader {
        buffer,
        pos: 0,
        span_count,
    };
    // The trees of the innermost open group (or of the top level), and for each open group its
    // delimiter, its span and the trees of the group around it.
    let mut current = Vec::new();
    let mut open: Vec<(Delimiter, usize, Vec<B::Tree>)> = Vec::new();
    while reader.pos < buffer.len() {
        let tag = buffer[reader.pos];
        reader.pos += 1;
        let tree = match tag {
            TAG_IDENT | TAG_RAW_IDENT => {
                let span = reader.span("an identifier span");
                let text = reader.text("identifier");
                build.ident(text, tag == TAG_RAW_IDENT, span)
            }
            TAG_PUNCT_ALONE | TAG_PUNCT_JOINT => {
                let span = reader.span("a punctuation span");
                let c = reader.byte("a punctuation character");
                if !is_punct_char(c) {
                    reader.fail(&format!("invalid punctuation character {:?}", c as char));
                }
                let spacing = if tag == TAG_PUNCT_JOINT {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                build.punct(c as char, spacing, span)
            }
            TAG_LITERAL => {
                let span = reader.span("a literal span");
                let text = reader.text("literal");
                match build.literal(text, span) {
                    Some(tree) => tree,
                    None => reader.fail(&format!("invalid literal `{}`", text)),
                }
            }
            TAG_GROUP_PARENTHESIS..=TAG_GROUP_NONE => {
                let span = reader.span("a group span");
                let delimiter = match tag {
                    TAG_GROUP_PARENTHESIS => Delimiter::Parenthesis,
                    TAG_GROUP_BRACE => Delimiter::Brace,
                    TAG_GROUP_BRACKET => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                open.push((delimiter, span, std::mem::take(&mut current)));
                continue;
            }
            TAG_GROUP_CLOSE => {
                let Some((delimiter, span, outer)) = open.pop() else {
                    reader.fail("group close without an open group");
                };
                let trees = std::mem::replace(&mut current, outer);
                build.group(delimiter, trees, span)
            }
            TAG_TEXT => {
                let text = reader.text("text");
                match build.text(text) {
                    Some(tree) => tree,
                    None => reader.fail(&format!("text that does not lex: `{}`", text)),
                }
            }
            other => reader.fail(&format!("unknown tag {}", other)),
        };
        current.push(tree);
    }
    if !open.is_empty() {
        reader.fail("unterminated group");
    }
    current
}

/// Builds the compiler's tokens, with spans from the call's table.
struct CompilerTokens<'a> {
    spans: &'a [Span],
}

/// A token, or the tokens of a text record: the compiler reads a text into a stream of its own,
/// far more cheaply than it takes the same tokens one by one.
enum Piece {
    Tree(TokenTree),
    Stream(TokenStream),
}

/// The stream of `pieces` in their order: each run of trees one stream, then all joined.
fn stream_of(pieces: Vec<Piece>) -> TokenStream {
    let mut streams: Vec<TokenStream> = Vec::new();
    let mut trees: Vec<TokenTree> = Vec::new();
    for piece in pieces {
        match piece {
            Piece::Tree(tree) => trees.push(tree),
            Piece::Stream(stream) => {
                if !trees.is_empty() {
                    streams.push(std::mem::take(&mut trees).into_iter().collect());
                }
                streams.push(stream);
            }
        }
    }
    if streams.is_empty() {
        return trees.into_iter().collect();
    }
    if !trees.is_empty() {
        streams.push(trees.into_iter().collect());
    }
    if streams.len() == 1 {
        return streams.pop().expect("one stream");
    }
    streams.into_iter().collect()
}

impl Build for CompilerTokens<'_> {
    type Tree = Piece;

    fn ident(&mut self, text: &str, raw: bool, span: usize) -> Piece {
        let span = self.spans[span];
        Piece::Tree(TokenTree::Ident(if raw {
            Ident::new_raw(text, span)
        } else {
            Ident::new(text, span)
        }))
    }

    fn punct(&mut self, c: char, spacing: Spacing, span: usize) -> Piece {
        let mut punct = Punct::new(c, spacing);
        punct.set_span(self.spans[span]);
        Piece::Tree(TokenTree::Punct(punct))
    }

    fn literal(&mut self, text: &str, span: usize) -> Option<Piece> {
        let mut literal = match plain_literal(text) {
            Some(literal) => literal,
            None => text.parse::<Literal>().ok()?,
        };
        literal.set_span(self.spans[span]);
        Some(Piece::Tree(TokenTree::Literal(literal)))
    }

    fn group(&mut self, delimiter: Delimiter, pieces: Vec<Piece>, span: usize) -> Piece {
        let mut group = Group::new(delimiter, stream_of(pieces));
        group.set_span(self.spans[span]);
        Piece::Tree(TokenTree::Group(group))
    }

    fn text(&mut self, text: &str) -> Option<Piece> {
        text.parse::<TokenStream>().ok().map(Piece::Stream)
    }
}

/// The literal of `text` built without parsing, for the forms whose constructor gives the same
/// token: a decimal integer (optionally with an unsigned suffix) and a string or byte string of
/// plain printable ASCII. Parsing a literal makes the compiler read a source file of its own; a
/// derive writes dozens of literals.
fn plain_literal(text: &str) -> Option<Literal> {
    let bytes = text.as_bytes();
    let n = bytes.len();
    if bytes[0] == b'"' {
        return if n >= 2 && bytes[n - 1] == b'"' && is_plain(bytes, 1, n - 1) {
            Some(Literal::string(&text[1..n - 1]))
        } else {
            None
        };
    }
    if bytes[0] == b'b' {
        return if n >= 3 && bytes[1] == b'"' && bytes[n - 1] == b'"' && is_plain(bytes, 2, n - 1) {
            Some(Literal::byte_string(&bytes[2..n - 1]))
        } else {
            None
        };
    }
    let mut end = 0;
    let mut value = 0u64;
    while end < n && bytes[end] >= b'0' && bytes[end] <= b'9' {
        value = value * 10 + (bytes[end] - b'0') as u64;
        end += 1;
        if end > 18 {
            return None;
        }
    }
    // A leading zero would not survive the round trip through the value.
    if end == 0 || (bytes[0] == b'0' && end > 1) {
        return None;
    }
    match &text[end..] {
        "" => Some(Literal::u64_unsuffixed(value)),
        "usize" => Some(Literal::usize_suffixed(usize::try_from(value).ok()?)),
        "u64" => Some(Literal::u64_suffixed(value)),
        "u32" => Some(Literal::u32_suffixed(u32::try_from(value).ok()?)),
        "u16" => Some(Literal::u16_suffixed(u16::try_from(value).ok()?)),
        "u8" => Some(Literal::u8_suffixed(u8::try_from(value).ok()?)),
        _ => None,
    }
}

/// True when `bytes[start..end]` is printable ASCII that no literal escapes: no quote, apostrophe
/// or backslash.
fn is_plain(bytes: &[u8], start: usize, end: usize) -> bool {
    let mut i = start;
    while i < end {
        let b = bytes[i];
        if b < b' ' || b > b'~' || b == b'"' || b == b'\\' || b == b'\'' {
            return false;
        }
        i += 1;
    }
    true
}

fn decode(buffer: &[u8], spans: &[Span]) -> TokenStream {
    stream_of(decode_with(
        buffer,
        spans.len(),
        &mut CompilerTokens { spans },
    ))
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Tokens as text, so that tests run outside a macro expansion.
    struct Text;

    impl Build for Text {
        type Tree = String;

        fn ident(&mut self, text: &str, raw: bool, span: usize) -> String {
            format!("{}{}@{}", if raw { "r#" } else { "" }, text, span)
        }

        fn punct(&mut self, c: char, spacing: Spacing, span: usize) -> String {
            let joint = if spacing == Spacing::Joint { "+" } else { "" };
            format!("{}{}@{}", c, joint, span)
        }

        fn literal(&mut self, text: &str, span: usize) -> Option<String> {
            (text != "bad").then(|| format!("{}@{}", text, span))
        }

        fn group(&mut self, delimiter: Delimiter, trees: Vec<String>, span: usize) -> String {
            format!("{:?}@{}[{}]", delimiter, span, trees.join(" "))
        }

        fn text(&mut self, text: &str) -> Option<String> {
            (text != "bad").then(|| format!("text `{}`", text))
        }
    }

    fn decode_text(buffer: &[u8], span_count: usize) -> String {
        decode_with(buffer, span_count, &mut Text).join(" ")
    }

    #[test]
    fn decodes_the_bytes_the_engine_writes() {
        // The same bytes as the engine's own format test.
        let buffer = [
            2, 1, 2, b'f', b'n', 8, 2, 4, 0xAC, 0x02, b':', 5, 0, 1, b'1', 10, 1, 3, 1, b'a',
        ];
        assert_eq!(
            decode_text(&buffer, 301),
            "r#fn@1 Bracket@2[:+@300 1@0] a@3"
        );
        // A text record between tokens, and inside a group.
        let buffer = [
            11, 3, b'a', b' ', b'b', 6, 0, 11, 1, b'c', 10, 1, 1, 1, b'd',
        ];
        assert_eq!(
            decode_text(&buffer, 2),
            "text `a b` Parenthesis@0[text `c`] d@1"
        );
    }

    #[test]
    fn malformed_output_panics_with_the_fault() {
        let cases: &[(&[u8], &str)] = &[
            (&[0], "unknown tag 0 at byte 1"),
            (
                &[11, 3, b'b', b'a', b'd'],
                "text that does not lex: `bad` at byte 5",
            ),
            (&[11, 0], "empty text at byte 2"),
            (&[1], "truncated before an identifier span at byte 1"),
            (&[1, 0, 5, b'a'], "truncated inside identifier at byte 3"),
            (&[1, 0, 0], "empty identifier at byte 3"),
            (&[1, 0, 1, 0xFF], "identifier is not UTF-8 at byte 4"),
            (
                &[1, 7, 1, b'a'],
                "span index 7 out of range (the table has 2) at byte 2",
            ),
            (
                &[1, 0xFF, 0xFF, 0xFF, 0xFF, 0x10],
                "an identifier span does not fit in 32 bits at byte 6",
            ),
            (&[3, 0, b'a'], "invalid punctuation character 'a' at byte 3"),
            (
                &[5, 0, 3, b'b', b'a', b'd'],
                "invalid literal `bad` at byte 6",
            ),
            (&[10], "group close without an open group at byte 1"),
            (&[6, 0, 7, 0], "unterminated group at byte 4"),
        ];
        for &(buffer, fault) in cases {
            let panic = std::panic::catch_unwind(|| decode_text(buffer, 2))
                .expect_err(&format!("accepted a buffer with fault: {}", fault));
            let message = panic.downcast_ref::<String>().cloned().unwrap_or_default();
            let expected = format!("tamro_derive bridge: malformed engine output: {}", fault);
            assert_eq!(message, expected);
        }
    }

    #[test]
    fn deep_nesting_decodes_without_recursion() {
        let depth = 200_000;
        let mut buffer = vec![6, 0].repeat(depth);
        buffer.extend_from_slice(&[1, 0, 1, b'x']);
        buffer.extend(std::iter::repeat(10).take(depth));
        let trees = decode_with(&buffer, 1, &mut Counted);
        assert_eq!(trees, vec![depth + 1]);
    }

    /// Counts tokens, so that a deep tree costs no deep string.
    struct Counted;

    impl Build for Counted {
        type Tree = usize;
        fn ident(&mut self, _: &str, _: bool, _: usize) -> usize {
            1
        }
        fn punct(&mut self, _: char, _: Spacing, _: usize) -> usize {
            1
        }
        fn literal(&mut self, _: &str, _: usize) -> Option<usize> {
            Some(1)
        }
        fn group(&mut self, _: Delimiter, trees: Vec<usize>, _: usize) -> usize {
            1 + trees.iter().sum::<usize>()
        }
        fn text(&mut self, _: &str) -> Option<usize> {
            Some(1)
        }
    }
}
