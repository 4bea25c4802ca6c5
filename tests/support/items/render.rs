//! Items to Rust source: the crate the oracle compiles, with the helper code the attributes name,
//! an `Arbitrary` implementation per item for random values, and, when asked, the round-trip
//! driver.

use super::generate::{is_standard, variant_with_module};
use super::model::*;
use std::fmt::Write as _;

/// The source of a crate and where each item landed in it.
pub struct Rendered {
    pub source: String,
    pub places: Vec<Place>,
}

/// The lines (from 1) of one item with its helper code, and of the item's own definition (or its
/// line in the round-trip driver), where every error of the derive's code is reported.
pub struct Place {
    pub id: usize,
    pub lines: (u64, u64),
    pub definition: (u64, u64),
}

impl Rendered {
    /// The item whose lines hold `line`, and whether the line is in its definition rather than
    /// in the helper code written for it.
    pub fn item_at(&self, line: u64) -> Option<(usize, bool)> {
        let within = |(first, last): (u64, u64)| (first..=last).contains(&line);
        self.places
            .iter()
            .find(|place| within(place.lines))
            .map(|place| (place.id, within(place.definition)))
    }
}

/// What to render besides the items.
pub struct RenderOptions<'a> {
    /// The derives of ours each item carries in this crate.
    pub derives: &'a dyn Fn(&Item) -> Vec<DeriveKind>,
    /// Items to round-trip (with values per item and a seed), or none.
    pub round_trip: Option<RoundTrip<'a>>,
    /// A constant `ITEM_MARK_{id}` before each item, to find the items in an expansion.
    pub marks: bool,
}

pub struct RoundTrip<'a> {
    pub items: &'a [usize],
    pub values: usize,
    pub seed: u64,
}

pub fn render_crate(krate: &Crate, options: &RenderOptions) -> Rendered {
    let mut out = String::from(PRELUDE);
    let mut places = Vec::new();
    for item in &krate.items {
        if options.marks {
            let _ = write!(out, "\npub const ITEM_MARK_{}: () = ();", item.id);
        }
        let first = line_count(&out) + 1;
        let definition = render_item(&mut out, krate, item, &(options.derives)(item));
        places.push(Place {
            id: item.id,
            lines: (first, line_count(&out)),
            definition,
        });
    }
    if let Some(round_trip) = &options.round_trip {
        out.push_str("\n#[allow(deprecated)]\npub fn round_trips() -> Vec<String> {\n");
        out.push_str("    let mut failures = Vec::new();\n");
        for &id in round_trip.items {
            let Some(item) = krate.item(id) else { continue };
            let line = line_count(&out) + 1;
            let _ = writeln!(
                out,
                "    round_trip::<{}>({}, {}, {}, &mut failures);",
                instance_type(item),
                id,
                round_trip.seed.wrapping_add(id as u64),
                round_trip.values
            );
            places.push(Place {
                id,
                lines: (line, line),
                definition: (line, line),
            });
        }
        out.push_str("    failures\n}\n");
        out.push_str(ROUND_TRIP);
    }
    Rendered {
        source: out,
        places,
    }
}

fn line_count(text: &str) -> u64 {
    text.bytes().filter(|&b| b == b'\n').count() as u64
}

/// The item's type with every parameter given a value the round trip can use.
pub fn instance_type(item: &Item) -> String {
    let args: Vec<String> = item
        .generics
        .params
        .iter()
        .enumerate()
        .map(|(i, p)| match &p.kind {
            ParamKind::Lifetime { .. } => "'static".to_string(),
            ParamKind::Type { .. } if i % 2 == 0 => "u8".to_string(),
            ParamKind::Type { .. } => "String".to_string(),
            ParamKind::Const { ty, .. } => ty.sample().to_string(),
        })
        .collect();
    with_args(&item.name, &args)
}

fn with_args(name: &str, args: &[String]) -> String {
    if args.is_empty() {
        name.to_string()
    } else {
        format!("{}<{}>", name, args.join(", "))
    }
}

/// How types are written: at the crate root, or inside a module, where other items need
/// `crate::`.
#[derive(Clone, Copy)]
struct TyCx<'a> {
    krate: &'a Crate,
    generics: &'a Generics,
    in_module: bool,
}

