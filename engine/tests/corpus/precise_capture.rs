struct Captures<'a, T> {
    f: Box<impl Sized + use<'a, T>>,
    g: &'a T,
}
