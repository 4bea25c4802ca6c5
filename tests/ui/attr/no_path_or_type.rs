// Strings whose contents no path, type or bound of the language can be: `_` and the keywords of
// the editions since 2018 as path segments, lifetimes where a type is required. Each is reported
// at its literal; the keywords that are path segments and raw identifiers still parse.
use tamro_derive::{Deserialize, Serialize};

mod m {
    pub fn r#dyn<S: tamro::Serializer>(_: &u8, s: S) -> Result<S::Ok, S::Error> {
        s.serialize_u8(0)
    }
}

#[derive(Serialize)]
pub struct FunctionPaths {
    #[tamro(with = "_")]
    pub a: u8,
    #[tamro(with = "dyn")]
    pub b: u8,
    #[tamro(serialize_with = "m::dyn")]
    pub c: u8,
    #[tamro(serialize_with = "_")]
    pub d: u8,
    #[tamro(serialize_with = "self::m::r#dyn")]
    pub e: u8,
}

#[derive(Serialize)]
#[tamro(remote = "a::_::b")]
pub struct RemoteSegment {
    pub a: u8,
}

#[derive(Serialize)]
#[tamro(crate = "dyn")]
pub struct CrateKeyword {
    pub a: u8,
}

#[derive(Serialize)]
#[tamro(bound = "T: _")]
pub struct BoundUnderscore<T> {
    pub a: T,
}

#[derive(Deserialize)]
#[tamro(from = "'a")]
pub struct FromLifetime {
    pub a: u8,
}

#[derive(Deserialize)]
#[tamro(try_from = "'a ")]
pub struct TryFromLifetime {
    pub a: u8,
}

#[derive(Serialize, Clone)]
#[tamro(into = "'static + 'a")]
pub struct IntoLifetimes {
    pub a: u8,
}

// What rustc would read otherwise where the derive writes it: a `crate` path with arguments
// (imported with `use`), a keyword lifetime, a trailing `+`, a bare trait object, `_` in a
// signature, a `self` parameter, tokens the derive keeps unparsed, `<T>::X` opening a predicate.
#[derive(Serialize, Deserialize, Clone)]
#[tamro(crate = "tamro<u8>")]
#[tamro(bound = "T: 'async")]
#[tamro(from = "dyn Default +")]
#[tamro(try_from = "Tr + Send")]
#[tamro(into = "Vec<_>")]
pub struct WhereWritten<T> {
    pub a: T,
}

#[derive(Deserialize)]
#[tamro(from = "fn(self<'a>::B)")]
#[tamro(bound(serialize = "T: use<(U)>"))]
#[tamro(bound(deserialize = "<T>::X: Copy"))]
pub struct WhereWrittenToo<T> {
    #[tamro(default = "f::<{ -> }>")]
    pub a: T,
}
