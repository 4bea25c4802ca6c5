pub struct Paths {
    a: self::inner::A,
    b: super::B,
    c: crate::c::C,
    d: ::std::collections::HashMap<u8, u8>,
    e: Self,
    f: r#try::Thing,
}
