//! Which generated types come back equal from a round trip through the token format: attributes
//! that drop data (skips without a default, one-sided with-functions), untagged variants that
//! an earlier variant would also accept, and flattened maps that would take keys meant for others
//! all make a type inexact.

use super::generate::{is_flattenable, is_map_like};
use super::model::*;
use super::render::{variant_ends_recursion, variant_is_generated};

/// Why the round trip of item `id` may legitimately fail to give back the value, or None when
/// it must give it back.
pub fn inexact(krate: &Crate, id: usize) -> Option<String> {
    let item = krate.item(id)?;
    if item.derives.len() != 2 {
        return Some("derives only one trait".into());
    }
    if item.is_remote() {
        return Some("a remote item has no impls of its own".into());
    }
    if has_attr(&item.attrs, "field_identifier") || has_attr(&item.attrs, "variant_identifier") {
        return Some("identifiers do not serialize".into());
    }
    let endless = krate
        .closure(id)
        .iter()
        .any(|dep| krate.item(*dep).is_some_and(nests_serializers_without_end));
    if endless {
        return Some("an internally tagged newtype variant holds its own enum".into());
    }
    body_inexact(krate, item)
}

/// An internally tagged enum whose newtype variant holds the enum again serializes it through one
/// more tagging serializer at every level, so rustc's trait solver overflows on the first
/// concrete serializer (E0275) wherever its `Serialize` is used.
fn nests_serializers_without_end(item: &Item) -> bool {
    let Body::Enum { variants } = &item.body else {
        return false;
    };
    let internal = has_attr(&item.attrs, "tag")
        && !has_attr(&item.attrs, "content")
        && !has_attr(&item.attrs, "untagged");
    internal
        && variants.iter().any(|v| {
            v.shape == Shape::Tuple
                && v.fields.len() == 1
                && !has_attr(&v.attrs, "untagged")
                && mentions_self(&v.fields[0].ty)
        })
}

fn mentions_self(ty: &Ty) -> bool {
    match ty {
        Ty::SelfTy => true,
        Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Array(inner, _) | Ty::Boxed(inner) => {
            mentions_self(inner)
        }
        Ty::Phantom(..) => false,
        Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => mentions_self(k) || mentions_self(v),
        Ty::Tuple(types) => types.iter().any(mentions_self),
        Ty::Item(_, args) | Ty::Foreign(_, args) => args
            .iter()
            .any(|arg| matches!(arg, Arg::Type(t) if mentions_self(t))),
        _ => false,
    }
}

/// Whether an item's names are the same when written and when read; the token format
/// compares container, variant and field names.
fn names_agree(attrs: &[Attr]) -> bool {
    attrs.iter().all(|attr| match (attr.key, &attr.value) {
        ("rename" | "rename_all" | "rename_all_fields", AttrValue::Pair(ser, de)) => ser == de,
        _ => true,
    })
}

fn body_inexact(krate: &Crate, item: &Item) -> Option<String> {
    let mut attrs: &[Attr] = &item.attrs;
    if item.conversion() == Some(Conversion::Proxy) {
        // Values go through the proxy both ways or not at all: it has the item's body with its
        // field and variant attributes, but its own name and none of the container's.
        let both = has_attr(&item.attrs, "into")
            && (has_attr(&item.attrs, "from") || has_attr(&item.attrs, "try_from"));
        if !both {
            return Some("written and read through different types".into());
        }
        attrs = &[];
    }
    if !names_agree(attrs) {
        return Some("names differ between writing and reading".into());
    }
    let container_default = has_attr(attrs, "default");
    let deny_unknown = has_attr(attrs, "deny_unknown_fields");
    match &item.body {
        Body::Struct { shape, fields } => {
            if has_attr(attrs, "tag") && deny_unknown {
                return Some("the tag of a struct is an unknown field when read".into());
            }
            let cx = FieldsCx {
                krate,
                item,
                container_default,
                deny_unknown,
                struct_tag: has_attr(attrs, "tag"),
            };
            fields_inexact(&cx, *shape, fields)
        }
        Body::Enum { variants } => enum_inexact(krate, item, attrs, variants, deny_unknown),
    }
}

