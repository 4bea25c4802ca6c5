pub struct Plugins<'a> {
    list: Vec<Box<dyn Plugin + Send>>,
    any: Box<dyn std::any::Any>,
    borrowed: &'a (dyn Display + 'a),
    hrtb: Box<dyn for<'b> Fn(&'b [u8]) -> &'b str>,
    parenthesised: Box<dyn (Fn(u8)) + Send>,
    questioned: PhantomData<Box<dyn Trait<Assoc = u8>>>,
    maybe: &'a (dyn Debug + ?Sized),
}
