// Container keys: unknown keys, keys on the wrong kind of item, rename rules, tagging and
// identifier conflicts. Parse-time errors come first, then tagging, then identifier kind.
use tamro_derive::Serialize;

#[derive(Serialize)]
#[tamro(other, rename = "never read")]
#[tamro(a::b)]
#[tamro(non_exhaustive)]
#[tamro(::leading)]
pub struct Unknown;

#[derive(Serialize)]
#[tamro]
#[tamro = "x"]
#[tamro()]
pub struct NotLists;

#[derive(Serialize)]
#[tamro(rename_all = "camel")]
#[tamro(rename_all(serialize = "Snake_Case", deserialize = "kebab"))]
pub struct UnknownRules;

#[derive(Serialize)]
#[tamro(rename_all_fields = "camel")]
pub struct FieldsRuleOnStruct {
    pub a: u8,
}

#[derive(Serialize)]
#[tamro(default)]
pub struct DefaultOnUnit;

#[derive(Serialize)]
#[tamro(default = "make")]
pub struct DefaultPathOnUnit;

#[derive(Serialize)]
#[tamro(default, default = "make")]
pub enum DefaultOnEnum {
    A,
}

#[derive(Serialize)]
#[tamro(untagged, tag = "t", content = "c")]
pub struct EnumKeysOnStruct(u8, u8);

#[derive(Serialize)]
#[tamro(tag = "t")]
pub enum TupleVariants {
    A(u8),
    B(u8, u8),
    C(),
}

#[derive(Serialize)]
#[tamro(untagged, tag = "t", content = "c")]
pub enum AllThree {
    A,
}

#[derive(Serialize)]
#[tamro(content = "c")]
pub enum ContentAlone {
    A,
}

#[derive(Serialize)]
#[tamro(tag = "t")]
#[tamro(untagged)]
pub enum UntaggedAndTag {
    A,
}

#[derive(Serialize)]
#[tamro(untagged, content = "c")]
pub enum UntaggedAndContent {
    A,
}

#[derive(Serialize)]
#[tamro(field_identifier)]
pub struct FieldIdentifierOnStruct;

#[derive(Serialize)]
#[tamro(variant_identifier)]
pub union VariantIdentifierOnUnion {
    pub a: u8,
}

#[derive(Serialize)]
#[tamro(field_identifier, variant_identifier)]
pub struct BothIdentifiers;

#[derive(Serialize)]
#[tamro(variant_identifier, content = "c")]
#[tamro(field_identifier, rename = 5)]
pub enum ReportOrder {
    A,
}
