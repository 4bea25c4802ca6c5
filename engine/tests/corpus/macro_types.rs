pub struct Macros {
    a: my_type!(u8),
    b: crate::types::Wide![u16; 4],
    c: ::paste::paste! { Foo },
    d: Vec<ty!()>,
}
