#[doc = "Raw doc"]
#[doc = r#"with "quotes""#]
#[cfg_attr(feature = "extra", derive(Debug))]
#[allow(clippy::large_enum_variant, dead_code)]
#[non_exhaustive]
#[::my::path::attr]
#[deprecated(since = "1.2.0", note = "use `Other`")]
#[tamro(bound(serialize = "T: Serialize", deserialize = "T: Deserialize<'de>"))]
#[unsafe(no_mangle)]
#[weird[bracketed]]
#[braced{ x y z }]
#[value = 5 + 3]
#[path_value = some::CONST]
pub struct Attrs<T> {
    #[tamro(with = "module", rename(serialize = "a", deserialize = "b"))]
    #[tamro(alias = "x", alias = "y")]
    field: T,
}
