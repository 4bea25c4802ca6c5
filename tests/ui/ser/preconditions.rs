// Identifier enums can only be deserialized; the report covers the whole item and joins the
// item's other errors.
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(field_identifier)]
pub enum FieldId {
    A,
    B,
}

#[derive(Serialize)]
#[tamro(variant_identifier)]
pub enum VariantId {
    #[tamro(nope)]
    A,
}
