#[repr(u8)]
#[derive(Clone, Copy, PartialEq, Eq)]
pub enum Opcode {
    Nop = 0,
    Load = 0x10,
    Store = 0x10 + 1,
    Jump = 1 << 5,
    Call = (Self::Jump as u8) | 2,
    Ret = !0 - 1,
    Halt = u8::MAX,
    Sized = core::mem::size_of::<u64>() as u8,
    Masked = FLAGS[2] & 0b1111_0000,
    Block = { let x = 3; x * 2 },
    Cond = if cfg!(target_os = "linux") { 7 } else { 8 },
    Neg = -1i8 as u8,
}
