pub enum Event<T: Clone + 'static, E: std::error::Error + ?Sized = dyn std::error::Error> where T: Send {
    Started { at: std::time::Instant },
    Progress(u8, Option<T>),
    Failed(Box<E>),
    Finished,
}
