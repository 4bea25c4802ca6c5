/// One step of a value in the data model: what a value serializes to, and what a deserializer
/// replays. Compound values open with a start token and close with the matching end token.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Token {
    Bool(bool),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    F32(f32),
    F64(f64),
    Char(char),
    /// A string; serializing records every string as `Str`, and replaying lends it out as
    /// borrowed from the input.
    Str(&'static str),
    /// A string that replaying hands over as owned (`visit_string`).
    String(&'static str),
    /// Bytes; replaying lends them out as borrowed from the input.
    Bytes(&'static [u8]),
    /// Bytes that replaying hands over as owned (`visit_byte_buf`).
    ByteBuf(&'static [u8]),
    None,
    /// Followed by the value.
    Some,
    Unit,
    UnitStruct {
        name: &'static str,
    },
    UnitVariant {
        name: &'static str,
        index: u32,
        variant: &'static str,
    },
    /// Followed by the value.
    NewtypeStruct {
        name: &'static str,
    },
    /// Followed by the value.
    NewtypeVariant {
        name: &'static str,
        index: u32,
        variant: &'static str,
    },
    Seq {
        len: Option<usize>,
    },
    SeqEnd,
    Tuple {
        len: usize,
    },
    TupleEnd,
    TupleStruct {
        name: &'static str,
        len: usize,
    },
    TupleStructEnd,
    TupleVariant {
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    },
    TupleVariantEnd,
    /// Followed by key, value, key, value, ...
    Map {
        len: Option<usize>,
    },
    MapEnd,
    /// Followed by field name (`Str`), value, ...
    Struct {
        name: &'static str,
        len: usize,
    },
    StructEnd,
    StructVariant {
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    },
    StructVariantEnd,
    /// Replay only: an enum whose variant identifier is the next token (a name or an index),
    /// followed by the content (`Unit` for a unit variant).
    Enum {
        name: &'static str,
    },
}
