pub struct r#Type {
    r#type: u8,
    r#match: Option<r#Type>,
    naïve: u8,
    日本: String,
}
