//! Shrinking a failing item: one part at a time is dropped (variants, fields, generic parameters,
//! attributes, bounds, flags) or a field type replaced by a smaller one, and the change is kept
//! when the smaller crate still shows the same fault.

use super::items::exact::inexact;
use super::items::generate::normalize;
use super::items::model::*;
use super::oracle::{Oracle, Problem, Signature};
use super::run_parallel_on;

/// How many candidate crates at most one shrink judges.
const BUDGET: usize = 400;

pub struct Shrunk {
    pub krate: Crate,
    pub problem: Problem,
    pub checks: usize,
}

/// The smallest crate found that still shows `signature` on item `id`, starting from `krate`
/// (which must show it).
pub fn shrink(
    oracle: &Oracle,
    krate: &Crate,
    id: usize,
    signature: &Signature,
    first: Problem,
    jobs: usize,
    values: usize,
    seed: u64,
) -> Shrunk {
    let mut current = krate.subset(&krate.closure(id));
    let mut problem = first;
    let mut checks = 0;
    'outer: while checks < BUDGET {
        if current.item(id).is_none() {
            break;
        }
        // The failing item first, then the items it names, last first.
        let mut order: Vec<usize> = vec![id];
        order.extend(
            current
                .items
                .iter()
                .rev()
                .map(|i| i.id)
                .filter(|&i| i != id),
        );
        let mut candidates: Vec<Crate> = Vec::new();
        for target in order {
            let Some(item) = current.item(target).cloned() else {
                continue;
            };
            let before: Vec<Item> = current
                .items
                .iter()
                .take_while(|i| i.id != target)
                .cloned()
                .collect();
            for mut candidate in smaller(&item) {
                // Others name a dependency with all its parameters.
                if target != id && candidate.generics.params.len() != item.generics.params.len() {
                    continue;
                }
                normalize(&mut candidate, &before);
                if candidate == item {
                    continue;
                }
                let mut next = current.clone();
                if let Some(slot) = next.items.iter_mut().find(|i| i.id == target) {
                    *slot = candidate;
                }
                let next = next.subset(&next.closure(id));
                // A smaller case of a round trip that must come back equal has to stay one.
                if matches!(signature, Signature::RoundTrip(_)) && inexact(&next, id).is_some() {
                    continue;
                }
                if !candidates.contains(&next) {
                    candidates.push(next);
                }
            }
        }
        // Candidates are judged a few at a time, in parallel; the first that still fails wins.
        for chunk in candidates.chunks(jobs.max(1)) {
            let verdicts = run_parallel_on(jobs, chunk, |candidate| {
                reproduces(oracle, candidate, id, signature, values, seed)
            });
            checks += chunk.len();
            if let Some((candidate, found)) = chunk
                .iter()
                .zip(verdicts)
                .find_map(|(c, v)| v.map(|p| (c, p)))
            {
                current = candidate.clone();
                problem = found;
                continue 'outer;
            }
            if checks >= BUDGET {
                break 'outer;
            }
        }
        break;
    }
    Shrunk {
        krate: current,
        problem,
        checks,
    }
}

/// The problem with `signature` on item `id` that judging `krate` shows, if any.
pub fn reproduces(
    oracle: &Oracle,
    krate: &Crate,
    id: usize,
    signature: &Signature,
    values: usize,
    seed: u64,
) -> Option<Problem> {
    let round_trip_signature = matches!(signature, Signature::RoundTrip(_));
    let round_trip = if round_trip_signature {
        vec![id]
    } else {
        Vec::new()
    };
    let judgement = oracle.judge("shrink", krate, &round_trip, values, seed);
    let found = judgement
        .problems
        .iter()
        .find(|p| p.item == Some(id) && p.signature == *signature)
        .cloned();
    if found.is_some() || !round_trip_signature {
        return found;
    }
    let library = judgement.library?;
    let name = super::oracle::library_crate_name(&library);
    oracle
        .run_round_trips("shrink", &library, &name)
        .into_iter()
        .find(|p| p.item == Some(id) && p.signature == *signature)
}

