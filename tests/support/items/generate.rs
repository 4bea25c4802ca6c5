//! Random items. Most are valid Rust that the derive should accept; a few carry attribute
//! combinations the front end rejects, which the oracle takes as long as the derive reports them.
//! Everything the derive cannot know about (trait bounds the user must write, borrowing that needs
//! `borrow`, helper functions) is written so that the item is correct Rust whatever the derive
//! emits, so that an error in the output is the derive's.

use super::model::*;
use super::Rng;
use std::collections::HashSet;

/// Which derives emit code for which kind of item. An item only names another item whose impls
/// exist wherever its own do, so that a generator that covers structs but not enums yet does not
/// fail on a struct holding an enum.
#[derive(Clone, Copy, Debug, Default, PartialEq)]
pub struct Caps {
    pub ser_struct: bool,
    pub ser_enum: bool,
    pub de_struct: bool,
    pub de_enum: bool,
}

impl Caps {
    pub fn all() -> Caps {
        Caps {
            ser_struct: true,
            ser_enum: true,
            de_struct: true,
            de_enum: true,
        }
    }

    pub fn implemented(&self, derive: DeriveKind, is_enum: bool) -> bool {
        match (derive, is_enum) {
            (DeriveKind::Serialize, false) => self.ser_struct,
            (DeriveKind::Serialize, true) => self.ser_enum,
            (DeriveKind::Deserialize, false) => self.de_struct,
            (DeriveKind::Deserialize, true) => self.de_enum,
        }
    }

    /// Whether `derive` on an item of this kind either has impls or emits nothing at all, so
    /// that code it emits for a conversion never needs an impl that is missing.
    pub fn consistent(&self, derive: DeriveKind, is_enum: bool) -> bool {
        self.implemented(derive, is_enum)
            || !(self.implemented(derive, false) || self.implemented(derive, true))
    }

    pub fn may_name(&self, from_enum: bool, to_enum: bool) -> bool {
        DERIVES
            .iter()
            .all(|&d| !self.implemented(d, from_enum) || self.implemented(d, to_enum))
    }
}

// No word is a prefix of another, so names made of words stay apart under every rename rule,
// even those that join the words without a separator.
pub const WORDS: &[&str] = &[
    "alpha", "bravo", "cobalt", "delta", "ember", "fjord", "garnet", "harbor", "indigo", "jasper",
    "kelp", "lumen", "maple", "nickel", "onyx", "pepper", "quartz", "raven", "sable", "tundra",
    "umber", "velvet", "willow", "xenon", "yarrow", "zephyr",
];

const KEYWORDS: &[&str] = &["type", "match", "loop", "move", "ref"];

/// Names unique within one crate: fields, variants and items never share a word sequence, and
/// the names that attributes give are counted (`n1`, `a2`, ...), so no two serialized names
/// collide whatever rename rules apply.
pub struct Names {
    used: HashSet<Vec<usize>>,
    keywords: Vec<&'static str>,
    counter: usize,
}

impl Default for Names {
    fn default() -> Self {
        Names {
            used: HashSet::new(),
            keywords: KEYWORDS.iter().rev().copied().collect(),
            counter: 0,
        }
    }
}

impl Names {
    fn sequence(&mut self, rng: &mut Rng) -> Vec<usize> {
        loop {
            let len = 1 + rng.weighted(&[5, 4, 1]);
            let seq: Vec<usize> = (0..len).map(|_| rng.below(WORDS.len())).collect();
            if self.used.insert(seq.clone()) {
                return seq;
            }
        }
    }

    pub fn field(&mut self, rng: &mut Rng) -> String {
        if rng.chance(3) {
            if let Some(keyword) = self.keywords.pop() {
                return format!("r#{}", keyword);
            }
        }
        let seq = self.sequence(rng);
        seq.iter().map(|&w| WORDS[w]).collect::<Vec<_>>().join("_")
    }

    /// A variant name; now and then written as a raw identifier, which names drop.
    pub fn variant(&mut self, rng: &mut Rng) -> String {
        let seq = self.sequence(rng);
        let name: String = seq.iter().map(|&w| capitalize(WORDS[w])).collect();
        if rng.chance(4) {
            format!("r#{}", name)
        } else {
            name
        }
    }

    pub fn item(&mut self, rng: &mut Rng, id: usize) -> String {
        format!("{}{}", self.variant(rng), id)
    }

    pub fn fresh(&mut self, prefix: &str) -> String {
        self.counter += 1;
        format!("{}{}", prefix, self.counter)
    }
}

pub fn capitalize(word: &str) -> String {
    let mut chars = word.chars();
    match chars.next() {
        Some(first) => first.to_ascii_uppercase().to_string() + chars.as_str(),
        None => String::new(),
    }
}

pub const RULES: &[&str] = &[
    "lowercase",
    "UPPERCASE",
    "PascalCase",
    "camelCase",
    "snake_case",
    "SCREAMING_SNAKE_CASE",
    "kebab-case",
    "SCREAMING-KEBAB-CASE",
];

/// How an enum is represented, chosen before its variants so that they can suit it.
#[derive(Clone, Copy, Debug, PartialEq)]
enum Tagging {
    External,
    Internal,
    Adjacent,
    Untagged,
}

#[derive(Clone, Copy, Debug, PartialEq)]
enum Flavour {
    Plain,
    Identifier,
    Transparent,
    Proxy,
    Remote,
    Packed,
}

struct Plan {
    is_enum: bool,
    flavour: Flavour,
    tagging: Tagging,
    generics: Generics,
    lifetimes: Vec<usize>,
    types: Vec<usize>,
    usize_consts: Vec<usize>,
    consts: Vec<usize>,
}

impl Plan {
    fn self_allowed(&self) -> bool {
        matches!(self.flavour, Flavour::Plain | Flavour::Transparent)
    }
}

pub struct Generator {
    rng: Rng,
    names: Names,
    caps: Caps,
    items: Vec<Item>,
}

/// `count` items, ids `0..count`, from `seed`.
pub fn generate_crate(seed: u64, count: usize, caps: Caps) -> Crate {
    let mut generator = Generator {
        rng: Rng::new(seed),
        names: Names::default(),
        caps,
        items: Vec::new(),
    };
    for id in 0..count {
        let mut item = generator.item(id);
        normalize(&mut item, &generator.items);
        generator.items.push(item);
    }
    Crate {
        items: generator.items,
    }
}

impl Generator {
    fn item(&mut self, id: usize) -> Item {
        let is_enum = self.rng.chance(45);
        let name = self.names.item(&mut self.rng, id);
        let flavour = if is_enum {
            [
                Flavour::Plain,
                Flavour::Identifier,
                Flavour::Proxy,
                Flavour::Remote,
            ][self.rng.weighted(&[84, 6, 5, 5])]
        } else {
            [
                Flavour::Plain,
                Flavour::Transparent,
                Flavour::Proxy,
                Flavour::Remote,
                Flavour::Packed,
            ][self.rng.weighted(&[76, 8, 5, 6, 5])]
        };
        let flavour = match flavour {
            Flavour::Proxy if !DERIVES.iter().all(|&d| self.caps.consistent(d, is_enum)) => {
                Flavour::Plain
            }
            other => other,
        };
        let tagging = [
            Tagging::External,
            Tagging::Internal,
            Tagging::Adjacent,
            Tagging::Untagged,
        ][self.rng.weighted(&[45, 20, 20, 15])];
        let generics = match flavour {
            Flavour::Identifier | Flavour::Packed => Generics::default(),
            _ => self.generics(),
        };
        let index_of = |pred: &dyn Fn(&ParamKind) -> bool| -> Vec<usize> {
            generics
                .params
                .iter()
                .enumerate()
                .filter(|(_, p)| pred(&p.kind))
                .map(|(i, _)| i)
                .collect()
        };
        let plan = Plan {
            is_enum,
            flavour,
            tagging,
            lifetimes: index_of(&|k| matches!(k, ParamKind::Lifetime { .. })),
            types: index_of(&|k| matches!(k, ParamKind::Type { .. })),
            usize_consts: index_of(&|k| {
                matches!(
                    k,
                    ParamKind::Const {
                        ty: ConstTy::Usize,
                        ..
                    }
                )
            }),
            consts: index_of(&|k| matches!(k, ParamKind::Const { .. })),
            generics,
        };
        let body = if is_enum {
            Body::Enum {
                variants: self.variants(&plan),
            }
        } else {
            self.struct_body(&plan)
        };
        let mut item = Item {
            id,
            name,
            generics: plan.generics.clone(),
            body,
            attrs: Vec::new(),
            derives: vec![DeriveKind::Serialize, DeriveKind::Deserialize],
            derive_default: false,
            packed: flavour == Flavour::Packed,
            non_exhaustive: flavour != Flavour::Remote && self.rng.chance(5),
            deprecated: self.rng.chance(3),
        };
        if !is_enum
            && item
                .fields()
                .iter()
                .all(|f| default_able(&f.ty, &self.items))
        {
            item.derive_default = self.rng.chance(45);
        }
        if flavour == Flavour::Identifier && self.rng.chance(70) {
            item.derives = vec![DeriveKind::Deserialize];
        }
        self.field_and_variant_attrs(&plan, &mut item);
        self.container_attrs(&plan, &mut item);
        self.group_attrs(&mut item);
        item
    }

