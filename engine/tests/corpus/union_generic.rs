union MaybeUninitLike<T: Copy> where T: 'static {
    uninit: (),
    value: core::mem::ManuallyDrop<T>,
}
