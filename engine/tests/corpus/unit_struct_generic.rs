pub struct Tag<T: ?Sized> where T: Send;
