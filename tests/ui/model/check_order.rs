// The checks report in their fixed order, whatever the source order of the attributes.
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(tag = "k", transparent)]
pub enum Everything {
    #[tamro(other)]
    A,
    B {
        #[tamro(rename = "k", getter = "g")]
        x: u8,
    },
    C(#[tamro(flatten)] u8),
}