    fn generics(&mut self) -> Generics {
        let mut params = Vec::new();
        let lifetimes = self.rng.weighted(&[55, 30, 15]);
        for i in 0..lifetimes {
            // Now and then `'de`, which Deserialize rejects; at most once.
            let name = if i == 0 && self.rng.chance(2) {
                "'de".to_string()
            } else {
                ["'a", "'b", "'c"][i].to_string()
            };
            let outlives = if i > 0 && self.rng.chance(25) {
                vec![self.rng.below(i)]
            } else {
                Vec::new()
            };
            params.push(Param {
                name,
                kind: ParamKind::Lifetime { outlives },
            });
        }
        let types = self.rng.weighted(&[45, 30, 17, 8]);
        let consts = self.rng.weighted(&[75, 20, 5]);
        let mut others = Vec::new();
        for i in 0..types {
            let bounds = self.trait_bounds(30);
            let outlives = if lifetimes > 0 && self.rng.chance(15) {
                vec![self.rng.below(lifetimes)]
            } else {
                Vec::new()
            };
            let default = self.rng.chance(15).then(|| self.concrete_ty());
            others.push(Param {
                name: ["T", "U", "V", "W"][i].to_string(),
                kind: ParamKind::Type {
                    bounds,
                    outlives,
                    default,
                },
            });
        }
        for i in 0..consts {
            let ty = [ConstTy::Usize, ConstTy::U8, ConstTy::Bool][self.rng.weighted(&[75, 15, 10])];
            let default = self.rng.chance(15).then(|| ty.sample().to_string());
            others.push(Param {
                name: ["N", "M"][i].to_string(),
                kind: ParamKind::Const { ty, default },
            });
        }
        // Type and const parameters mix in any order, but those with defaults come last.
        for i in (1..others.len()).rev() {
            let j = self.rng.below(i + 1);
            others.swap(i, j);
        }
        others.sort_by_key(|p| param_default_is_set(p));
        params.extend(others);
        let mut generics = Generics {
            params,
            where_preds: Vec::new(),
        };
        let type_params: Vec<usize> = generics.type_params().collect();
        let lifetime_params = lifetimes;
        for _ in 0..self.rng.weighted(&[65, 25, 10]) {
            match self.rng.below(4) {
                0 if !type_params.is_empty() => {
                    let t = *self.rng.pick(&type_params);
                    let bounds = self.trait_bounds(100);
                    generics
                        .where_preds
                        .push(WherePred::Type(Ty::Param(t), bounds));
                }
                1 if lifetime_params >= 2 => {
                    generics.where_preds.push(WherePred::Lifetime(1, 0));
                }
                2 if !type_params.is_empty() => {
                    let t = *self.rng.pick(&type_params);
                    generics.where_preds.push(WherePred::Type(
                        Ty::Vec(Box::new(Ty::Param(t))),
                        vec![TraitBound::Clone],
                    ));
                }
                3 if !type_params.is_empty() => {
                    let t = *self.rng.pick(&type_params);
                    let bound = *self.rng.pick(&[TraitBound::Debug, TraitBound::PartialEq]);
                    generics.where_preds.push(WherePred::HigherRanked(t, bound));
                }
                _ => {}
            }
        }
        generics
    }

    fn trait_bounds(&mut self, percent: u32) -> Vec<TraitBound> {
        let mut bounds = Vec::new();
        if self.rng.chance(percent) {
            for _ in 0..1 + self.rng.below(2) {
                let bound = *self.rng.pick(&[
                    TraitBound::Clone,
                    TraitBound::Debug,
                    TraitBound::PartialEq,
                    TraitBound::Default,
                    TraitBound::Sized,
                ]);
                if !bounds.contains(&bound) {
                    bounds.push(bound);
                }
            }
        }
        bounds
    }

    fn concrete_ty(&mut self) -> Ty {
        match self.rng.below(3) {
            0 => Ty::Prim(Prim::U8),
            1 => Ty::String(Spelling::Short),
            _ => Ty::Prim(Prim::Bool),
        }
    }

    fn spelling(&mut self) -> Spelling {
        [Spelling::Short, Spelling::Core, Spelling::Rooted][self.rng.weighted(&[70, 20, 10])]
    }

    fn lifetime(&mut self, plan: &Plan) -> Lt {
        if !plan.lifetimes.is_empty() && self.rng.chance(85) {
            Lt::Param(*self.rng.pick(&plan.lifetimes))
        } else {
            Lt::Static
        }
    }

    /// Earlier items that a field of this item may name.
    fn nameable_items(&self, plan: &Plan) -> Vec<usize> {
        (0..self.items.len())
            .filter(|&i| {
                let item = &self.items[i];
                item.derives.len() == 2
                    && !item.is_remote()
                    && !is_identifier(item)
                    && !deserializes_only_from_static(item, &self.items)
                    && self.caps.may_name(plan.is_enum, item.is_enum())
            })
            .collect()
    }

    fn remote_items(&self, plan: &Plan) -> Vec<usize> {
        (0..self.items.len())
            .filter(|&i| {
                let item = &self.items[i];
                item.is_remote()
                    && item.derives.len() == 2
                    && !item_borrows(item, &self.items)
                    && self.caps.may_name(plan.is_enum, item.is_enum())
            })
            .collect()
    }

