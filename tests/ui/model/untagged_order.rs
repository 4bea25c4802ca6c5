// Untagged variants must follow every tagged one; each misplaced one is reported on its name.
use tamro_derive::{Deserialize, Serialize};

#[derive(Deserialize)]
pub enum Mixed {
    #[tamro(untagged)]
    A(u8),
    B,
    #[tamro(untagged)]
    C(u8),
}

#[derive(Serialize)]
pub enum TwoFirst {
    #[tamro(untagged)]
    A,
    #[tamro(untagged)]
    B,
    C,
}

#[derive(Serialize)]
pub enum AllUntagged {
    #[tamro(untagged)]
    A,
    #[tamro(untagged)]
    B,
}
