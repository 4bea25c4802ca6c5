// Warnings are diagnostics too: they are compared like errors.
use tamro_derive::Serialize;

#[derive(Serialize)]
pub struct Unit;

pub fn make() -> Unit {
    let unused = 1;
    Unit
}
