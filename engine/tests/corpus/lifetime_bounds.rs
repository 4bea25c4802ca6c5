pub struct Bounds<'a, 'b: 'a + 'c, 'c, T: 'a + ?Sized + Clone, U = &'static str>
where
    'a: 'b,
    'b:,
    T:,
    U: 'a,
{
    a: &'a T,
    b: &'b U,
    c: PhantomData<&'c ()>,
}