impl TyCx<'_> {
    fn lifetime(&self, lt: &Lt) -> String {
        match lt {
            Lt::Param(i) => self.generics.params[*i].name.clone(),
            Lt::Static => "'static".to_string(),
        }
    }

    fn ty(&self, ty: &Ty) -> String {
        let spelled = |s: &Spelling, short: &str, core: &str, rooted: &str| match s {
            Spelling::Short => short.to_string(),
            Spelling::Core => core.to_string(),
            Spelling::Rooted => rooted.to_string(),
        };
        match ty {
            Ty::Prim(p) => p.text().to_string(),
            Ty::String(s) => spelled(s, "String", "std::string::String", "::std::string::String"),
            Ty::Str(lt) => format!("&{} str", self.lifetime(lt)),
            Ty::Bytes(lt) => format!("&{} [u8]", self.lifetime(lt)),
            Ty::Cow(lt, s) => format!(
                "{}<{}, str>",
                spelled(
                    s,
                    "std::borrow::Cow",
                    "std::borrow::Cow",
                    "::std::borrow::Cow"
                ),
                self.lifetime(lt)
            ),
            Ty::Option(inner, s) => format!(
                "{}<{}>",
                spelled(
                    s,
                    "Option",
                    "core::option::Option",
                    "::core::option::Option"
                ),
                self.ty(inner)
            ),
            Ty::Vec(inner) => format!("Vec<{}>", self.ty(inner)),
            Ty::BTreeMap(k, v) => {
                format!("std::collections::BTreeMap<{}, {}>", self.ty(k), self.ty(v))
            }
            Ty::HashMap(k, v) => {
                format!("std::collections::HashMap<{}, {}>", self.ty(k), self.ty(v))
            }
            Ty::Tuple(parts) => {
                let parts: Vec<String> = parts.iter().map(|t| self.ty(t)).collect();
                if parts.len() == 1 {
                    format!("({},)", parts[0])
                } else {
                    format!("({})", parts.join(", "))
                }
            }
            Ty::Array(inner, len) => {
                let len = match len {
                    ArrayLen::Literal(n) => n.to_string(),
                    ArrayLen::Param(i) => self.generics.params[*i].name.clone(),
                };
                format!("[{}; {}]", self.ty(inner), len)
            }
            Ty::Boxed(inner) => format!("Box<{}>", self.ty(inner)),
            Ty::Phantom(inner, s) => format!(
                "{}<{}>",
                spelled(
                    s,
                    "std::marker::PhantomData",
                    "core::marker::PhantomData",
                    "::core::marker::PhantomData"
                ),
                self.ty(inner)
            ),
            Ty::Param(i) => self.generics.params[*i].name.clone(),
            Ty::Item(id, args) => {
                let name = self.krate.item(*id).map_or("Missing", |i| &i.name);
                let prefix = if self.in_module { "crate::" } else { "" };
                with_args(&format!("{}{}", prefix, name), &self.args(args))
            }
            Ty::Foreign(id, args) => {
                let name = self
                    .krate
                    .item(*id)
                    .map_or("Missing".to_string(), |i| i.foreign_name());
                let prefix = if self.in_module { "crate::" } else { "" };
                with_args(&format!("{}f{}::{}", prefix, id, name), &self.args(args))
            }
            Ty::SelfTy => "Self".to_string(),
        }
    }

    fn args(&self, args: &[Arg]) -> Vec<String> {
        args.iter()
            .map(|a| match a {
                Arg::Lifetime(lt) => self.lifetime(lt),
                Arg::Type(t) => self.ty(t),
                Arg::Const(ConstValue::Literal(text)) => text.clone(),
                Arg::Const(ConstValue::Param(i)) => self.generics.params[*i].name.clone(),
            })
            .collect()
    }

    fn bounds(&self, bounds: &[TraitBound], outlives: &[usize]) -> String {
        let mut parts: Vec<String> = bounds.iter().map(|b| b.text().to_string()).collect();
        parts.extend(
            outlives
                .iter()
                .map(|&l| self.generics.params[l].name.clone()),
        );
        parts.join(" + ")
    }

    /// `<...>` as declared on the item (`with_defaults`) or as an impl's parameter list, with
    /// `extra` bounds on every type parameter.
    fn params(&self, with_defaults: bool, extra: &str) -> String {
        if self.generics.params.is_empty() {
            return String::new();
        }
        let parts: Vec<String> = self
            .generics
            .params
            .iter()
            .map(|p| match &p.kind {
                ParamKind::Lifetime { outlives } => {
                    let bounds = self.bounds(&[], outlives);
                    if bounds.is_empty() {
                        p.name.clone()
                    } else {
                        format!("{}: {}", p.name, bounds)
                    }
                }
                ParamKind::Type {
                    bounds,
                    outlives,
                    default,
                } => {
                    let mut bounds = self.bounds(bounds, outlives);
                    if !extra.is_empty() {
                        if !bounds.is_empty() {
                            bounds.push_str(" + ");
                        }
                        bounds.push_str(extra);
                    }
                    let mut text = p.name.clone();
                    if !bounds.is_empty() {
                        text = format!("{}: {}", text, bounds);
                    }
                    if let (true, Some(default)) = (with_defaults, default) {
                        text = format!("{} = {}", text, self.ty(default));
                    }
                    text
                }
                ParamKind::Const { ty, default } => {
                    let mut text = format!("const {}: {}", p.name, ty.text());
                    if let (true, Some(default)) = (with_defaults, default) {
                        text = format!("{} = {}", text, default);
                    }
                    text
                }
            })
            .collect();
        format!("<{}>", parts.join(", "))
    }

    fn type_args(&self) -> String {
        if self.generics.params.is_empty() {
            return String::new();
        }
        let names: Vec<&str> = self
            .generics
            .params
            .iter()
            .map(|p| p.name.as_str())
            .collect();
        format!("<{}>", names.join(", "))
    }

    fn where_clause(&self) -> String {
        if self.generics.where_preds.is_empty() {
            return String::new();
        }
        let preds: Vec<String> = self
            .generics
            .where_preds
            .iter()
            .map(|pred| match pred {
                WherePred::Type(ty, bounds) => {
                    format!("{}: {}", self.ty(ty), self.bounds(bounds, &[]))
                }
                WherePred::Lifetime(a, b) => format!(
                    "{}: {}",
                    self.generics.params[*a].name, self.generics.params[*b].name
                ),
                WherePred::HigherRanked(t, bound) => format!(
                    "for<'x> &'x {}: {}",
                    self.generics.params[*t].name,
                    bound.text()
                ),
            })
            .collect();
        format!(" where {}", preds.join(", "))
    }
}

