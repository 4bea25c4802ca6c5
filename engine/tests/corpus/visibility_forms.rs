pub(crate) struct Visibilities {
    pub a: u8,
    pub(crate) b: u8,
    pub(super) c: u8,
    pub(self) d: u8,
    pub(in crate::module) e: u8,
    pub(in super::super) f: u8,
    g: u8,
}
