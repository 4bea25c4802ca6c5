#[repr(transparent)]
pub struct Wrapper<T>(pub(crate) T) where T: Copy + 'static;