fn string_literal(text: &str) -> String {
    format!("{:?}", text)
}

fn render_attr_item(attr: &Attr) -> String {
    match &attr.value {
        AttrValue::Flag => attr.key.to_string(),
        AttrValue::Str(value) => format!("{} = {}", attr.key, string_literal(value)),
        AttrValue::Pair(ser, de) => {
            let mut sides = Vec::new();
            if let Some(ser) = ser {
                sides.push(format!("serialize = {}", string_literal(ser)));
            }
            if let Some(de) = de {
                sides.push(format!("deserialize = {}", string_literal(de)));
            }
            format!("{}({})", attr.key, sides.join(", "))
        }
    }
}

/// `#[tamro(...)]` lists, one per run of attributes with the same group.
fn tamro_attrs(attrs: &[Attr], indent: &str) -> String {
    let mut out = String::new();
    let mut i = 0;
    while i < attrs.len() {
        let group = attrs[i].group;
        let mut items = Vec::new();
        while i < attrs.len() && attrs[i].group == group {
            items.push(render_attr_item(&attrs[i]));
            i += 1;
        }
        let _ = writeln!(out, "{}#[tamro({})]", indent, items.join(", "));
    }
    out
}

/// The field types, with those that reach the derive through a macro replaced by `$tN`.
struct Fields<'a> {
    cx: TyCx<'a>,
    macro_args: Vec<String>,
    /// Whether field attributes are written (proxies and foreign types keep only those their
    /// own derives need).
    attrs: AttrFilter,
}

#[derive(Clone, Copy, PartialEq)]
enum AttrFilter {
    All,
    /// No helper attributes, but the item's own (`deprecated`, discriminants, macro types).
    Plain,
    /// The helper attributes of fields and variants but `getter`: a proxy copies them, so that
    /// its derives ask of the parameters what the item's do.
    ForCopies,
    None,
}

impl Fields<'_> {
    fn ty(&mut self, field: &Field) -> String {
        let text = self.cx.ty(&field.ty);
        if field.through_macro && matches!(self.attrs, AttrFilter::All | AttrFilter::Plain) {
            self.macro_args.push(text);
            format!("$t{}", self.macro_args.len() - 1)
        } else {
            text
        }
    }

    fn attrs_of(&self, field: &Field, indent: &str) -> String {
        let mut out = match self.attrs {
            AttrFilter::All => tamro_attrs(&field.attrs, indent),
            AttrFilter::ForCopies => {
                let kept: Vec<Attr> = field
                    .attrs
                    .iter()
                    .filter(|a| a.key != "getter")
                    .cloned()
                    .collect();
                tamro_attrs(&kept, indent)
            }
            AttrFilter::None | AttrFilter::Plain => String::new(),
        };
        if field.deprecated && matches!(self.attrs, AttrFilter::All | AttrFilter::Plain) {
            let _ = writeln!(out, "{}#[deprecated]", indent);
        }
        out
    }

    /// `{ ... }`, `( ... )` or nothing, for a struct (`public`) or a variant.
    fn list(
        &mut self,
        shape: Shape,
        fields: &[Field],
        indent: &str,
        public: bool,
        private: &dyn Fn(&Field) -> bool,
    ) -> String {
        let vis = |field: &Field| {
            if public && !private(field) {
                "pub "
            } else {
                ""
            }
        };
        match shape {
            Shape::Unit => String::new(),
            Shape::Named => {
                let mut out = String::from(" {\n");
                for (index, field) in fields.iter().enumerate() {
                    let inner = format!("{}    ", indent);
                    if index % 4 == 1 {
                        let _ = writeln!(out, "{}/// Field {}.", inner, index);
                    }
                    out.push_str(&self.attrs_of(field, &inner));
                    let vis = vis(field);
                    let ty = self.ty(field);
                    let _ = writeln!(
                        out,
                        "{}{}{}: {},",
                        inner,
                        vis,
                        field.name.as_deref().unwrap_or("missing"),
                        ty
                    );
                }
                out.push_str(indent);
                out.push('}');
                out
            }
            Shape::Tuple => {
                let mut parts = Vec::new();
                for field in fields {
                    let attrs = self.attrs_of(field, "").replace('\n', " ");
                    let vis = vis(field);
                    let ty = self.ty(field);
                    parts.push(format!("{}{}{}", attrs, vis, ty));
                }
                format!("({})", parts.join(", "))
            }
        }
    }
}

