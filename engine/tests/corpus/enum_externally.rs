/// A message on the wire.
#[derive(Debug, Serialize, Deserialize)]
#[tamro(tag = "type", content = "data")]
pub enum Message {
    Ping,
    Pong { seq: u32 },
    Data(Vec<u8>),
    #[tamro(rename = "err")]
    Error { code: i32, #[tamro(default)] reason: Option<String> },
    Pair(u8, u16,),
}