    /// A field type. `bare_self` allows `Box<Self>` (in enum variants after the first, which
    /// end the recursion).
    fn ty(&mut self, plan: &Plan, depth: u32, bare_self: bool) -> Ty {
        let nested = depth < 2;
        let top = depth == 0;
        let items = self.nameable_items(plan);
        let remotes = self.remote_items(plan);
        let self_ok = plan.self_allowed() && top;
        let weights = [
            30,                                             // primitive
            8,                                              // String
            if plan.lifetimes.is_empty() { 2 } else { 7 },  // &str
            1,                                              // &[u8]
            3,                                              // Cow
            if nested { 8 } else { 0 },                     // Option
            if nested { 6 } else { 0 },                     // Vec
            if nested { 3 } else { 0 },                     // BTreeMap
            if nested { 2 } else { 0 },                     // HashMap
            if nested { 4 } else { 0 },                     // tuple
            if nested { 4 } else { 0 },                     // array
            if nested { 3 } else { 0 },                     // Box
            3,                                              // PhantomData
            if plan.types.is_empty() { 0 } else { 14 },     // type parameter
            if items.is_empty() { 0 } else { 9 },           // another item
            if self_ok { 3 } else { 0 },                    // wrapped Self
            if self_ok && bare_self { 3 } else { 0 },       // Box<Self>
            if top && !remotes.is_empty() { 4 } else { 0 }, // foreign type
        ];
        match self.rng.weighted(&weights) {
            0 => Ty::Prim(*self.rng.pick(PRIMS)),
            1 => Ty::String(self.spelling()),
            2 => Ty::Str(self.lifetime(plan)),
            3 => Ty::Bytes(self.lifetime(plan)),
            4 => Ty::Cow(self.lifetime(plan), self.spelling()),
            5 => Ty::Option(Box::new(self.ty(plan, depth + 1, false)), self.spelling()),
            6 => Ty::Vec(Box::new(self.ty(plan, depth + 1, false))),
            7 => Ty::BTreeMap(
                Box::new(self.map_key()),
                Box::new(self.ty(plan, depth + 1, false)),
            ),
            8 => Ty::HashMap(
                Box::new(self.map_key()),
                Box::new(self.ty(plan, depth + 1, false)),
            ),
            9 => {
                let len = 1 + self.rng.below(3);
                Ty::Tuple((0..len).map(|_| self.ty(plan, depth + 1, false)).collect())
            }
            10 => {
                let len = if !plan.usize_consts.is_empty() && self.rng.chance(40) {
                    ArrayLen::Param(*self.rng.pick(&plan.usize_consts))
                } else {
                    ArrayLen::Literal(self.rng.below(4))
                };
                Ty::Array(Box::new(self.ty(plan, depth + 1, false)), len)
            }
            11 => Ty::Boxed(Box::new(self.ty(plan, depth + 1, false))),
            12 => {
                let inner = if !plan.types.is_empty() && self.rng.chance(60) {
                    Ty::Param(*self.rng.pick(&plan.types))
                } else {
                    self.ty(plan, depth + 1, false)
                };
                Ty::Phantom(Box::new(inner), self.spelling())
            }
            13 => Ty::Param(*self.rng.pick(&plan.types)),
            14 => {
                let id = *self.rng.pick(&items);
                let args = self.args_for(plan, id);
                Ty::Item(id, args)
            }
            15 => match self.rng.below(3) {
                0 => Ty::Option(Box::new(Ty::Boxed(Box::new(Ty::SelfTy))), self.spelling()),
                1 => Ty::Vec(Box::new(Ty::SelfTy)),
                _ => Ty::BTreeMap(Box::new(Ty::String(Spelling::Short)), Box::new(Ty::SelfTy)),
            },
            16 => Ty::Boxed(Box::new(Ty::SelfTy)),
            _ => {
                let id = *self.rng.pick(&remotes);
                let args = self.args_for(plan, id);
                // A foreign type is reached through `with`; its arguments are concrete so
                // that the field needs no bounds the derive cannot know.
                let params = &self.items[id].generics.params;
                let args = args
                    .into_iter()
                    .zip(params)
                    .map(|(a, param)| match (a, &param.kind) {
                        (Arg::Type(_), _) => Arg::Type(Ty::Prim(Prim::U8)),
                        (Arg::Lifetime(_), _) => Arg::Lifetime(Lt::Static),
                        (Arg::Const(ConstValue::Param(_)), ParamKind::Const { ty, .. }) => {
                            Arg::Const(ConstValue::Literal(ty.sample().to_string()))
                        }
                        (other, _) => other,
                    })
                    .collect();
                Ty::Foreign(id, args)
            }
        }
    }

    fn map_key(&mut self) -> Ty {
        match self.rng.below(4) {
            0 | 1 => Ty::String(Spelling::Short),
            2 => Ty::Prim(Prim::U8),
            _ => Ty::Prim(Prim::I32),
        }
    }

    /// Arguments for naming item `id` from this item: its own parameters where the other item
    /// has no bounds they might not meet, concrete values otherwise.
    fn args_for(&mut self, plan: &Plan, id: usize) -> Vec<Arg> {
        let target = self.items[id].clone();
        let bounded = constrains_params(&target);
        let mut args = Vec::new();
        for param in &target.generics.params {
            args.push(match &param.kind {
                ParamKind::Lifetime { .. } => {
                    if !bounded && !plan.lifetimes.is_empty() && self.rng.chance(70) {
                        Arg::Lifetime(Lt::Param(*self.rng.pick(&plan.lifetimes)))
                    } else {
                        Arg::Lifetime(Lt::Static)
                    }
                }
                ParamKind::Type { .. } => {
                    if !bounded && !plan.types.is_empty() && self.rng.chance(50) {
                        Arg::Type(Ty::Param(*self.rng.pick(&plan.types)))
                    } else {
                        Arg::Type(self.concrete_ty())
                    }
                }
                ParamKind::Const { ty, .. } => {
                    let same: Vec<usize> = plan
                        .consts
                        .iter()
                        .copied()
                        .filter(|&c| {
                            matches!(&plan.generics.params[c].kind,
                                ParamKind::Const { ty: own, .. } if own == ty)
                        })
                        .collect();
                    if !same.is_empty() && self.rng.chance(50) {
                        Arg::Const(ConstValue::Param(*self.rng.pick(&same)))
                    } else {
                        Arg::Const(ConstValue::Literal(ty.sample().to_string()))
                    }
                }
            });
        }
        args
    }

    fn field(&mut self, plan: &Plan, name: Option<String>, bare_self: bool) -> Field {
        let ty = if plan.flavour == Flavour::Packed {
            self.copy_ty()
        } else {
            self.ty(plan, 0, bare_self)
        };
        Field {
            name,
            ty,
            attrs: Vec::new(),
            deprecated: self.rng.chance(3),
            through_macro: self.rng.chance(6),
        }
    }

    fn copy_ty(&mut self) -> Ty {
        let prims = [
            Prim::U8,
            Prim::U16,
            Prim::U32,
            Prim::I64,
            Prim::Bool,
            Prim::Char,
        ];
        match self.rng.below(5) {
            0 => Ty::Array(
                Box::new(Ty::Prim(*self.rng.pick(&prims))),
                ArrayLen::Literal(self.rng.below(3)),
            ),
            _ => Ty::Prim(*self.rng.pick(&prims)),
        }
    }

    fn fields(&mut self, plan: &Plan, shape: Shape, count: usize, bare_self: bool) -> Vec<Field> {
        (0..count)
            .map(|_| {
                let name = (shape == Shape::Named).then(|| self.names.field(&mut self.rng));
                self.field(plan, name, bare_self)
            })
            .collect()
    }

    fn struct_body(&mut self, plan: &Plan) -> Body {
        if plan.flavour == Flavour::Transparent {
            let shape = if self.rng.chance(60) {
                Shape::Named
            } else {
                Shape::Tuple
            };
            let mut fields = self.fields(plan, shape, 1, false);
            if self.rng.chance(40) {
                let name = (shape == Shape::Named).then(|| self.names.field(&mut self.rng));
                let inner = match plan.types.first() {
                    Some(&t) => Ty::Param(t),
                    None => Ty::Prim(Prim::U8),
                };
                let marker = Field {
                    name,
                    ty: Ty::Phantom(Box::new(inner), self.spelling()),
                    attrs: Vec::new(),
                    deprecated: false,
                    through_macro: false,
                };
                let at = self.rng.below(2);
                fields.insert(at, marker);
            }
            return Body::Struct { shape, fields };
        }
        let (shape, count) = match self.rng.weighted(&[60, 17, 12, 11]) {
            0 => (Shape::Named, self.rng.weighted(&[4, 12, 14, 12, 8, 4, 3])),
            1 => (Shape::Tuple, [0, 2, 3, 4][self.rng.weighted(&[1, 6, 3, 2])]),
            2 => (Shape::Tuple, 1),
            _ => (Shape::Unit, 0),
        };
        let shape = if shape == Shape::Unit && !plan.generics.is_empty() {
            Shape::Tuple
        } else {
            shape
        };
        let fields = self.fields(plan, shape, count, false);
        Body::Struct { shape, fields }
    }

