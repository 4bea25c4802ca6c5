pub struct Callbacks<'a, T> {
    on_event: fn(&T) -> bool,
    on_error: Option<fn(code: i32, message: &str)>,
    raw: unsafe extern "C" fn(*mut c_void, usize, ...) -> i32,
    sys: extern fn(),
    higher: for<'b> fn(&'b str) -> &'b str,
    full: for<'x> unsafe extern "C" fn(a: u8, _: &'x u8, ...) -> T,
    never: fn() -> !,
    closure: Box<dyn Fn(&'a T) -> Result<(), Error> + Send + Sync + 'a>,
    mutable: &'a mut dyn FnMut(u32),
}
