// A remote path on a generic item must not carry its own arguments.
use tamro_derive::Serialize;

pub mod other {
    pub struct Other<T>(pub T);
    pub struct Plain(pub u8);
}

#[derive(Serialize)]
#[tamro(remote = "other::Other<T>")]
pub struct WithArgs<T>(pub T);

#[derive(Serialize)]
#[tamro(remote = "other::Other")]
pub struct WithoutArgs<T>(pub T);

#[derive(Serialize)]
#[tamro(remote = "other::Other<u8>")]
pub struct NotGeneric(pub u8);