fn derive_line(derives: &[DeriveKind], id: usize, extra: &str) -> String {
    let mut names: Vec<String> = derives
        .iter()
        .map(|d| format!("tamro_derive::{}", d.name()))
        .collect();
    // Both orders of the two derives occur.
    if id % 3 == 0 {
        names.reverse();
    }
    names.push(extra.to_string());
    format!("#[derive({})]\n", names.join(", "))
}

/// The definition of an item's body under `name`: the item itself, or a copy for a proxy or a
/// foreign type.
fn definition(
    item: &Item,
    name: &str,
    fields: &mut Fields,
    private: &dyn Fn(&Field) -> bool,
) -> String {
    let cx = fields.cx;
    let params = cx.params(true, "");
    let where_clause = cx.where_clause();
    match &item.body {
        Body::Struct {
            shape,
            fields: list,
        } => {
            let body = fields.list(*shape, list, "", true, private);
            match shape {
                Shape::Named => format!("pub struct {}{}{}{}\n", name, params, where_clause, body),
                _ => format!("pub struct {}{}{}{};\n", name, params, body, where_clause),
            }
        }
        Body::Enum { variants } => {
            let mut out = format!("pub enum {}{}{} {{\n", name, params, where_clause);
            for variant in variants {
                if fields.attrs == AttrFilter::All {
                    out.push_str(&tamro_attrs(&variant.attrs, "    "));
                }
                if matches!(fields.attrs, AttrFilter::All | AttrFilter::Plain) {
                    if variant.deprecated {
                        out.push_str("    #[deprecated]\n");
                    }
                } else if fields.attrs == AttrFilter::ForCopies {
                    out.push_str(&tamro_attrs(&variant.attrs, "    "));
                }
                let body = fields.list(variant.shape, &variant.fields, "    ", false, private);
                let discriminant = match variant.discriminant {
                    Some(d) if matches!(fields.attrs, AttrFilter::All | AttrFilter::Plain) => {
                        format!(" = {}", d)
                    }
                    _ => String::new(),
                };
                let _ = writeln!(out, "    {}{}{},", variant.name, body, discriminant);
            }
            out.push_str("}\n");
            out
        }
    }
}

/// Writes the item with its helper code; returns the lines of its definition.
fn render_item(out: &mut String, krate: &Crate, item: &Item, derives: &[DeriveKind]) -> (u64, u64) {
    let cx = TyCx {
        krate,
        generics: &item.generics,
        in_module: false,
    };
    let _ = writeln!(out, "\n// item {}", item.id);
    render_variant_with_modules(out, cx, item);
    match item.conversion() {
        Some(Conversion::Proxy) => render_proxy(out, cx, item, derives),
        Some(Conversion::Remote) => render_foreign(out, krate, item),
        None => {}
    }
    // Without a derive of ours the helper attribute is unknown; the item stays as plain Rust.
    let mut fields = Fields {
        cx,
        macro_args: Vec::new(),
        attrs: if derives.is_empty() {
            AttrFilter::Plain
        } else {
            AttrFilter::All
        },
    };
    let definition = definition(item, &item.name, &mut fields, &|_| false);
    let mut text = String::new();
    let mut helpers = String::from("Debug, Clone, PartialEq");
    if item.derive_default {
        helpers.push_str(", Default");
    }
    if item.packed {
        helpers.push_str(", Copy");
    }
    // Doc comments reach the derive as `doc` attributes, and an empty list reads as nothing.
    if item.id % 5 == 0 {
        let _ = writeln!(text, "/// Item {} of the property test.", item.id);
    }
    text.push_str(&derive_line(derives, item.id, &helpers));
    if !derives.is_empty() {
        if item.id % 7 == 3 {
            text.push_str("#[tamro()]\n");
        }
        text.push_str(&tamro_attrs(&item.attrs, ""));
    }
    if item.packed {
        text.push_str(if item.id % 2 == 0 {
            "#[repr(packed)]\n"
        } else {
            "#[repr(C, packed(2))]\n"
        });
    }
    if item.non_exhaustive {
        text.push_str("#[non_exhaustive]\n");
    }
    if item.deprecated {
        text.push_str("#[deprecated]\n");
    }
    if refers_to_deprecated(krate, item) {
        // The item's own use of a deprecated type is not what is tested; the derive's code is
        // a separate item and gets no allowance from this.
        text.push_str("#[allow(deprecated)]\n");
    }
    text.push_str(&definition);
    let first = line_count(out) + 1;
    if fields.macro_args.is_empty() {
        out.push_str(&text);
    } else {
        let params: Vec<String> = (0..fields.macro_args.len())
            .map(|i| format!("$t{}:ty", i))
            .collect();
        let _ = write!(
            out,
            "macro_rules! item_{} {{\n    ({}) => {{\n{}    }};\n}}\nitem_{}!({});\n",
            item.id,
            params.join(", "),
            text,
            item.id,
            fields.macro_args.join(", ")
        );
    }
    let last = line_count(out);
    render_arbitrary(out, cx, item, &item.name);
    (first, last)
}

