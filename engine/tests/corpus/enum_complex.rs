/// The JSON value.
#[derive(Clone, Debug, PartialEq)]
#[tamro(untagged)]
pub enum Value<'a, S: AsRef<str> = String> {
    Null,
    Bool(bool),
    Number(#[tamro(with = "number")] Number),
    String(S),
    Array(Vec<Value<'a, S>>),
    Object(Map<S, Value<'a, S>>),
    #[tamro(borrow)]
    Borrowed { text: &'a str, #[doc = "span"] span: (usize, usize), },
    #[tamro(skip)]
    #[doc(hidden)]
    __NonExhaustive,
}
