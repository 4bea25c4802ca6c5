#[derive(Default)]
pub struct Marker;
