pub struct Trailing<T: Clone + Send +, U,>
where T: Copy, U: Default,
{
    a: T,
    b: U,
}
