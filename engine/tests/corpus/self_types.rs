pub struct Node<T> where Self: Sized, T: Into<Self> {
    next: Option<Box<Self>>,
    value: Self::Value,
    qualified: <Self as Trait>::Value,
    arr: [u8; Self::LEN],
    mac: mac!(Self),
}