fn refers_to_deprecated(krate: &Crate, item: &Item) -> bool {
    item.referenced_items()
        .iter()
        .any(|id| krate.item(*id).is_some_and(|i| i.deprecated))
}

/// The functions a variant's `with`, `serialize_with` or `deserialize_with` names: they write
/// the variant's fields as one tuple (or the one field, or a unit) and read them back.
fn render_variant_with_modules(out: &mut String, cx: TyCx, item: &Item) {
    let cx = TyCx {
        in_module: true,
        ..cx
    };
    let Body::Enum { variants } = &item.body else {
        return;
    };
    for variant in variants {
        let uses = variant.attrs.iter().any(|a| {
            a.str_value()
                .is_some_and(|v| v.starts_with(&variant_with_module(&variant.name)))
        });
        if !uses || !variant.fields.iter().all(|f| is_standard(&f.ty)) {
            continue;
        }
        let types: Vec<String> = variant.fields.iter().map(|f| cx.ty(&f.ty)).collect();
        let params: Vec<String> = types
            .iter()
            .enumerate()
            .map(|(i, t)| format!("v{}: &{}, ", i, t))
            .collect();
        let (write, value_type) = match types.len() {
            0 => ("serializer.serialize_unit()".to_string(), "()".to_string()),
            1 => (
                "tamro::Serialize::serialize(v0, serializer)".to_string(),
                types[0].clone(),
            ),
            n => {
                let refs: Vec<String> = (0..n).map(|i| format!("v{}", i)).collect();
                (
                    format!(
                        "tamro::Serialize::serialize(&({},), serializer)",
                        refs.join(", ")
                    ),
                    format!("({},)", types.join(", ")),
                )
            }
        };
        let _ = write!(
            out,
            "#[allow(deprecated)]\npub mod {module} {{\n    pub fn serialize<S: tamro::Serializer>({params}serializer: S) -> Result<S::Ok, S::Error> {{\n        {write}\n    }}\n    pub fn deserialize<'de, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<{value}, D::Error> {{\n        <{value} as tamro::Deserialize>::deserialize(deserializer)\n    }}\n}}\n",
            module = variant_with_module(&variant.name),
            params = params.concat(),
            write = write,
            value = value_type,
        );
    }
}

fn ty_in_module(krate: &Crate, item: &Item, ty: &Ty) -> String {
    TyCx {
        krate,
        generics: &item.generics,
        in_module: true,
    }
    .ty(ty)
}

fn member_name(field: &Field, index: usize) -> String {
    field.name.clone().unwrap_or_else(|| index.to_string())
}

fn binding(field: &Field, index: usize) -> String {
    field.name.clone().unwrap_or_else(|| format!("x{}", index))
}

/// `Name { a, b }`, `Name(x0, x1)` or `Name`: a pattern and an expression alike.
fn construct(path: &str, shape: Shape, fields: &[Field]) -> String {
    let names: Vec<String> = fields
        .iter()
        .enumerate()
        .map(|(i, f)| binding(f, i))
        .collect();
    match shape {
        Shape::Unit => path.to_string(),
        Shape::Named => format!("{} {{ {} }}", path, names.join(", ")),
        Shape::Tuple => format!("{}({})", path, names.join(", ")),
    }
}

/// A conversion between two types with the same body: a destructuring match.
fn conversion_body(item: &Item, from: &str, to: &str) -> String {
    match &item.body {
        Body::Struct { shape, fields } => format!(
            "let {} = value;\n        {}",
            construct(from, *shape, fields),
            construct(to, *shape, fields)
        ),
        Body::Enum { variants } => {
            let arms: Vec<String> = variants
                .iter()
                .map(|v| {
                    format!(
                        "            {} => {},\n",
                        construct(&format!("{}::{}", from, v.name), v.shape, &v.fields),
                        construct(&format!("{}::{}", to, v.name), v.shape, &v.fields)
                    )
                })
                .collect();
            format!("match value {{\n{}        }}", arms.concat())
        }
    }
}

fn render_proxy(out: &mut String, cx: TyCx, item: &Item, derives: &[DeriveKind]) {
    let proxy = item.proxy_name();
    let mut fields = Fields {
        cx,
        macro_args: Vec::new(),
        attrs: if derives.is_empty() {
            AttrFilter::None
        } else {
            AttrFilter::ForCopies
        },
    };
    out.push_str(&derive_line(derives, item.id, "Debug, Clone, PartialEq"));
    out.push_str("#[allow(deprecated)]\n");
    out.push_str(&definition(item, &proxy, &mut fields, &|_| false));
    let params = cx.params(false, "");
    let args = cx.type_args();
    let where_clause = cx.where_clause();
    let own = format!("{}{}", item.name, args);
    let other = format!("{}{}", proxy, args);
    let impls = [
        (
            ["from", "try_from"]
                .iter()
                .any(|k| has_attr(&item.attrs, k)),
            &other,
            &own,
            &proxy,
            &item.name,
        ),
        (
            has_attr(&item.attrs, "into"),
            &own,
            &other,
            &item.name,
            &proxy,
        ),
    ];
    for (wanted, source, target, from_path, to_path) in impls {
        if !wanted {
            continue;
        }
        let _ = write!(
            out,
            "#[allow(deprecated, unreachable_code)]\nimpl{params} From<{source}> for {target}{where_clause} {{\n    fn from(value: {source}) -> Self {{\n        {body}\n    }}\n}}\n",
            body = conversion_body(item, from_path, to_path),
        );
    }
}

