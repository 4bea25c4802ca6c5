pub(in crate::a) struct Point(pub (u8, u8), pub(crate) f32, pub(self) (), crate::Id);
