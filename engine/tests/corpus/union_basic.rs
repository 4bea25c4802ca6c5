#[repr(C)]
pub union IntOrFloat {
    pub i: u32,
    pub f: f32,
}
