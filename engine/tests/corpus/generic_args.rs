pub struct Args<'a, I, F, const N: usize> where I: Iterator<Item = (&'a str, u32)>, F: Fn(I::Item) -> Option<u8> {
    assoc_binding: Box<dyn Iterator<Item = u8> + 'a>,
    gat: Box<dyn LendingIterator<Item<'a> = &'a [u8]>>,
    constraint: PhantomData<dyn Trait<Assoc: Clone + Send>>,
    const_arg: ArrayVec<u8, 32>,
    const_block: ArrayVec<u8, { N + 1 }>,
    const_neg: Offset<-5>,
    const_bool: Flag<true>,
    turbofish: Vec::<u8>,
    fn_sugar: Box<dyn FnOnce(u8, u16) -> (u32,)>,
    nested: HashMap<String, Vec<BTreeMap<u8, Vec<u8>>>>,
    shifted: Vec<<I as Iterator>::Item>,
    f: F,
}
