//! The generated items as data: small enough to shrink by dropping parts, and rendered to Rust by
//! `render`.

/// A lifetime a type names: one of the item's lifetime parameters, or `'static`.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Lt {
    Param(usize),
    Static,
}

#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Prim {
    U8,
    U16,
    U32,
    U64,
    I8,
    I16,
    I32,
    I64,
    Usize,
    Bool,
    Char,
    F32,
    F64,
    Unit,
}

pub const PRIMS: &[Prim] = &[
    Prim::U8,
    Prim::U16,
    Prim::U32,
    Prim::U64,
    Prim::I8,
    Prim::I16,
    Prim::I32,
    Prim::I64,
    Prim::Usize,
    Prim::Bool,
    Prim::Char,
    Prim::F32,
    Prim::F64,
    Prim::Unit,
];

impl Prim {
    pub fn text(self) -> &'static str {
        match self {
            Prim::U8 => "u8",
            Prim::U16 => "u16",
            Prim::U32 => "u32",
            Prim::U64 => "u64",
            Prim::I8 => "i8",
            Prim::I16 => "i16",
            Prim::I32 => "i32",
            Prim::I64 => "i64",
            Prim::Usize => "usize",
            Prim::Bool => "bool",
            Prim::Char => "char",
            Prim::F32 => "f32",
            Prim::F64 => "f64",
            Prim::Unit => "()",
        }
    }

    /// Displays and parses back to the same value, so a field of it may go through text.
    pub fn has_text_form(self) -> bool {
        !matches!(self, Prim::F32 | Prim::F64 | Prim::Unit)
    }
}

/// How a standard path is spelled: the derive must recognise `Option`, `Cow` and `PhantomData`
/// whatever path leads to them.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Spelling {
    Short,
    Core,
    Rooted,
}

#[derive(Clone, Debug, PartialEq)]
pub enum ArrayLen {
    Literal(usize),
    /// A const parameter of the item, by parameter index.
    Param(usize),
}

#[derive(Clone, Debug, PartialEq)]
pub enum Ty {
    Prim(Prim),
    String(Spelling),
    Str(Lt),
    Bytes(Lt),
    Cow(Lt, Spelling),
    Option(Box<Ty>, Spelling),
    Vec(Box<Ty>),
    BTreeMap(Box<Ty>, Box<Ty>),
    HashMap(Box<Ty>, Box<Ty>),
    Tuple(Vec<Ty>),
    Array(Box<Ty>, ArrayLen),
    Boxed(Box<Ty>),
    Phantom(Box<Ty>, Spelling),
    /// A type parameter of the item, by parameter index.
    Param(usize),
    /// Another generated item of the crate, by item id, with its generic arguments.
    Item(usize, Vec<Arg>),
    /// The foreign type that a `remote` item of the crate stands in for, with its arguments.
    Foreign(usize, Vec<Arg>),
    SelfTy,
}

#[derive(Clone, Debug, PartialEq)]
pub enum Arg {
    Lifetime(Lt),
    Type(Ty),
    Const(ConstValue),
}

#[derive(Clone, Debug, PartialEq)]
pub enum ConstValue {
    Literal(String),
    /// A const parameter of the referring item.
    Param(usize),
}

impl Ty {
    /// Calls `f` on this type and every type inside it, outer first.
    pub fn walk(&self, f: &mut dyn FnMut(&Ty)) {
        f(self);
        match self {
            Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Boxed(inner) | Ty::Phantom(inner, _) => {
                inner.walk(f)
            }
            Ty::Array(inner, _) => inner.walk(f),
            Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => {
                k.walk(f);
                v.walk(f);
            }
            Ty::Tuple(items) => items.iter().for_each(|t| t.walk(f)),
            Ty::Item(_, args) | Ty::Foreign(_, args) => {
                for arg in args {
                    if let Arg::Type(t) = arg {
                        t.walk(f);
                    }
                }
            }
            _ => {}
        }
    }