    fn variants(&mut self, plan: &Plan) -> Vec<Variant> {
        let count = self.rng.weighted(&[2, 10, 14, 14, 10, 6, 4]);
        let mut variants = Vec::new();
        for index in 0..count {
            let name = self.names.variant(&mut self.rng);
            let (shape, fields) = if plan.flavour == Flavour::Identifier {
                let last = index + 1 == count;
                if last && self.rng.chance(20) {
                    let field = Field {
                        name: None,
                        ty: Ty::String(Spelling::Short),
                        attrs: Vec::new(),
                        deprecated: false,
                        through_macro: false,
                    };
                    (Shape::Tuple, vec![field])
                } else {
                    (Shape::Unit, Vec::new())
                }
            } else {
                let tuple_weight = if plan.tagging == Tagging::Internal {
                    1
                } else {
                    15
                };
                let bare_self = index > 0;
                match self.rng.weighted(&[35, 25, tuple_weight, 25]) {
                    0 => (Shape::Unit, Vec::new()),
                    1 => {
                        let mut fields = self.fields(plan, Shape::Tuple, 1, bare_self);
                        if plan.tagging == Tagging::Internal && self.rng.chance(60) {
                            fields[0].ty = self.map_like(plan);
                        }
                        (Shape::Tuple, fields)
                    }
                    2 => {
                        let count = [0, 2, 3][self.rng.weighted(&[1, 6, 3])];
                        (
                            Shape::Tuple,
                            self.fields(plan, Shape::Tuple, count, bare_self),
                        )
                    }
                    _ => {
                        let count = self.rng.weighted(&[3, 10, 10, 6, 3]);
                        (
                            Shape::Named,
                            self.fields(plan, Shape::Named, count, bare_self),
                        )
                    }
                }
            };
            variants.push(Variant {
                name,
                shape,
                fields,
                attrs: Vec::new(),
                discriminant: None,
                deprecated: self.rng.chance(3),
            });
        }
        if variants.iter().all(|v| v.shape == Shape::Unit) && self.rng.chance(20) {
            let mut next = self.rng.below(5) as i64 - 2;
            for variant in &mut variants {
                variant.discriminant = Some(next);
                next += 1 + self.rng.below(3) as i64;
            }
        }
        variants
    }

    /// A type that serializes as a map: what an internally tagged newtype variant or a
    /// flattened field needs.
    fn map_like(&mut self, plan: &Plan) -> Ty {
        let structs: Vec<usize> = self
            .nameable_items(plan)
            .into_iter()
            .filter(|&i| is_named_struct(&self.items[i]))
            .collect();
        if !structs.is_empty() && self.rng.chance(70) {
            let id = *self.rng.pick(&structs);
            let args = self.args_for(plan, id);
            Ty::Item(id, args)
        } else {
            Ty::BTreeMap(
                Box::new(Ty::String(Spelling::Short)),
                Box::new(Ty::Prim(Prim::U32)),
            )
        }
    }

    fn field_and_variant_attrs(&mut self, plan: &Plan, item: &mut Item) {
        let items = self.items.clone();
        match &mut item.body {
            Body::Struct { shape, fields } => {
                let shape = *shape;
                for field in fields.iter_mut() {
                    self.field_attrs(plan, shape, field, &items);
                }
                // Once a positional field has a default, the later ones need one too; mostly
                // they get it.
                if shape == Shape::Tuple && self.rng.chance(85) {
                    let first = fields.iter().position(|f| has_attr(&f.attrs, "default"));
                    for field in fields.iter_mut().skip(first.map_or(usize::MAX, |p| p + 1)) {
                        let skipped = has_attr(&field.attrs, "skip")
                            || has_attr(&field.attrs, "skip_deserializing");
                        if !skipped && !has_attr(&field.attrs, "default") {
                            field.attrs.push(Attr::flag("default"));
                        }
                    }
                }
            }
            Body::Enum { variants } => {
                let count = variants.len();
                let untagged_from = if plan.tagging != Tagging::Untagged && self.rng.chance(10) {
                    count.saturating_sub(1 + self.rng.below(2))
                } else {
                    count
                };
                for (index, variant) in variants.iter_mut().enumerate() {
                    self.variant_attrs(plan, variant, index, count, index >= untagged_from);
                    let shape = variant.shape;
                    for field in variant.fields.iter_mut() {
                        self.field_attrs(plan, shape, field, &items);
                    }
                }
            }
        }
    }

    /// A path to a helper function of the crate root, written plain or from `crate::`.
    fn crate_path(&mut self, name: &str) -> String {
        if self.rng.chance(25) {
            format!("crate::{}", name)
        } else {
            name.to_string()
        }
    }

    fn rename(&mut self, key: &'static str) -> Attr {
        // Names that differ between the two sides make a round trip inexact; most renames
        // keep them equal.
        match self.rng.weighted(&[10, 10, 10, 15, 55]) {
            0 => Attr::pair(key, Some(self.names.fresh("n")), None),
            1 => Attr::pair(key, None, Some(self.names.fresh("n"))),
            2 => Attr::pair(
                key,
                Some(self.names.fresh("n")),
                Some(self.names.fresh("n")),
            ),
            3 => {
                let name = self.names.fresh("n");
                Attr::pair(key, Some(name.clone()), Some(name))
            }
            _ => Attr::str(key, self.names.fresh("n")),
        }
    }

    fn rule(&mut self, key: &'static str) -> Attr {
        if self.rng.chance(1) {
            return Attr::str(key, "Title Case");
        }
        let rule = self.rng.pick(RULES).to_string();
        match self.rng.weighted(&[10, 10, 15, 65]) {
            0 => Attr::pair(key, Some(rule), None),
            1 => Attr::pair(key, Some(rule), Some(self.rng.pick(RULES).to_string())),
            2 => Attr::pair(key, Some(rule.clone()), Some(rule)),
            _ => Attr::str(key, rule),
        }
    }

    fn variant_attrs(
        &mut self,
        plan: &Plan,
        variant: &mut Variant,
        index: usize,
        count: usize,
        untagged: bool,
    ) {
        let attrs = &mut variant.attrs;
        let last = index + 1 == count;
        if self.rng.chance(12) {
            attrs.push(self.rename("rename"));
        }
        for _ in 0..self.rng.weighted(&[90, 8, 2]) {
            attrs.push(Attr::str("alias", self.names.fresh("a")));
        }
        if variant.shape == Shape::Named && self.rng.chance(10) {
            attrs.push(self.rule("rename_all"));
        }
        match self.rng.weighted(&[91, 3, 3, 3]) {
            1 => attrs.push(Attr::flag("skip")),
            2 => attrs.push(Attr::flag("skip_serializing")),
            3 => attrs.push(Attr::flag("skip_deserializing")),
            _ => {}
        }
        let other_fits = variant.shape == Shape::Unit && last;
        if (other_fits && self.rng.chance(25)) || self.rng.rarely(3) {
            attrs.push(Attr::flag("other"));
        }
        if plan.flavour == Flavour::Identifier {
            return;
        }
        if self.rng.chance(3) {
            // The value is computed from the fields by `normalize`.
            attrs.push(Attr::pair("bound", None, None));
        }
        let standard = variant.fields.iter().all(|f| is_standard(&f.ty));
        if standard && self.rng.chance(8) {
            let module = variant_with_module(&variant.name);
            match self.rng.below(4) {
                0 => attrs.push(Attr::str(
                    "serialize_with",
                    format!("{}::serialize", module),
                )),
                1 => attrs.push(Attr::str(
                    "deserialize_with",
                    format!("{}::deserialize", module),
                )),
                _ => attrs.push(Attr::str("with", module)),
            }
        }
        let newtype = variant.shape == Shape::Tuple && variant.fields.len() == 1;
        if newtype && variant.fields[0].ty.names_lifetime() && self.rng.chance(40) {
            attrs.push(borrow_attr(&variant.fields[0].ty, &mut self.rng));
        } else if self.rng.rarely(3) {
            attrs.push(Attr::flag("borrow"));
        }
        if untagged {
            attrs.push(Attr::flag("untagged"));
        }
    }