struct FieldsCx<'a> {
    krate: &'a Crate,
    item: &'a Item,
    container_default: bool,
    deny_unknown: bool,
    struct_tag: bool,
}

fn with_sides(field: &Field) -> (Option<&str>, Option<&str>) {
    let mut ser = None;
    let mut de = None;
    for attr in &field.attrs {
        let path = attr.str_value().map(|p| p.trim_start_matches("crate::"));
        match (attr.key, path) {
            ("with", Some(path)) => {
                ser = Some(path);
                de = Some(path);
            }
            ("serialize_with", Some(path)) => ser = path.strip_suffix("::serialize"),
            ("deserialize_with", Some(path)) => de = path.strip_suffix("::deserialize"),
            _ => {}
        }
    }
    (ser, de)
}

fn fields_inexact(cx: &FieldsCx, shape: Shape, fields: &[Field]) -> Option<String> {
    let positional = shape == Shape::Tuple;
    let newtype = positional && fields.len() == 1;
    let mut flatten_map_seen = false;
    let mut skip_de_only = false;
    // Flattened structs share the container's map: one flattened twice writes its keys twice.
    let mut flattened: Vec<usize> = Vec::new();
    for field in fields {
        if !names_agree(&field.attrs) {
            return Some("a field name differs between writing and reading".into());
        }
        let skip = has_attr(&field.attrs, "skip");
        let skip_ser = skip || has_attr(&field.attrs, "skip_serializing");
        let skip_de = skip || has_attr(&field.attrs, "skip_deserializing");
        let skip_if = has_attr(&field.attrs, "skip_serializing_if");
        let defaulted = cx.container_default || has_attr(&field.attrs, "default");
        // A missing `Option` reads as `None`, unless a function reads the field.
        let optional = matches!(field.ty, Ty::Option(..)) && with_sides(field).1.is_none();
        if newtype && (skip_ser || skip_de || skip_if) {
            return Some("a skipped newtype field changes the shape".into());
        }
        if positional && (skip_ser != skip_de || skip_if) {
            return Some("a one-sided skip shifts positional fields".into());
        }
        if !positional && (skip_ser && !skip_de || skip_if) && !defaulted && !optional {
            return Some("a field not written is missing when read".into());
        }
        if !positional && skip_de && !skip_ser {
            skip_de_only = true;
            if cx.deny_unknown {
                return Some("a field written but not read is unknown".into());
            }
        }
        if skip_ser && skip_de {
            continue;
        }
        let (ser, de) = with_sides(field);
        let sides_match = match (ser, de) {
            (None, None) => true,
            (Some(a), Some(b)) => a == b,
            (Some(one), None) | (None, Some(one)) => one == "via",
        };
        if !sides_match {
            return Some("with-functions differ between the two sides".into());
        }
        match (&field.ty, ser) {
            (Ty::Foreign(id, _), Some(_)) => {
                let mirror = cx.krate.item(*id)?;
                if let Some(reason) = body_inexact(cx.krate, mirror) {
                    return Some(format!("foreign type: {}", reason));
                }
            }
            _ => {
                if let Some(reason) = type_inexact(cx.krate, &field.ty, cx.item) {
                    return Some(reason);
                }
            }
        }
        if has_attr(&field.attrs, "flatten") {
            if skip_ser
                || skip_de
                || skip_if
                || ser.is_some()
                || !is_flattenable(&field.ty, &cx.krate.items)
            {
                return Some("flattened field that is no plain map, struct or enum".into());
            }
            if flatten_map_seen {
                return Some("a flattened map takes the keys of later flattened fields".into());
            }
            match &field.ty {
                Ty::Item(id, _) => {
                    let inner = cx.krate.item(*id)?;
                    if flattened.contains(id) {
                        return Some("the same struct flattened twice".into());
                    }
                    flattened.push(*id);
                    let own_rules = has_attr(&inner.attrs, "deny_unknown_fields")
                        || has_attr(&inner.attrs, "tag")
                        || inner.fields().iter().any(|f| has_attr(&f.attrs, "flatten"));
                    // An enum's variant is one entry, which untagged variants or `other` would
                    // take from the others.
                    // A tuple variant cannot be flattened at all, and the stand-in runtime
                    // flattens no struct variant either.
                    let loose_enum = inner.is_enum()
                        && matches!(&inner.body, Body::Enum { variants } if variants.iter().any(|v| {
                            has_attr(&v.attrs, "untagged")
                                || has_attr(&v.attrs, "other")
                                || v.shape == Shape::Named
                                || (v.shape == Shape::Tuple && v.fields.len() != 1)
                        }));
                    if own_rules || loose_enum {
                        return Some("flattened struct with its own key rules".into());
                    }
                    // What the flattened struct writes but does not read stays in the
                    // container's map, where `deny_unknown_fields` finds it.
                    let writes_unread = inner.fields().iter().any(|f| {
                        !has_attr(&f.attrs, "skip")
                            && has_attr(&f.attrs, "skip_deserializing")
                            && !has_attr(&f.attrs, "skip_serializing")
                    });
                    if cx.deny_unknown && writes_unread {
                        return Some("a field written but not read is unknown".into());
                    }
                }
                _ => flatten_map_seen = true,
            }
        }
    }
    if flatten_map_seen && (skip_de_only || cx.struct_tag) {
        return Some("a flattened map takes keys the struct writes but does not read".into());
    }
    None
}

