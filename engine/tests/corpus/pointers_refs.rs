pub struct Raw<'a, T> {
    ptr: *const T,
    mut_ptr: *mut *mut u8,
    double_ref: &&'a T,
    triple: &&&u8,
    ref_mut: &'a mut &'a mut [T],
    slice: &'a [T],
    array: [Option<&'a T>; 16],
    tuple: (u8, &'a str, (), (T,)),
    paren: &'a (T),
    infer: PhantomData<_>,
    never: PhantomData<fn() -> !>,
}
