#[repr(C)]
pub struct VTable {
    pub drop: unsafe extern "C" fn(*mut ()),
    pub clone: Option<unsafe extern "system" fn(*const ()) -> *mut ()>,
    pub log: extern "C-unwind" fn(level: u32, fmt: *const c_char, args: ...),
    pub rust: extern "Rust" fn(),
}