    fn field_attrs(&mut self, plan: &Plan, shape: Shape, field: &mut Field, items: &[Item]) {
        let ty = field.ty.clone();
        let attrs = &mut field.attrs;
        if let Ty::Foreign(id, args) = &ty {
            attrs.push(Attr::str("with", mirror_path(&items[*id], args)));
        }
        if shape == Shape::Named && self.rng.chance(12) {
            attrs.push(self.rename("rename"));
        } else if shape == Shape::Tuple && self.rng.chance(2) {
            attrs.push(self.rename("rename"));
        }
        if shape == Shape::Named {
            for _ in 0..self.rng.weighted(&[92, 6, 2]) {
                attrs.push(Attr::str("alias", self.names.fresh("a")));
            }
        }
        let defaultable = default_able(&ty, items);
        if defaultable && self.rng.chance(10) {
            if is_concrete(&ty) && self.rng.chance(40) {
                attrs.push(Attr::str("default", self.crate_path("default_value")));
            } else {
                attrs.push(Attr::flag("default"));
            }
        }
        match self.rng.weighted(&[88, 4, 4, 4]) {
            1 if defaultable => attrs.push(Attr::flag("skip")),
            2 => attrs.push(Attr::flag("skip_serializing")),
            3 if defaultable => attrs.push(Attr::flag("skip_deserializing")),
            _ => {}
        }
        if self.rng.chance(7) {
            if let Some(predicate) = skip_predicate(&ty, items) {
                let predicate = if predicate == "is_default" {
                    self.crate_path(&predicate)
                } else {
                    predicate
                };
                attrs.push(Attr::str("skip_serializing_if", predicate));
            }
        }
        if plan.flavour != Flavour::Packed && !matches!(ty, Ty::Foreign(..)) && self.rng.chance(9) {
            let stringly = text_form(&ty) && self.rng.chance(50);
            let module = self.crate_path(if stringly { "stringly" } else { "via" });
            match self.rng.below(4) {
                0 => attrs.push(Attr::str(
                    "serialize_with",
                    format!("{}::serialize", module),
                )),
                1 => attrs.push(Attr::str(
                    "deserialize_with",
                    format!("{}::deserialize", module),
                )),
                _ => attrs.push(Attr::str("with", module)),
            }
        }
        if ty.names_type_param() && self.rng.chance(4) {
            attrs.push(Attr::pair("bound", None, None));
        }
        if matches!(ty, Ty::Cow(..)) && self.rng.chance(50) {
            attrs.push(borrow_attr(&ty, &mut self.rng));
        } else if self.rng.rarely(2) {
            attrs.push(Attr::flag("borrow"));
        }
        let flatten_fits = shape == Shape::Named && is_flattenable(&ty, items);
        if (flatten_fits && self.rng.chance(35)) || self.rng.rarely(2) {
            attrs.push(Attr::flag("flatten"));
        }
        let remote_struct = plan.flavour == Flavour::Remote && !plan.is_enum;
        if remote_struct && shape == Shape::Named && is_concrete(&ty) {
            if self.rng.chance(20) {
                // The renderer gives the foreign type a private field and this getter.
                attrs.push(Attr::str("getter", String::new()));
            }
        } else if !remote_struct && self.rng.rarely(2) {
            // Out of place: the front end rejects a getter outside a remote struct.
            attrs.push(Attr::str("getter", "crate::default_value"));
        }
    }

    fn container_attrs(&mut self, plan: &Plan, item: &mut Item) {
        let mut attrs = Vec::new();
        if self.rng.chance(10) {
            attrs.push(self.rename("rename"));
        }
        if self.rng.chance(20) {
            attrs.push(self.rule("rename_all"));
        }
        if plan.is_enum && self.rng.chance(10) {
            attrs.push(self.rule("rename_all_fields"));
        }
        if self.rng.chance(10) {
            attrs.push(Attr::flag("deny_unknown_fields"));
        }
        if item.derive_default && self.rng.chance(35) {
            if self.rng.chance(60) || !plan.types.is_empty() {
                attrs.push(Attr::flag("default"));
            } else {
                attrs.push(Attr::str("default", format!("{}::default", item.name)));
            }
        }
        if !plan.types.is_empty() && self.rng.chance(8) {
            attrs.push(Attr::pair("bound", None, None));
        } else if plan.types.is_empty() && self.rng.chance(2) {
            attrs.push(Attr::str("bound", ""));
        }
        if plan.is_enum && plan.flavour != Flavour::Identifier {
            match plan.tagging {
                Tagging::External => {}
                Tagging::Internal => attrs.push(Attr::str("tag", self.names.fresh("t"))),
                Tagging::Adjacent => {
                    attrs.push(Attr::str("tag", self.names.fresh("t")));
                    attrs.push(Attr::str("content", self.names.fresh("c")));
                }
                Tagging::Untagged => attrs.push(Attr::flag("untagged")),
            }
        }
        let named_struct = matches!(
            item.body,
            Body::Struct {
                shape: Shape::Named,
                ..
            }
        );
        if named_struct && self.rng.chance(5) {
            attrs.push(Attr::str("tag", self.names.fresh("t")));
        }
        match plan.flavour {
            Flavour::Identifier => {
                if self.rng.chance(70) {
                    attrs.push(Attr::flag("field_identifier"));
                } else {
                    attrs.push(Attr::flag("variant_identifier"));
                }
            }
            Flavour::Transparent => attrs.push(Attr::flag("transparent")),
            Flavour::Proxy => {
                // The values are the proxy type, filled in by `normalize`.
                match self.rng.below(4) {
                    0 => attrs.push(Attr::str("from", String::new())),
                    1 => attrs.push(Attr::str("try_from", String::new())),
                    2 => attrs.push(Attr::str("into", String::new())),
                    _ => {
                        attrs.push(Attr::str("from", String::new()));
                        attrs.push(Attr::str("into", String::new()));
                    }
                }
            }
            Flavour::Remote => attrs.push(Attr::str(
                "remote",
                format!("f{}::{}", item.id, item.foreign_name()),
            )),
            Flavour::Plain | Flavour::Packed => {}
        }
        if self.rng.chance(5) {
            let path = if self.rng.chance(50) {
                "tamro"
            } else {
                "reexport::tamro_again"
            };
            attrs.push(Attr::str("crate", path));
        }
        if self.rng.chance(5) {
            attrs.push(Attr::str("expecting", "a generated \"value\""));
        }
        // Now and then an attribute the front end must reject.
        if self.rng.chance(3) {
            let wrong = match self.rng.below(5) {
                0 => Attr::flag("untagged"),
                1 => Attr::str("tag", self.names.fresh("t")),
                2 => Attr::flag("bogus"),
                3 => Attr::str("content", self.names.fresh("c")),
                _ => Attr::flag("field_identifier"),
            };
            attrs.push(wrong);
        }
        item.attrs = attrs;
    }

    /// Spreads an item's attributes over one or more `#[tamro(...)]` lists.
    fn group_attrs(&mut self, item: &mut Item) {
        let rng = &mut self.rng;
        let mut regroup = |attrs: &mut Vec<Attr>| {
            let mut group = 0u8;
            for attr in attrs.iter_mut() {
                if rng.chance(40) {
                    group += 1;
                }
                attr.group = group;
            }
        };
        regroup(&mut item.attrs);
        match &mut item.body {
            Body::Struct { fields, .. } => fields.iter_mut().for_each(|f| regroup(&mut f.attrs)),
            Body::Enum { variants } => {
                for variant in variants {
                    regroup(&mut variant.attrs);
                    variant
                        .fields
                        .iter_mut()
                        .for_each(|f| regroup(&mut f.attrs));
                }
            }
        }
    }
}

