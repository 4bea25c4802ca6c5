pub enum Token<'src> {
    Ident(&'src str),
    Number { text: &'src str, value: f64 },
    Punct(char),
    Eof,
}
