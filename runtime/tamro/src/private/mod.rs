//! Helpers for generated code only; not a public interface.

pub mod de;
pub mod ser;

// Generated code reaches the standard items through here, so it works whatever the user's crate
// imports or shadows.
pub use std::borrow::Cow;
pub use std::boxed::Box;
pub use std::clone::Clone;
pub use std::convert::{From, Into, TryFrom};
pub use std::default::Default;
pub use std::fmt::{self, Formatter};
pub use std::marker::PhantomData;
pub use std::option::Option::{self, None, Some};
pub use std::ptr;
pub use std::result::Result::{self, Err, Ok};
pub use std::string::{String, ToString};
pub use std::vec::Vec;

/// Bytes as text for error messages, invalid UTF-8 replaced.
pub fn from_utf8_lossy(bytes: &[u8]) -> Cow<'_, str> {
    String::from_utf8_lossy(bytes)
}
