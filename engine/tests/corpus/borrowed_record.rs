#[derive(Serialize, Deserialize)]
pub struct Record<'a, 'b: 'a> {
    #[tamro(borrow)]
    name: Cow<'a, str>,
    raw: &'b [u8],
    tags: &'a [&'b str],
    parent: Option<&'a Record<'a, 'b>>,
}
