struct WithImpl {
    f: impl Fn() -> u8 + Clone,
    g: Vec<impl Into<String>>,
}