fn type_inexact(krate: &Crate, ty: &Ty, item: &Item) -> Option<String> {
    let mut reason = None;
    ty.walk(&mut |t| {
        if reason.is_some() {
            return;
        }
        match t {
            Ty::Bytes(_) => reason = Some("&[u8] writes a sequence but reads bytes".to_string()),
            Ty::Item(id, _) if *id != item.id => {
                if let Some(inner) = inexact(krate, *id) {
                    reason = Some(format!("item {}: {}", id, inner));
                }
            }
            Ty::Foreign(..) => reason = Some("foreign type without its with-function".to_string()),
            _ => {}
        }
    });
    reason
}

/// What an untagged variant's serialized form looks like to the variants tried before it.
#[derive(Clone, Copy, Debug, PartialEq)]
enum Class {
    Unit,
    Bool,
    Number,
    Text,
    Compound,
    Ambiguous,
}

fn ty_class(krate: &Crate, ty: &Ty) -> Class {
    match ty {
        Ty::Prim(Prim::Unit) | Ty::Phantom(..) => Class::Unit,
        Ty::Prim(Prim::Bool) => Class::Bool,
        Ty::Prim(Prim::Char) | Ty::String(_) | Ty::Str(_) | Ty::Cow(..) => Class::Text,
        Ty::Prim(_) => Class::Number,
        Ty::Vec(_) | Ty::Tuple(_) | Ty::Array(..) | Ty::BTreeMap(..) | Ty::HashMap(..) => {
            Class::Compound
        }
        Ty::Boxed(inner) => ty_class(krate, inner),
        // The round trip instantiates parameters with `u8` and `String` in turn.
        Ty::Param(i) if i % 2 == 0 => Class::Number,
        Ty::Param(_) => Class::Text,
        Ty::Item(id, _) => match krate.item(*id) {
            Some(item) if item.conversion().is_none() && !has_attr(&item.attrs, "transparent") => {
                match &item.body {
                    Body::Struct {
                        shape: Shape::Unit, ..
                    } => Class::Unit,
                    Body::Struct { shape, fields }
                        if *shape == Shape::Tuple && fields.len() == 1 =>
                    {
                        Class::Ambiguous
                    }
                    Body::Struct { .. } => Class::Compound,
                    Body::Enum { .. } => Class::Ambiguous,
                }
            }
            _ => Class::Ambiguous,
        },
        _ => Class::Ambiguous,
    }
}

