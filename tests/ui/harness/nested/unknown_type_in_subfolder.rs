// Cases in subfolders are found too.
pub fn make() -> Missing<
    u8,
> {
    todo!()
}
