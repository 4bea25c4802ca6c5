pub struct Buffer<const N: usize = { 1 << 10 }, const SIGNED: bool = false, const OFFSET: i32 = -1> {
    bytes: [u8; N],
}