    pub fn walk_mut(&mut self, f: &mut dyn FnMut(&mut Ty)) {
        f(self);
        match self {
            Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Boxed(inner) | Ty::Phantom(inner, _) => {
                inner.walk_mut(f)
            }
            Ty::Array(inner, _) => inner.walk_mut(f),
            Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => {
                k.walk_mut(f);
                v.walk_mut(f);
            }
            Ty::Tuple(items) => items.iter_mut().for_each(|t| t.walk_mut(f)),
            Ty::Item(_, args) | Ty::Foreign(_, args) => {
                for arg in args {
                    if let Arg::Type(t) = arg {
                        t.walk_mut(f);
                    }
                }
            }
            _ => {}
        }
    }

    pub fn any(&self, pred: &dyn Fn(&Ty) -> bool) -> bool {
        let mut found = false;
        self.walk(&mut |t| found |= pred(t));
        found
    }

    /// Items and foreign types this type names, by item id.
    pub fn referenced_items(&self, out: &mut Vec<usize>) {
        self.walk(&mut |t| {
            if let Ty::Item(id, _) | Ty::Foreign(id, _) = t {
                out.push(*id);
            }
        });
    }

    pub fn names_param(&self, index: usize) -> bool {
        let mut found = false;
        self.walk(&mut |t| match t {
            Ty::Param(i) if *i == index => found = true,
            Ty::Str(Lt::Param(i)) | Ty::Bytes(Lt::Param(i)) | Ty::Cow(Lt::Param(i), _)
                if *i == index =>
            {
                found = true
            }
            Ty::Array(_, ArrayLen::Param(i)) if *i == index => found = true,
            Ty::Item(_, args) | Ty::Foreign(_, args) => {
                for arg in args {
                    match arg {
                        Arg::Lifetime(Lt::Param(i)) | Arg::Const(ConstValue::Param(i))
                            if *i == index =>
                        {
                            found = true
                        }
                        _ => {}
                    }
                }
            }
            _ => {}
        });
        found
    }

    pub fn names_type_param(&self) -> bool {
        self.any(&|t| matches!(t, Ty::Param(_)))
    }

    pub fn names_lifetime(&self) -> bool {
        let mut found = false;
        self.walk(&mut |t| match t {
            Ty::Str(_) | Ty::Bytes(_) | Ty::Cow(..) => found = true,
            Ty::Item(_, args) | Ty::Foreign(_, args) => {
                found |= args.iter().any(|a| matches!(a, Arg::Lifetime(_)))
            }
            _ => {}
        });
        found
    }

    pub fn names_self(&self) -> bool {
        self.any(&|t| matches!(t, Ty::SelfTy))
    }

    /// `Self` outside an `Option`, `Vec` or map: a value of this type needs a value of the
    /// item itself, so it cannot end a recursion.
    pub fn needs_self(&self) -> bool {
        match self {
            Ty::SelfTy => true,
            Ty::Option(..) | Ty::Vec(_) | Ty::BTreeMap(..) | Ty::HashMap(..) | Ty::Phantom(..) => {
                false
            }
            Ty::Boxed(inner) | Ty::Array(inner, _) => inner.needs_self(),
            Ty::Tuple(items) => items.iter().any(Ty::needs_self),
            _ => false,
        }
    }
}

#[derive(Clone, Copy, Debug, PartialEq)]
pub enum ConstTy {
    Usize,
    U8,
    Bool,
}

impl ConstTy {
    pub fn text(&self) -> &'static str {
        match self {
            ConstTy::Usize => "usize",
            ConstTy::U8 => "u8",
            ConstTy::Bool => "bool",
        }
    }
    /// A value of the type, for instantiating the item.
    pub fn sample(&self) -> &'static str {
        match self {
            ConstTy::Usize => "2",
            ConstTy::U8 => "1",
            ConstTy::Bool => "true",
        }
    }
}

/// A trait bound that every type the round trip instantiates parameters with satisfies.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum TraitBound {
    Clone,
    Debug,
    PartialEq,
    Default,
    Sized,
}

impl TraitBound {
    pub fn text(self) -> &'static str {
        match self {
            TraitBound::Clone => "Clone",
            TraitBound::Debug => "core::fmt::Debug",
            TraitBound::PartialEq => "PartialEq",
            TraitBound::Default => "::core::default::Default",
            TraitBound::Sized => "Sized",
        }
    }
}