/// Every item one step smaller than `item`, biggest steps first.
pub fn smaller(item: &Item) -> Vec<Item> {
    let mut out = Vec::new();
    let mut push = |f: &dyn Fn(&mut Item)| {
        let mut copy = item.clone();
        f(&mut copy);
        out.push(copy);
    };
    match &item.body {
        Body::Enum { variants } => {
            for v in 0..variants.len() {
                push(&|i| {
                    if let Body::Enum { variants } = &mut i.body {
                        variants.remove(v);
                    }
                });
            }
            for (v, variant) in variants.iter().enumerate() {
                for f in 0..variant.fields.len() {
                    push(&|i| {
                        if let Body::Enum { variants } = &mut i.body {
                            variants[v].fields.remove(f);
                            if variants[v].fields.is_empty() && variants[v].shape == Shape::Tuple {
                                variants[v].shape = Shape::Unit;
                            }
                        }
                    });
                }
            }
        }
        Body::Struct { fields, .. } => {
            for f in 0..fields.len() {
                push(&|i| {
                    if let Body::Struct { fields, .. } = &mut i.body {
                        fields.remove(f);
                    }
                });
            }
        }
    }
    for p in (0..item.generics.params.len()).rev() {
        push(&|i| drop_param(i, p));
    }
    for w in 0..item.generics.where_preds.len() {
        push(&|i| {
            i.generics.where_preds.remove(w);
        });
    }
    for p in 0..item.generics.params.len() {
        push(&|i| match &mut i.generics.params[p].kind {
            ParamKind::Lifetime { outlives } => outlives.clear(),
            ParamKind::Type {
                bounds, outlives, ..
            } => {
                bounds.clear();
                outlives.clear();
            }
            ParamKind::Const { .. } => {}
        });
        push(&|i| match &mut i.generics.params[p].kind {
            ParamKind::Type { default, .. } => *default = None,
            ParamKind::Const { default, .. } => *default = None,
            ParamKind::Lifetime { .. } => {}
        });
    }
    for a in 0..item.attrs.len() {
        push(&|i| {
            i.attrs.remove(a);
        });
    }
    if let Body::Enum { variants } = &item.body {
        for (v, variant) in variants.iter().enumerate() {
            for a in 0..variant.attrs.len() {
                push(&|i| {
                    if let Body::Enum { variants } = &mut i.body {
                        variants[v].attrs.remove(a);
                    }
                });
            }
        }
    }
    let field_count = item.fields().len();
    for f in 0..field_count {
        for a in 0..item.fields()[f].attrs.len() {
            push(&|i| {
                i.fields_mut()[f].attrs.remove(a);
            });
        }
        for ty in smaller_types(&item.fields()[f].ty) {
            push(&|i| i.fields_mut()[f].ty = ty.clone());
        }
        push(&|i| {
            let field = &mut i.fields_mut()[f];
            field.deprecated = false;
            field.through_macro = false;
        });
    }
    if item.derives.len() == 2 {
        for d in 0..2 {
            push(&|i| {
                i.derives.remove(d);
            });
        }
    }
    push(&|i| {
        i.deprecated = false;
        i.non_exhaustive = false;
        i.derive_default = false;
        i.packed = false;
    });
    if let Body::Enum { variants } = &item.body {
        for v in 0..variants.len() {
            push(&|i| {
                if let Body::Enum { variants } = &mut i.body {
                    variants[v].deprecated = false;
                    variants[v].discriminant = None;
                }
            });
        }
    }
    out
}