fn param_default_is_set(param: &Param) -> bool {
    match &param.kind {
        ParamKind::Type { default, .. } => default.is_some(),
        ParamKind::Const { default, .. } => default.is_some(),
        ParamKind::Lifetime { .. } => false,
    }
}

fn borrow_attr(ty: &Ty, rng: &mut Rng) -> Attr {
    let mut lifetime = None;
    ty.walk(&mut |t| {
        if let Ty::Str(lt) | Ty::Bytes(lt) | Ty::Cow(lt, _) = t {
            lifetime.get_or_insert(*lt);
        }
    });
    match lifetime {
        Some(Lt::Param(_)) | Some(Lt::Static) if rng.chance(30) => {
            // The lifetime's name is written by `normalize`, which knows the parameters.
            Attr::str("borrow", String::new())
        }
        _ => Attr::flag("borrow"),
    }
}

/// The path a field of a foreign type names in `with`: the remote item, with its arguments in
/// turbofish form, since inference cannot always find them when the calling impl has type
/// parameters of its own.
pub fn mirror_path(mirror: &Item, args: &[Arg]) -> String {
    if args.is_empty() {
        return mirror.name.clone();
    }
    let args: Vec<String> = args
        .iter()
        .map(|a| match a {
            Arg::Lifetime(_) => "'static".to_string(),
            Arg::Type(Ty::Prim(p)) => p.text().to_string(),
            Arg::Type(_) => "u8".to_string(),
            Arg::Const(ConstValue::Literal(text)) => text.clone(),
            Arg::Const(ConstValue::Param(_)) => "2".to_string(),
        })
        .collect();
    format!("{}::<{}>", mirror.name, args.join(", "))
}

pub fn variant_with_module(variant: &str) -> String {
    let mut snake = String::from("with");
    for c in variant.trim_start_matches("r#").chars() {
        if c.is_ascii_uppercase() {
            snake.push('_');
            snake.push(c.to_ascii_lowercase());
        } else {
            snake.push(c);
        }
    }
    snake
}

pub fn is_identifier(item: &Item) -> bool {
    has_attr(&item.attrs, "field_identifier") || has_attr(&item.attrs, "variant_identifier")
}

pub fn is_named_struct(item: &Item) -> bool {
    matches!(
        item.body,
        Body::Struct {
            shape: Shape::Named,
            ..
        }
    ) && item.conversion().is_none()
        && !has_attr(&item.attrs, "transparent")
}

/// Only standard types inside: the type can stand in a free function whose body needs its
/// `Serialize` impl whatever the derive generates.
pub fn is_standard(ty: &Ty) -> bool {
    is_concrete(ty) && !ty.any(&|t| matches!(t, Ty::Item(..) | Ty::Foreign(..)))
}

/// No parameter, lifetime or `Self` inside: the type can stand in a free function.
pub fn is_concrete(ty: &Ty) -> bool {
    !ty.names_type_param()
        && !ty.names_lifetime()
        && !ty.names_self()
        && {
            let mut param_len = false;
            ty.walk(&mut |t| param_len |= matches!(t, Ty::Array(_, ArrayLen::Param(_))));
            !param_len
        }
        && !ty.any(&|t| {
            matches!(t, Ty::Item(_, args) | Ty::Foreign(_, args)
            if args.iter().any(|a| matches!(a, Arg::Const(ConstValue::Param(_)))))
        })
}

/// Implements `Default` (a type parameter counts: the derive bounds it when it needs it).
pub fn default_able(ty: &Ty, items: &[Item]) -> bool {
    match ty {
        Ty::Prim(_)
        | Ty::String(_)
        | Ty::Str(_)
        | Ty::Bytes(_)
        | Ty::Cow(..)
        | Ty::Option(..)
        | Ty::Vec(_)
        | Ty::BTreeMap(..)
        | Ty::HashMap(..)
        | Ty::Phantom(..)
        | Ty::Param(_) => true,
        Ty::Tuple(items_) => items_.iter().all(|t| default_able(t, items)),
        Ty::Array(inner, ArrayLen::Literal(_)) => default_able(inner, items),
        Ty::Array(_, ArrayLen::Param(_)) => false,
        Ty::Boxed(inner) => default_able(inner, items),
        Ty::Item(id, _) => items
            .iter()
            .find(|i| i.id == *id)
            .is_some_and(|i| i.derive_default),
        Ty::Foreign(..) | Ty::SelfTy => false,
    }
}

/// Displays and parses back to itself, as `stringly` needs.
pub fn text_form(ty: &Ty) -> bool {
    match ty {
        Ty::Prim(p) => p.has_text_form(),
        Ty::String(_) => true,
        _ => false,
    }
}

/// What a flattened field may hold: a map, a struct with named fields, or an externally tagged
/// enum, whose variant becomes an entry of the outer map.
pub fn is_flattenable(ty: &Ty, items: &[Item]) -> bool {
    is_map_like(ty, items)
        || matches!(ty, Ty::Item(id, _) if items.iter().find(|i| i.id == *id).is_some_and(|item| {
            item.is_enum()
                && item.conversion().is_none()
                && !["tag", "untagged", "field_identifier", "variant_identifier"]
                    .iter()
                    .any(|k| has_attr(&item.attrs, k))
        }))
}

pub fn is_map_like(ty: &Ty, items: &[Item]) -> bool {
    match ty {
        Ty::BTreeMap(key, _) | Ty::HashMap(key, _) => matches!(**key, Ty::String(_)),
        Ty::Item(id, _) => items
            .iter()
            .find(|i| i.id == *id)
            .is_some_and(is_named_struct),
        _ => false,
    }
}

fn skip_predicate(ty: &Ty, items: &[Item]) -> Option<String> {
    match ty {
        Ty::Option(..) => Some("Option::is_none".to_string()),
        Ty::Vec(_) => Some("Vec::is_empty".to_string()),
        _ if is_concrete(ty) && default_able(ty, items) => Some("is_default".to_string()),
        _ => None,
    }
}

/// Whether an item's impls ask more of its parameters than the derives infer from its fields
/// (bounds, defaults, attributes): an item naming it with its own parameters would have to
/// state that, so it passes concrete arguments instead.
fn constrains_params(item: &Item) -> bool {
    item.generics.has_bounds()
        || item.derive_default
        || !item.attrs.is_empty()
        || item.fields().iter().any(|f| !f.attrs.is_empty())
        || matches!(&item.body, Body::Enum { variants } if variants.iter().any(|v| !v.attrs.is_empty()))
}

/// Whether one of the item's fields borrows from the input, by its type or by `borrow`. The
/// derive reads `Self` in a field's type as the item with its parameters, so `borrow` on a field
/// naming `Self` borrows the item's own lifetimes.
pub fn item_borrows(item: &Item, items: &[Item]) -> bool {
    let own_lifetimes = item
        .generics
        .params
        .iter()
        .any(|p| matches!(p.kind, ParamKind::Lifetime { .. }));
    fields_with_borrow(item).iter().any(|(f, borrow)| {
        borrows(&f.ty, items)
            || (*borrow && (f.ty.names_lifetime() || (own_lifetimes && f.ty.names_self())))
    })
}

/// Every field with whether `borrow` applies to it: its own, or its newtype variant's.
fn fields_with_borrow(item: &Item) -> Vec<(&Field, bool)> {
    match &item.body {
        Body::Struct { fields, .. } => fields
            .iter()
            .map(|f| (f, has_attr(&f.attrs, "borrow")))
            .collect(),
        Body::Enum { variants } => variants
            .iter()
            .flat_map(|v| {
                let newtype = v.shape == Shape::Tuple && v.fields.len() == 1;
                let by_variant = newtype && has_attr(&v.attrs, "borrow");
                v.fields
                    .iter()
                    .map(move |f| (f, by_variant || has_attr(&f.attrs, "borrow")))
            })
            .collect(),
    }
}