#[derive(Clone, Debug, PartialEq)]
pub enum ParamKind {
    /// Lifetimes this one outlives, by parameter index.
    Lifetime { outlives: Vec<usize> },
    Type {
        bounds: Vec<TraitBound>,
        /// Lifetimes the type outlives (`T: 'a`), by parameter index.
        outlives: Vec<usize>,
        default: Option<Ty>,
    },
    Const {
        ty: ConstTy,
        default: Option<String>,
    },
}

#[derive(Clone, Debug, PartialEq)]
pub struct Param {
    pub name: String,
    pub kind: ParamKind,
}

#[derive(Clone, Debug, PartialEq)]
pub enum WherePred {
    /// `T: bounds`, or a type built from parameters (`Vec<T>: Clone`).
    Type(Ty, Vec<TraitBound>),
    /// `'a: 'b`.
    Lifetime(usize, usize),
    /// `for<'x> &'x T: Debug`.
    HigherRanked(usize, TraitBound),
}

#[derive(Clone, Debug, Default, PartialEq)]
pub struct Generics {
    pub params: Vec<Param>,
    pub where_preds: Vec<WherePred>,
}

impl Generics {
    pub fn is_empty(&self) -> bool {
        self.params.is_empty()
    }

    pub fn has_bounds(&self) -> bool {
        !self.where_preds.is_empty()
            || self.params.iter().any(|p| match &p.kind {
                ParamKind::Lifetime { outlives } => !outlives.is_empty(),
                ParamKind::Type {
                    bounds, outlives, ..
                } => !bounds.is_empty() || !outlives.is_empty(),
                ParamKind::Const { .. } => false,
            })
    }

    pub fn type_params(&self) -> impl Iterator<Item = usize> + '_ {
        self.params
            .iter()
            .enumerate()
            .filter(|(_, p)| matches!(p.kind, ParamKind::Type { .. }))
            .map(|(i, _)| i)
    }
}

/// The value of one helper-attribute item: `key`, `key = "..."` or
/// `key(serialize = "...", deserialize = "...")`.
#[derive(Clone, Debug, PartialEq)]
pub enum AttrValue {
    Flag,
    Str(String),
    Pair(Option<String>, Option<String>),
}

#[derive(Clone, Debug, PartialEq)]
pub struct Attr {
    pub key: &'static str,
    pub value: AttrValue,
    /// Items with the same group number next to each other share one `#[tamro(...)]` list.
    pub group: u8,
}

impl Attr {
    pub fn flag(key: &'static str) -> Attr {
        Attr {
            key,
            value: AttrValue::Flag,
            group: 0,
        }
    }
    pub fn str(key: &'static str, value: impl Into<String>) -> Attr {
        Attr {
            key,
            value: AttrValue::Str(value.into()),
            group: 0,
        }
    }
    pub fn pair(key: &'static str, ser: Option<String>, de: Option<String>) -> Attr {
        Attr {
            key,
            value: AttrValue::Pair(ser, de),
            group: 0,
        }
    }

    pub fn str_value(&self) -> Option<&str> {
        match &self.value {
            AttrValue::Str(s) => Some(s),
            _ => None,
        }
    }
}

pub fn has_attr(attrs: &[Attr], key: &str) -> bool {
    attrs.iter().any(|a| a.key == key)
}

#[derive(Clone, Debug, PartialEq)]
pub struct Field {
    /// None for a positional field.
    pub name: Option<String>,
    pub ty: Ty,
    pub attrs: Vec<Attr>,
    pub deprecated: bool,
    /// The type reaches the derive through a declarative macro's `$t:ty`, inside an invisible
    /// group.
    pub through_macro: bool,
}

#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Shape {
    Named,
    Tuple,
    Unit,
}

#[derive(Clone, Debug, PartialEq)]
pub struct Variant {
    pub name: String,
    pub shape: Shape,
    pub fields: Vec<Field>,
    pub attrs: Vec<Attr>,
    pub discriminant: Option<i64>,
    pub deprecated: bool,
}

