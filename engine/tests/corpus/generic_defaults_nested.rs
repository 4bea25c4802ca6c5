pub struct Pool<M: ManageConnection = DefaultManager<Config<u8>>, E = <M as ManageConnection>::Error> {
    manager: M,
    error: PhantomData<E>,
}