/// Whether an item deserializes only from input that lives for `'static`: some field borrows
/// `'static`. Another item cannot hold it without saying so in a bound the generator does not
/// write.
pub fn deserializes_only_from_static(item: &Item, items: &[Item]) -> bool {
    // A field that skips deserializing borrows nothing (its variant's skip does not count).
    fields_with_borrow(item).iter().any(|(field, borrow)| {
        let read = !has_attr(&field.attrs, "skip") && !has_attr(&field.attrs, "skip_deserializing");
        read && borrows_static(&field.ty, items, *borrow)
    })
}

fn borrows_static(ty: &Ty, items: &[Item], borrow_all: bool) -> bool {
    let find = |id: &usize| items.iter().find(|i| i.id == *id);
    // `borrow` borrows every lifetime the type names, `'static` included.
    if borrow_all && names_static(ty) {
        return true;
    }
    match ty {
        Ty::Str(Lt::Static) | Ty::Bytes(Lt::Static) => true,
        Ty::Cow(Lt::Static, _) => borrow_all,
        Ty::Phantom(..) => false,
        Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Boxed(inner) | Ty::Array(inner, _) => {
            borrows_static(inner, items, borrow_all)
        }
        Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => {
            borrows_static(k, items, borrow_all) || borrows_static(v, items, borrow_all)
        }
        Ty::Tuple(parts) => parts.iter().any(|t| borrows_static(t, items, borrow_all)),
        Ty::Item(id, args) | Ty::Foreign(id, args) => {
            let static_arg = args.iter().any(|a| matches!(a, Arg::Lifetime(Lt::Static)));
            find(id).is_some_and(|item| {
                deserializes_only_from_static(item, items)
                    || (static_arg && item_borrows(item, items))
            }) || args
                .iter()
                .any(|a| matches!(a, Arg::Type(t) if borrows_static(t, items, borrow_all)))
        }
        _ => false,
    }
}

fn names_static(ty: &Ty) -> bool {
    let mut found = false;
    ty.walk(&mut |t| match t {
        Ty::Str(Lt::Static) | Ty::Bytes(Lt::Static) | Ty::Cow(Lt::Static, _) => found = true,
        Ty::Item(_, args) | Ty::Foreign(_, args) => {
            found |= args.iter().any(|a| matches!(a, Arg::Lifetime(Lt::Static)))
        }
        _ => {}
    });
    found
}

/// Whether a field's type borrows from the input in a way that only `borrow` allows: a borrowed
/// type that is not the field's whole type (or an `Option` of it), or an item that borrows.
pub fn needs_borrow(ty: &Ty, items: &[Item]) -> bool {
    let implicit = match ty {
        Ty::Str(_) | Ty::Bytes(_) => true,
        Ty::Option(inner, _) => matches!(**inner, Ty::Str(_) | Ty::Bytes(_)),
        _ => false,
    };
    !implicit && borrows(ty, items)
}

fn borrows(ty: &Ty, items: &[Item]) -> bool {
    match ty {
        Ty::Str(_) | Ty::Bytes(_) => true,
        Ty::Phantom(..) | Ty::Cow(..) => false,
        Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Boxed(inner) | Ty::Array(inner, _) => {
            borrows(inner, items)
        }
        Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => borrows(k, items) || borrows(v, items),
        Ty::Tuple(parts) => parts.iter().any(|t| borrows(t, items)),
        Ty::Item(id, args) => {
            args.iter().any(|a| matches!(a, Arg::Lifetime(_)))
                && items
                    .iter()
                    .find(|i| i.id == *id)
                    .is_some_and(|i| item_borrows(i, items))
                || args
                    .iter()
                    .any(|a| matches!(a, Arg::Type(t) if borrows(t, items)))
        }
        _ => false,
    }
}

/// Makes an item valid Rust again after generation or after the shrinker dropped a part of it:
/// every generic parameter used, attributes that name types or parameters rewritten from the
/// current body, helper traits only where they can be derived.
pub fn normalize(item: &mut Item, items: &[Item]) {
    use_every_param(item);
    let all_default = item.fields().iter().all(|f| default_able(&f.ty, items));
    if item.derive_default && (item.is_enum() || !all_default) {
        item.derive_default = false;
    }
    // `Name::default` gets no bounds from the derive, and the derived `Default` of a generic
    // item needs some.
    if !item.derive_default || item.generics.type_params().next().is_some() {
        let own_default = format!("{}::default", item.name);
        let no_impl = !item.derive_default;
        item.attrs.retain(|a| {
            !(a.key == "default"
                && ((no_impl && a.value == AttrValue::Flag)
                    || a.str_value() == Some(own_default.as_str())))
        });
    }
    if item.is_remote() {
        // The default of a remote item is the foreign type's, which has no `Name::default`,
        // and the foreign fields that getters read are private to it.
        let getters = item.fields().iter().any(|f| has_attr(&f.attrs, "getter"));
        item.attrs
            .retain(|a| !(a.key == "default" && (getters || a.value != AttrValue::Flag)));
    }
    if item.packed
        && (item.is_enum()
            || !item.generics.is_empty()
            || item.fields().iter().any(|f| !is_copy(&f.ty)))
    {
        item.packed = false;
    }
    if item.is_remote() {
        let prefix = format!("f{}::{}", item.id, item.foreign_name());
        if let Body::Struct { fields, .. } = &mut item.body {
            for (index, field) in fields.iter_mut().enumerate() {
                let member = field.name.clone().unwrap_or_else(|| index.to_string());
                let getter = format!("{}::get_{}", prefix, member.trim_start_matches("r#"));
                let own = field.attrs.iter_mut().filter(|a| {
                    a.key == "getter" && !a.str_value().is_some_and(|v| v.starts_with("crate::"))
                });
                for attr in own {
                    attr.value = AttrValue::Str(getter.clone());
                }
            }
        }
    }
    let generics = item.generics.clone();
    let variant_borrows: Vec<bool>;
    match &mut item.body {
        Body::Struct { fields, .. } => {
            variant_borrows = Vec::new();
            for field in fields.iter_mut() {
                normalize_field(field, &generics, items, false);
            }
        }
        Body::Enum { variants } => {
            variant_borrows = variants
                .iter()
                .map(|v| has_attr(&v.attrs, "borrow"))
                .collect();
            for (variant, borrowed) in variants.iter_mut().zip(&variant_borrows) {
                for field in variant.fields.iter_mut() {
                    normalize_field(field, &generics, items, *borrowed);
                }
                let params = params_named(variant.fields.iter().map(|f| &f.ty), &generics);
                for attr in variant.attrs.iter_mut() {
                    match attr.key {
                        "bound" => attr.value = bound_value(&params, &generics),
                        "borrow" if variant.fields.len() == 1 => {
                            if let AttrValue::Str(_) = attr.value {
                                attr.value = borrow_value(&variant.fields[0].ty, &generics);
                            }
                        }
                        _ => {}
                    }
                }
            }
        }
    }
    let _ = variant_borrows;
    if let Body::Enum { variants } = &mut item.body {
        if variants.iter().any(|v| v.shape != Shape::Unit) {
            variants.iter_mut().for_each(|v| v.discriminant = None);
        }
    }
    let every_type_param: Vec<usize> = generics.type_params().collect();
    let proxy = proxy_type(item);
    let into = has_attr(&item.attrs, "into");
    for attr in item.attrs.iter_mut() {
        match attr.key {
            "bound" => attr.value = bound_value(&every_type_param, &generics),
            "from" | "try_from" | "into" => attr.value = AttrValue::Str(proxy.clone()),
            _ => {}
        }
    }
    if into {
        // `into` clones the value; its parameters must be `Clone` for that.
        for param in item.generics.params.iter_mut() {
            if let ParamKind::Type { bounds, .. } = &mut param.kind {
                if !bounds.contains(&TraitBound::Clone) {
                    bounds.push(TraitBound::Clone);
                }
            }
        }
    }
    // An item that borrows `'static` deserializes from `'static` input only, and its impl has no
    // `'de` for the bounds to name.
    if deserializes_only_from_static(item, items) {
        let mut fix = |attr: &mut Attr| {
            if let (true, AttrValue::Pair(_, Some(de))) = (attr.key == "bound", &mut attr.value) {
                *de = de.replace("<'de>", "<'static>");
            }
        };
        item.attrs.iter_mut().for_each(&mut fix);
        if let Body::Enum { variants } = &mut item.body {
            variants
                .iter_mut()
                .for_each(|v| v.attrs.iter_mut().for_each(&mut fix));
        }
        for field in item.fields_mut() {
            field.attrs.iter_mut().for_each(&mut fix);
        }
    }
}