#[derive(Clone, Debug, PartialEq)]
pub enum Body {
    Struct { shape: Shape, fields: Vec<Field> },
    Enum { variants: Vec<Variant> },
}

/// Which derive of the two an item asks for.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum DeriveKind {
    Serialize,
    Deserialize,
}

pub const DERIVES: [DeriveKind; 2] = [DeriveKind::Serialize, DeriveKind::Deserialize];

impl DeriveKind {
    pub fn name(self) -> &'static str {
        match self {
            DeriveKind::Serialize => "Serialize",
            DeriveKind::Deserialize => "Deserialize",
        }
    }
}

/// A container attribute whose helper code the renderer writes beside the item.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Conversion {
    /// `from`, `try_from` or `into` a proxy type with the same body.
    Proxy,
    /// `remote`: the item stands in for a foreign type with the same body, written beside it.
    Remote,
}

#[derive(Clone, Debug, PartialEq)]
pub struct Item {
    pub id: usize,
    pub name: String,
    pub generics: Generics,
    pub body: Body,
    pub attrs: Vec<Attr>,
    /// Which of the two derives the item carries.
    pub derives: Vec<DeriveKind>,
    pub derive_default: bool,
    /// `#[repr(packed)]`; such items are `Copy` and hold only `Copy` fields.
    pub packed: bool,
    pub non_exhaustive: bool,
    pub deprecated: bool,
}

impl Item {
    pub fn is_enum(&self) -> bool {
        matches!(self.body, Body::Enum { .. })
    }

    pub fn fields(&self) -> Vec<&Field> {
        match &self.body {
            Body::Struct { fields, .. } => fields.iter().collect(),
            Body::Enum { variants } => variants.iter().flat_map(|v| &v.fields).collect(),
        }
    }

    pub fn fields_mut(&mut self) -> Vec<&mut Field> {
        match &mut self.body {
            Body::Struct { fields, .. } => fields.iter_mut().collect(),
            Body::Enum { variants } => variants.iter_mut().flat_map(|v| &mut v.fields).collect(),
        }
    }

    pub fn referenced_items(&self) -> Vec<usize> {
        let mut out = Vec::new();
        for field in self.fields() {
            field.ty.referenced_items(&mut out);
        }
        for param in &self.generics.params {
            if let ParamKind::Type {
                default: Some(ty), ..
            } = &param.kind
            {
                ty.referenced_items(&mut out);
            }
        }
        out.sort();
        out.dedup();
        out
    }

    pub fn conversion(&self) -> Option<Conversion> {
        if has_attr(&self.attrs, "remote") {
            Some(Conversion::Remote)
        } else if ["from", "try_from", "into"]
            .iter()
            .any(|k| has_attr(&self.attrs, k))
        {
            Some(Conversion::Proxy)
        } else {
            None
        }
    }

    pub fn is_remote(&self) -> bool {
        has_attr(&self.attrs, "remote")
    }

    pub fn proxy_name(&self) -> String {
        format!("{}Proxy", self.name)
    }

    pub fn foreign_name(&self) -> String {
        format!("{}Foreign", self.name)
    }
}

/// One crate's worth of items, each referring only to items before it.
#[derive(Clone, Debug, PartialEq)]
pub struct Crate {
    pub items: Vec<Item>,
}

impl Crate {
    pub fn item(&self, id: usize) -> Option<&Item> {
        self.items.iter().find(|item| item.id == id)
    }

    /// The items `id` refers to, directly or through others, and `id` itself, in crate order.
    pub fn closure(&self, id: usize) -> Vec<usize> {
        let mut wanted = vec![id];
        let mut i = 0;
        while i < wanted.len() {
            if let Some(item) = self.item(wanted[i]) {
                for dep in item.referenced_items() {
                    if !wanted.contains(&dep) {
                        wanted.push(dep);
                    }
                }
            }
            i += 1;
        }
        self.items
            .iter()
            .map(|item| item.id)
            .filter(|id| wanted.contains(id))
            .collect()
    }

    pub fn subset(&self, ids: &[usize]) -> Crate {
        Crate {
            items: self
                .items
                .iter()
                .filter(|item| ids.contains(&item.id))
                .cloned()
                .collect(),
        }
    }
}
