/// Top level
/** Block doc */
pub struct Documented {
    /// The first field.
    /// Spans two lines.
    pub first: u8,
    /** The second. */
    second: u16,
    // plain comment is dropped
    /* so is this */
    third: u32,
}