fn is_copy(ty: &Ty) -> bool {
    match ty {
        Ty::Prim(_) => true,
        Ty::Array(inner, _) => is_copy(inner),
        Ty::Tuple(parts) => parts.iter().all(is_copy),
        _ => false,
    }
}

fn normalize_field(field: &mut Field, generics: &Generics, items: &[Item], variant_borrows: bool) {
    let ty = field.ty.clone();
    let defaultable = default_able(&ty, items);
    field.attrs.retain(|attr| match (attr.key, &attr.value) {
        ("skip" | "skip_deserializing", _) | ("default", AttrValue::Flag) => defaultable,
        ("default", AttrValue::Str(_)) => defaultable && is_concrete(&ty),
        ("skip_serializing_if", AttrValue::Str(path)) => {
            skip_predicate(&ty, items).as_deref() == Some(path.trim_start_matches("crate::"))
        }
        ("with" | "serialize_with" | "deserialize_with", AttrValue::Str(path))
            if path.trim_start_matches("crate::").starts_with("stringly") =>
        {
            text_form(&ty)
        }
        ("with", AttrValue::Str(path)) if matches!(ty, Ty::Foreign(..)) => !path.is_empty(),
        // The foreign type's getter clones the field, which only a concrete type surely allows.
        ("getter", AttrValue::Str(path)) if !path.starts_with("crate::") => is_concrete(&ty),
        _ => true,
    });
    if let Ty::Foreign(id, _) = &ty {
        if !has_attr(&field.attrs, "with") {
            if let Some(target) = items.iter().find(|i| i.id == *id) {
                field
                    .attrs
                    .insert(0, Attr::str("with", target.name.clone()));
            }
        }
    }
    let params = params_named(std::iter::once(&ty), generics);
    let with_fn = field
        .attrs
        .iter()
        .any(|a| matches!(a.key, "with" | "serialize_with" | "deserialize_with"));
    if with_fn && !params.is_empty() && !has_attr(&field.attrs, "bound") {
        // A with-function's field gets no bounds from the derive; the user writes them.
        field.attrs.push(Attr::pair("bound", None, None));
    }
    for attr in field.attrs.iter_mut() {
        match attr.key {
            "bound" => attr.value = bound_value(&params, generics),
            "borrow" => {
                if let AttrValue::Str(_) = attr.value {
                    attr.value = borrow_value(&ty, generics);
                }
            }
            _ => {}
        }
    }
    if !variant_borrows && needs_borrow(&ty, items) && !has_attr(&field.attrs, "borrow") {
        field.attrs.push(Attr::flag("borrow"));
    }
}

fn params_named<'a>(types: impl Iterator<Item = &'a Ty>, generics: &Generics) -> Vec<usize> {
    let types: Vec<&Ty> = types.collect();
    generics
        .type_params()
        .filter(|&p| types.iter().any(|t| t.names_param(p)))
        .collect()
}

/// The bounds a `bound` attribute must state for the parameters a part of the item uses.
fn bound_value(params: &[usize], generics: &Generics) -> AttrValue {
    if params.is_empty() {
        return AttrValue::Str(String::new());
    }
    let names: Vec<&str> = params
        .iter()
        .map(|&p| generics.params[p].name.as_str())
        .collect();
    let ser = names
        .iter()
        .map(|n| format!("{}: tamro::Serialize", n))
        .collect::<Vec<_>>()
        .join(", ");
    let de = names
        .iter()
        .map(|n| format!("{}: tamro::Deserialize<'de> + ::core::default::Default", n))
        .collect::<Vec<_>>()
        .join(", ");
    AttrValue::Pair(Some(ser), Some(de))
}

fn borrow_value(ty: &Ty, generics: &Generics) -> AttrValue {
    let mut names = Vec::new();
    ty.walk(&mut |t| {
        if let Ty::Str(lt) | Ty::Bytes(lt) | Ty::Cow(lt, _) = t {
            let name = match lt {
                Lt::Param(i) => generics.params[*i].name.clone(),
                Lt::Static => "'static".to_string(),
            };
            if !names.contains(&name) {
                names.push(name);
            }
        }
    });
    if names.is_empty() {
        AttrValue::Flag
    } else {
        AttrValue::Str(names.join(" + "))
    }
}

/// The proxy type that `from`, `try_from` and `into` name: the item's proxy with the item's own
/// parameters.
pub fn proxy_type(item: &Item) -> String {
    let args: Vec<&str> = item
        .generics
        .params
        .iter()
        .map(|p| p.name.as_str())
        .collect();
    if args.is_empty() {
        item.proxy_name()
    } else {
        format!("{}<{}>", item.proxy_name(), args.join(", "))
    }
}

/// Adds a use for every lifetime and type parameter no field names, which Rust requires.
fn use_every_param(item: &mut Item) {
    let unused: Vec<usize> = item
        .generics
        .params
        .iter()
        .enumerate()
        .filter(|(i, p)| {
            !matches!(p.kind, ParamKind::Const { .. })
                && !item.fields().iter().any(|f| f.ty.names_param(*i))
        })
        .map(|(i, _)| i)
        .collect();
    if unused.is_empty() {
        return;
    }
    let parts: Vec<Ty> = unused
        .iter()
        .map(|&i| match item.generics.params[i].kind {
            ParamKind::Lifetime { .. } => Ty::Str(Lt::Param(i)),
            _ => Ty::Param(i),
        })
        .collect();
    let ty = Ty::Phantom(Box::new(Ty::Tuple(parts)), Spelling::Core);
    let marker = |name: Option<String>| Field {
        name,
        ty: ty.clone(),
        attrs: Vec::new(),
        deprecated: false,
        through_macro: false,
    };
    // Markers added by earlier rounds of shrinking keep their names.
    let taken = |name: &str| {
        item.fields()
            .iter()
            .any(|f| f.name.as_deref() == Some(name))
            || matches!(&item.body, Body::Enum { variants } if variants.iter().any(|v| v.name == name))
    };
    // Names stay unique in the crate (flattened fields share one map), so they carry the id.
    let mut round = 1;
    while taken(&format!("marker{}x{}", item.id, round))
        || taken(&format!("Marker{}x{}", item.id, round))
    {
        round += 1;
    }
    match &mut item.body {
        Body::Struct { shape, fields } => {
            if *shape == Shape::Unit {
                *shape = Shape::Tuple;
            }
            let name = (*shape == Shape::Named).then(|| format!("marker{}x{}", item.id, round));
            fields.push(marker(name));
        }
        // First, where no rule about the order of variants (`other`, `untagged`) is broken.
        Body::Enum { variants } => variants.insert(
            0,
            Variant {
                name: format!("Marker{}x{}", item.id, round),
                shape: Shape::Tuple,
                fields: vec![marker(None)],
                attrs: Vec::new(),
                discriminant: None,
                deprecated: false,
            },
        ),
    }
}
