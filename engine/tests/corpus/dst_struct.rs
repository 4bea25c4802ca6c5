pub struct Unsized<T: ?Sized> {
    len: usize,
    data: [T],
}