/// The foreign type a `remote` item stands in for, in a module of its own so that the fields a
/// getter reads can be private, with the getters and, when there are any, a conversion from
/// the item (deserializing builds the item and converts it).
fn render_foreign(out: &mut String, krate: &Crate, item: &Item) {
    let foreign = item.foreign_name();
    let cx = TyCx {
        krate,
        generics: &item.generics,
        in_module: true,
    };
    let mut fields = Fields {
        cx,
        macro_args: Vec::new(),
        attrs: AttrFilter::None,
    };
    let private = |f: &Field| has_attr(&f.attrs, "getter");
    let default = if item.derive_default { ", Default" } else { "" };
    let _ = write!(
        out,
        "pub mod f{} {{\n#[derive(Debug, Clone, PartialEq{})]\n#[allow(deprecated)]\n",
        item.id, default
    );
    out.push_str(&definition(item, &foreign, &mut fields, &private));
    let params = cx.params(false, "");
    let args = cx.type_args();
    let where_clause = cx.where_clause();
    let getters: Vec<(usize, &Field)> = item
        .fields()
        .into_iter()
        .enumerate()
        .filter(|(_, f)| private(f))
        .collect();
    if let (
        false,
        Body::Struct {
            shape,
            fields: list,
        },
    ) = (getters.is_empty(), &item.body)
    {
        let _ = writeln!(
            out,
            "#[allow(deprecated)]\nimpl{} {}{}{} {{",
            params, foreign, args, where_clause
        );
        for (index, field) in &getters {
            let _ = writeln!(
                out,
                "    pub fn get_{}(&self) -> {} {{ Clone::clone(&self.{}) }}",
                plain(&member_name(field, *index)),
                ty_in_module(krate, item, &field.ty),
                member_name(field, *index)
            );
        }
        let parameters: Vec<String> = list
            .iter()
            .enumerate()
            .map(|(i, f)| format!("{}: {}", binding(f, i), ty_in_module(krate, item, &f.ty)))
            .collect();
        let _ = writeln!(
            out,
            "    pub fn new({}) -> Self {{ {} }}\n}}",
            parameters.join(", "),
            construct(&foreign, *shape, list)
        );
    }
    render_arbitrary(out, cx, item, &foreign);
    out.push_str("}\n");
    if let (
        false,
        Body::Struct {
            shape,
            fields: list,
        },
    ) = (getters.is_empty(), &item.body)
    {
        let names: Vec<String> = list
            .iter()
            .enumerate()
            .map(|(i, f)| binding(f, i))
            .collect();
        let _ = write!(
            out,
            "#[allow(deprecated, unreachable_code)]\nimpl{params} From<{own}{args}> for f{id}::{foreign}{args}{where_clause} {{\n    fn from(value: {own}{args}) -> Self {{\n        let {pattern} = value;\n        f{id}::{foreign}::new({names})\n    }}\n}}\n",
            own = item.name,
            id = item.id,
            pattern = construct(&item.name, *shape, list),
            names = names.join(", "),
        );
    }
}

fn plain(name: &str) -> &str {
    name.strip_prefix("r#").unwrap_or(name)
}

/// Whether the round trip may give a field a random value: a field that is not serialized or
/// not deserialized must hold its default to come back equal.
fn keeps_default(field: &Field) -> bool {
    ["skip", "skip_serializing", "skip_deserializing"]
        .iter()
        .any(|k| has_attr(&field.attrs, k))
}

pub fn variant_is_generated(variant: &Variant) -> bool {
    !["skip", "skip_serializing", "skip_deserializing"]
        .iter()
        .any(|k| has_attr(&variant.attrs, k))
}

pub fn variant_ends_recursion(variant: &Variant) -> bool {
    !variant.fields.iter().any(|f| f.ty.needs_self())
}

fn value_list(
    path: &str,
    shape: Shape,
    fields: &[Field],
    prefix: &str,
    default_ok: &dyn Fn(&Field) -> bool,
) -> String {
    let value = |f: &Field| {
        if keeps_default(f) && default_ok(f) {
            "::core::default::Default::default()".to_string()
        } else {
            format!("{}Arbitrary::arbitrary(rng, depth + 1)", prefix)
        }
    };
    match shape {
        Shape::Unit => path.to_string(),
        Shape::Named => {
            let parts: Vec<String> = fields
                .iter()
                .map(|f| format!("{}: {}", f.name.as_deref().unwrap_or("missing"), value(f)))
                .collect();
            format!("{} {{ {} }}", path, parts.join(", "))
        }
        Shape::Tuple => {
            let parts: Vec<String> = fields.iter().map(value).collect();
            format!("{}({})", path, parts.join(", "))
        }
    }
}