fn smaller_types(ty: &Ty) -> Vec<Ty> {
    let mut out = Vec::new();
    if *ty != Ty::Prim(Prim::U8) {
        out.push(Ty::Prim(Prim::U8));
    }
    match ty {
        Ty::Option(inner, _) | Ty::Vec(inner) | Ty::Boxed(inner) | Ty::Array(inner, _) => {
            out.push((**inner).clone())
        }
        Ty::Phantom(inner, s) => {
            if **inner != Ty::Prim(Prim::U8) {
                out.push(Ty::Phantom(Box::new(Ty::Prim(Prim::U8)), *s));
            }
        }
        Ty::BTreeMap(k, v) | Ty::HashMap(k, v) => {
            out.push((**k).clone());
            out.push((**v).clone());
        }
        Ty::Tuple(parts) => {
            out.extend(parts.iter().cloned());
            if parts.len() > 1 {
                for i in 0..parts.len() {
                    let mut fewer = parts.clone();
                    fewer.remove(i);
                    out.push(Ty::Tuple(fewer));
                }
            }
        }
        _ => {}
    }
    out.retain(|t| !t.names_self() || ty.names_self());
    out
}

/// Removes generic parameter `p`: its uses become a concrete type, `'static` or a literal, and
/// later parameters move down one place.
fn drop_param(item: &mut Item, p: usize) {
    let removed = item.generics.params.remove(p);
    let sample = match &removed.kind {
        ParamKind::Const { ty, .. } => ty.sample().to_string(),
        _ => "2".to_string(),
    };
    let shift = |i: &mut usize| {
        if *i > p {
            *i -= 1;
        }
    };
    let fix_ty = |ty: &mut Ty| {
        ty.walk_mut(&mut |t| match t {
            Ty::Param(i) if *i == p => *t = Ty::Prim(Prim::U8),
            Ty::Param(i) => shift(i),
            Ty::Str(lt) | Ty::Bytes(lt) | Ty::Cow(lt, _) => fix_lt(lt, p),
            Ty::Array(_, len) => match len {
                ArrayLen::Param(i) if *i == p => *len = ArrayLen::Literal(2),
                ArrayLen::Param(i) => shift(i),
                ArrayLen::Literal(_) => {}
            },
            Ty::Item(_, args) | Ty::Foreign(_, args) => {
                for arg in args.iter_mut() {
                    match arg {
                        Arg::Lifetime(lt) => fix_lt(lt, p),
                        Arg::Const(ConstValue::Param(i)) if *i == p => {
                            *arg = Arg::Const(ConstValue::Literal(sample.clone()))
                        }
                        Arg::Const(ConstValue::Param(i)) => shift(i),
                        _ => {}
                    }
                }
            }
            _ => {}
        })
    };
    for field in item.fields_mut() {
        fix_ty(&mut field.ty);
    }
    for param in item.generics.params.iter_mut() {
        match &mut param.kind {
            ParamKind::Lifetime { outlives } | ParamKind::Type { outlives, .. } => {
                outlives.retain(|i| *i != p);
                outlives.iter_mut().for_each(shift);
            }
            ParamKind::Const { .. } => {}
        }
        if let ParamKind::Type {
            default: Some(ty), ..
        } = &mut param.kind
        {
            fix_ty(ty);
        }
    }
    item.generics.where_preds.retain(|pred| match pred {
        WherePred::Type(ty, _) => !ty.names_param(p),
        WherePred::Lifetime(a, b) => *a != p && *b != p,
        WherePred::HigherRanked(t, _) => *t != p,
    });
    for pred in item.generics.where_preds.iter_mut() {
        match pred {
            WherePred::Type(ty, _) => fix_ty(ty),
            WherePred::Lifetime(a, b) => {
                shift(a);
                shift(b);
            }
            WherePred::HigherRanked(t, _) => shift(t),
        }
    }
}

fn fix_lt(lt: &mut Lt, p: usize) {
    if let Lt::Param(i) = lt {
        if *i == p {
            *lt = Lt::Static;
        } else if *i > p {
            *i -= 1;
        }
    }
}
