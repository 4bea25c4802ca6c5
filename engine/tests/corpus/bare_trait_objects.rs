pub struct Legacy<'a> {
    a: Box<Trait + Send>,
    b: &'a (Fn() + 'a),
}
