pub struct Adapter<I: Iterator, T>
where
    T: IntoIterator,
    <T as IntoIterator>::Item: Clone,
{
    iter: I,
    current: Option<<T as IntoIterator>::IntoIter>,
    first: Option<I::Item>,
    assoc: <I as Iterator>::Item,
    inherent: <Vec<u8>>::Target,
    nested: <<T as IntoIterator>::IntoIter as Iterator>::Item,
    global: <T as ::core::iter::IntoIterator>::Item,
}
