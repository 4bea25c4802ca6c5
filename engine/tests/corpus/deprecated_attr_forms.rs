#[deprecated]
#[deprecated = "use v2"]
#[tamro(remote = "other::Duration")]
pub struct DurationDef {
    #[tamro(getter = "Duration::as_secs")]
    secs: i64,
    #[tamro(getter = "Duration::subsec_nanos")]
    nanos: i32,
}