fn variant_class(krate: &Crate, variant: &Variant) -> Class {
    let variant_with = variant
        .attrs
        .iter()
        .any(|a| matches!(a.key, "with" | "serialize_with" | "deserialize_with"));
    match (variant.shape, variant.fields.len()) {
        (Shape::Unit, _) => Class::Unit,
        (_, 0) if variant_with => Class::Unit,
        // A variant's with-functions write its one field as the field itself.
        (_, 1) if variant_with => ty_class(krate, &variant.fields[0].ty),
        (Shape::Tuple, 1) => {
            let field = &variant.fields[0];
            match with_sides(field) {
                (Some("stringly"), _) => Class::Text,
                _ => ty_class(krate, &field.ty),
            }
        }
        _ => Class::Compound,
    }
}

fn enum_inexact(
    krate: &Crate,
    item: &Item,
    attrs: &[Attr],
    variants: &[Variant],
    deny_unknown: bool,
) -> Option<String> {
    let untagged_enum = has_attr(attrs, "untagged");
    let internal = has_attr(attrs, "tag") && !has_attr(attrs, "content");
    let generated: Vec<&Variant> = variants
        .iter()
        .filter(|v| variant_is_generated(v))
        .collect();
    if !generated.iter().any(|v| variant_ends_recursion(v)) {
        return Some("no variant to generate that ends the recursion".into());
    }
    // Untagged variants are tried in order when reading, every one that reads at all; their
    // forms must be told apart.
    let mut untagged_classes = Vec::new();
    for variant in variants {
        let read =
            !has_attr(&variant.attrs, "skip") && !has_attr(&variant.attrs, "skip_deserializing");
        if read && (untagged_enum || has_attr(&variant.attrs, "untagged")) {
            let class = variant_class(krate, variant);
            if class == Class::Ambiguous || untagged_classes.contains(&class) {
                return Some("untagged variants an earlier one also accepts".into());
            }
            untagged_classes.push(class);
        }
    }
    for variant in &generated {
        if !names_agree(&variant.attrs) {
            return Some("a variant name differs between writing and reading".into());
        }
        let variant_untagged = untagged_enum || has_attr(&variant.attrs, "untagged");
        let ser = variant
            .attrs
            .iter()
            .find(|a| matches!(a.key, "with" | "serialize_with"))
            .is_some();
        let de = variant
            .attrs
            .iter()
            .find(|a| matches!(a.key, "with" | "deserialize_with"))
            .is_some();
        if ser != de {
            return Some("variant with-functions on one side only".into());
        }
        if internal && !variant_untagged && variant.shape == Shape::Tuple && !ser {
            let map_like = variant.fields.len() == 1
                && is_map_like(&variant.fields[0].ty, &krate.items)
                && variant.fields[0].attrs.is_empty();
            if !map_like {
                return Some("internally tagged newtype of no map".into());
            }
        }
        let one_map = variant.fields.len() == 1 && is_map_like(&variant.fields[0].ty, &krate.items);
        if ser && internal && !variant_untagged && !variant.fields.is_empty() && !one_map {
            // The functions' value stands where a map must, beside the tag.
            return Some("internally tagged variant whose functions write no map".into());
        }
        if ser && internal && !variant_untagged && variant.fields.is_empty() {
            // What is left of the map after the tag is read back as the unit the function wrote;
            // the stand-in runtime's content deserializer reads no unit from an empty map.
            return Some("internally tagged unit through functions".into());
        }
        if ser {
            // The variant's functions write and read its fields as one value.
            if let Some(reason) = variant
                .fields
                .iter()
                .find_map(|f| type_inexact(krate, &f.ty, item))
            {
                return Some(reason);
            }
            continue;
        }
        let cx = FieldsCx {
            krate,
            item,
            container_default: false,
            deny_unknown,
            struct_tag: false,
        };
        if let Some(reason) = fields_inexact(&cx, variant.shape, &variant.fields) {
            return Some(format!("variant {}: {}", variant.name, reason));
        }
    }
    let has_other = variants.iter().any(|v| has_attr(&v.attrs, "other"));
    if has_other && !untagged_enum && !untagged_classes.is_empty() {
        return Some("`other` takes what untagged variants wrote".into());
    }
    None
}