fn render_arbitrary(out: &mut String, cx: TyCx, item: &Item, name: &str) {
    let prefix = if cx.in_module { "crate::" } else { "" };
    let params = cx.params(
        false,
        &format!("{}Arbitrary + ::core::default::Default", prefix),
    );
    let args = cx.type_args();
    let where_clause = cx.where_clause();
    let default_ok = |f: &Field| super::generate::default_able(&f.ty, &cx.krate.items);
    let body = match &item.body {
        Body::Struct { shape, fields } => value_list(name, *shape, fields, prefix, &default_ok),
        Body::Enum { variants } if variants.is_empty() => {
            "panic!(\"an enum without variants has no values\")".to_string()
        }
        Body::Enum { variants } => {
            let mut choices: Vec<usize> = (0..variants.len())
                .filter(|&i| variant_is_generated(&variants[i]))
                .collect();
            if choices.is_empty() {
                choices = (0..variants.len()).collect();
            }
            let mut ends: Vec<usize> = choices
                .iter()
                .copied()
                .filter(|&i| variant_ends_recursion(&variants[i]))
                .collect();
            if ends.is_empty() {
                ends = choices.clone();
            }
            let list = |v: &[usize]| {
                v.iter()
                    .map(|i| format!("{}usize", i))
                    .collect::<Vec<_>>()
                    .join(", ")
            };
            let mut arms = String::new();
            for (i, variant) in variants.iter().enumerate() {
                let path = format!("{}::{}", name, variant.name);
                let value = value_list(&path, variant.shape, &variant.fields, prefix, &default_ok);
                if i + 1 == variants.len() {
                    let _ = write!(arms, "            _ => {},\n", value);
                } else {
                    let _ = write!(arms, "            {} => {},\n", i, value);
                }
            }
            format!(
                "let choices: &[usize] = if depth >= {prefix}DEPTH {{ &[{ends}] }} else {{ &[{choices}] }};\n        match choices[rng.below(choices.len() as u64) as usize] {{\n{arms}        }}",
                ends = list(&ends),
                choices = list(&choices),
            )
        }
    };
    let _ = write!(
        out,
        "#[allow(deprecated, unreachable_code)]\nimpl{params} {prefix}Arbitrary for {name}{args}{where_clause} {{\n    fn arbitrary(rng: &mut {prefix}Rng, depth: u32) -> Self {{\n        let _ = (&rng, depth);\n        {body}\n    }}\n}}\n",
    );
}

/// What every generated crate starts with: the random values and the functions that the
/// generated attributes name.
pub const PRELUDE: &str = r#"// Generated by the property test of tamro_derive.
pub const DEPTH: u32 = 3;

pub struct Rng(u64);

impl Rng {
    pub fn new(seed: u64) -> Rng {
        Rng(seed)
    }
    pub fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }
    pub fn below(&mut self, n: u64) -> u64 {
        if n == 0 { 0 } else { self.next() % n }
    }
    fn length(&mut self, depth: u32) -> usize {
        if depth >= DEPTH { 0 } else { self.below(4) as usize }
    }
}

pub trait Arbitrary: Sized {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self;
}

macro_rules! arbitrary_integers {
    ($($t:ty),*) => {$(
        impl Arbitrary for $t {
            fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
                match rng.below(5) {
                    0 => <$t>::MIN,
                    1 => <$t>::MAX,
                    2 => 0,
                    _ => rng.next() as $t,
                }
            }
        }
    )*};
}
arbitrary_integers!(u8, u16, u32, u64, usize, i8, i16, i32, i64);

const TEXTS: &[&str] = &["", "plain text", "Ünïcödé ✓", "line\nbreak", "\"quoted\" \\"];
const BYTES: &[&[u8]] = &[b"", b"\x00\xff", b"bytes"];

