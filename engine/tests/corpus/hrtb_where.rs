pub struct Parser<F, G>
where
    for<'a> F: Fn(&'a str) -> IResult<&'a str, u8>,
    G: for<'b> FnMut(&'b [u8]),
    for<'c, 'd: 'c> &'c G: Debug,
    'static: 'static,
{
    f: F,
    g: G,
}
