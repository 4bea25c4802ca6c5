pub struct Typed<T, U: Default = (), const CHECK: bool = true> {
    id: u64,
    _marker: core::marker::PhantomData<fn(T) -> U>,
    _unused: ::std::marker::PhantomData<*const (T, U)>,
}