impl Arbitrary for bool {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        rng.below(2) == 1
    }
}
impl Arbitrary for char {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        ['a', 'Z', '0', ' ', 'é', '\u{1F600}'][rng.below(6) as usize]
    }
}
impl Arbitrary for f32 {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        [0.0, -1.5, 0.25, 1.0e10][rng.below(4) as usize]
    }
}
impl Arbitrary for f64 {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        [0.0, -2.5, 0.125, -1.0e100][rng.below(4) as usize]
    }
}
impl Arbitrary for () {
    fn arbitrary(_rng: &mut Rng, _depth: u32) -> Self {}
}
impl Arbitrary for String {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        TEXTS[rng.below(TEXTS.len() as u64) as usize].to_string()
    }
}
impl<'a> Arbitrary for &'a str {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        TEXTS[rng.below(TEXTS.len() as u64) as usize]
    }
}
impl<'a> Arbitrary for &'a [u8] {
    fn arbitrary(rng: &mut Rng, _depth: u32) -> Self {
        BYTES[rng.below(BYTES.len() as u64) as usize]
    }
}
impl<'a> Arbitrary for std::borrow::Cow<'a, str> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        let text: &'a str = Arbitrary::arbitrary(rng, depth);
        if rng.below(2) == 0 { std::borrow::Cow::Borrowed(text) } else { std::borrow::Cow::Owned(text.to_string()) }
    }
}
impl<T: Arbitrary> Arbitrary for Option<T> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        if depth >= DEPTH || rng.below(3) == 0 { None } else { Some(T::arbitrary(rng, depth + 1)) }
    }
}
impl<T: Arbitrary> Arbitrary for Vec<T> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        (0..rng.length(depth)).map(|_| T::arbitrary(rng, depth + 1)).collect()
    }
}
impl<T: Arbitrary> Arbitrary for Box<T> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        Box::new(T::arbitrary(rng, depth))
    }
}
impl<T: ?Sized> Arbitrary for core::marker::PhantomData<T> {
    fn arbitrary(_rng: &mut Rng, _depth: u32) -> Self {
        core::marker::PhantomData
    }
}
impl<K: Arbitrary + Ord, V: Arbitrary> Arbitrary for std::collections::BTreeMap<K, V> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        (0..rng.length(depth)).map(|_| (K::arbitrary(rng, depth + 1), V::arbitrary(rng, depth + 1))).collect()
    }
}
impl<K: Arbitrary + Eq + std::hash::Hash, V: Arbitrary> Arbitrary for std::collections::HashMap<K, V> {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        (0..rng.length(depth)).map(|_| (K::arbitrary(rng, depth + 1), V::arbitrary(rng, depth + 1))).collect()
    }
}
impl<T: Arbitrary, const N: usize> Arbitrary for [T; N] {
    fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
        core::array::from_fn(|_| T::arbitrary(rng, depth + 1))
    }
}
macro_rules! arbitrary_tuples {
    ($(($($t:ident),+))*) => {$(
        impl<$($t: Arbitrary),+> Arbitrary for ($($t,)+) {
            fn arbitrary(rng: &mut Rng, depth: u32) -> Self {
                ($($t::arbitrary(rng, depth + 1),)+)
            }
        }
    )*};
}
arbitrary_tuples!((A) (A, B) (A, B, C) (A, B, C, D));

/// Writes and reads a value as is: a with-function that changes nothing but the road.
pub mod via {
    pub fn serialize<T: ?Sized + tamro::Serialize, S: tamro::Serializer>(value: &T, serializer: S) -> Result<S::Ok, S::Error> {
        value.serialize(serializer)
    }
    pub fn deserialize<'de, T: tamro::Deserialize<'de>, D: tamro::Deserializer<'de>>(deserializer: D) -> Result<T, D::Error> {
        T::deserialize(deserializer)
    }
}

/// Writes a value as its text and parses it back.
pub mod stringly {
    pub fn serialize<T: core::fmt::Display, S: tamro::Serializer>(value: &T, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(&value.to_string())
    }
    pub fn deserialize<'de, T, D>(deserializer: D) -> Result<T, D::Error>
    where
        T: core::str::FromStr,
        T::Err: core::fmt::Display,
        D: tamro::Deserializer<'de>,
    {
        let text = <String as tamro::Deserialize>::deserialize(deserializer)?;
        text.parse().map_err(<D::Error as tamro::de::Error>::custom)
    }
}

pub fn default_value<T: Default>() -> T {
    T::default()
}

pub fn is_default<T: Default + PartialEq>(value: &T) -> bool {
    *value == T::default()
}

pub mod reexport {
    pub use tamro as tamro_again;
}
"#;

const ROUND_TRIP: &str = r#"
fn round_trip<T>(item: usize, seed: u64, count: usize, failures: &mut Vec<String>)
where
    T: Arbitrary + tamro::Serialize + tamro::Deserialize<'static> + PartialEq + core::fmt::Debug,
{
    let mut rng = Rng::new(seed);
    for _ in 0..count {
        let value = T::arbitrary(&mut rng, 0);
        let tokens = match tamro_test::to_tokens(&value) {
            Ok(tokens) => tokens,
            Err(error) => {
                failures.push(format!("item {}: serializing {:?} failed: {:?}", item, value, error));
                return;
            }
        };
        // The token list lives as long as the test, so that borrowed fields can point into it.
        let tokens: &'static [tamro_test::Token] = Box::leak(tokens.into_boxed_slice());
        match tamro_test::from_tokens::<T>(tokens) {
            Ok(back) if back == value => {}
            Ok(back) => {
                failures.push(format!("item {}: {:?} came back as {:?} from {:?}", item, value, back, tokens));
                return;
            }
            Err(error) => {
                failures.push(format!("item {}: {:?} serialized as {:?} does not deserialize: {:?}", item, value, tokens, error));
                return;
            }
        }
    }
}
"#;
