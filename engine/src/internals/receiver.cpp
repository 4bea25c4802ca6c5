#include "internals/receiver.hpp"

#include <string>
#include <utility>

#include "base/optional.hpp"
#include "base/panic.hpp"
#include "internals/ast.hpp"
#include "internals/respan.hpp"
#include "syntax/ast.hpp"
#include "syntax/generics.hpp"
#include "syntax/parser.hpp"
#include "syntax/printer.hpp"

namespace tamro::internals {
namespace {

using namespace tamro::syntax;

// The self type's tokens come from a parsed identifier and parsed generics, so they always form
// a path type; anything else is a broken invariant, reported with the parser's own message.
SyntaxType parse_self_type(const TokenSequence& tokens) {
  Result<SyntaxType> parsed = parse_type(tokens);
  if (!parsed) panic(parsed.error().messages().front().text);
  if (!parsed->is<TypePath>()) unreachable("the self type is a path type");
  return std::move(*parsed);
}

// `::Self`, `Self::Item` and `Self<T>` all fail this test and go on to `rewrite_type_path`.
bool is_lone_self(const SyntaxPath& path) {
  return !path.leading_colon && path.segments.size() == 1 && path.segments[0].ident == "Self" &&
         path.segments[0].arguments.is_none();
}

class SelfTypeSubstituter {
 public:
  explicit SelfTypeSubstituter(const ParsedItem& item) {
    TokenSequence tokens;
    to_tokens(item.ident, tokens);
    to_tokens(split_generics(item.generics).type_args, tokens);
    // Parsing the printed tokens here makes a malformed self type panic before any part of the
    // item has been changed.
    self_tokens_ = to_tokens(parse_self_type(tokens));
  }

  void rewrite_generics(GenericParams& generics) {
    for (GenericParam& param : generics.params) {
      if (TypeParam* type_param = param.as<TypeParam>()) {
        for (TypeParamBound& bound : type_param->bounds) rewrite_bound(bound);
      }
    }
    if (generics.where_clause) {
      for (BoundPredicate& predicate : generics.where_clause->predicates)
        rewrite_predicate(predicate);
    }
  }

  void rewrite_predicate(BoundPredicate& predicate) {
    if (PredicateType* typed = predicate.type_predicate()) {
      rewrite_type(typed->bounded_type);
      for (TypeParamBound& bound : typed->bounds) rewrite_bound(bound);
    }
  }

  // A value path whose first segment is `Self` (no qualifier, no leading `::`); every `Self` in
  // it is rewritten.
  static bool starts_with_self(const ExpressionPath& path) {
    return !path.qself && !path.path.leading_colon && !path.path.segments.empty() &&
           path.path.segments[0].ident == "Self";
  }
  void rewrite_function_path(ExpressionPath& path) { rewrite_value_path(path); }

  void rewrite_field_types(ParsedItem& item) {
    if (StructBody* body = item.struct_body()) {
      rewrite_field_list(body->fields);
    } else if (EnumBody* body = item.enum_body()) {
      for (SyntaxVariant& variant : body->variants) rewrite_field_list(variant.fields);
    }
  }

 private:
  // The self type, every token at `span`, as a freshly parsed path type.
  SyntaxType self_type_spanned(Span span) const {
    // `set_stream_span` takes the sequence by value, so the stored tokens keep their own spans for
    // the next use.
    return parse_self_type(set_stream_span(self_tokens_, span));
  }

  void rewrite_field_list(FieldList& fields) {
    for (SyntaxField& field : fields.fields) rewrite_type(field.type);
  }

  void rewrite_type(SyntaxType& type) {
    if (TypePath* path_type = type.as<TypePath>()) {
      if (!path_type->qself && is_lone_self(path_type->path)) {
        // The span must be read before the assignment below, which destroys the path it belongs
        // to.
        const Span self_span = path_type->path.segments[0].ident.span();
        type = self_type_spanned(self_span);
        return;
      }
      rewrite_type_path(path_type->qself, path_type->path);
      return;
    }
    rewrite_type_children(type);
  }

  // Descends one level into a compound type. An array's length is an expression and may name
  // `Self` too: on `struct A`, `[u8; Self::LEN]` becomes `[u8; <A>::LEN]`.
  void rewrite_type_children(SyntaxType& type) {
    if (TypeArray* array = type.as<TypeArray>()) {
      rewrite_type(*array->elem);
      rewrite_expression(*array->len);
    } else if (TypeBareFn* bare_fn = type.as<TypeBareFn>()) {
      for (BareFnArg& arg : bare_fn->inputs) rewrite_type(*arg.type);
      if (bare_fn->output) rewrite_return_type(*bare_fn->output);
    } else if (TypeGroup* group = type.as<TypeGroup>()) {
      rewrite_type(*group->elem);
    } else if (TypeParen* paren = type.as<TypeParen>()) {
      rewrite_type(*paren->elem);
    } else if (TypeSlice* slice = type.as<TypeSlice>()) {
      rewrite_type(*slice->elem);
    } else if (TypePtr* pointer = type.as<TypePtr>()) {
      rewrite_type(*pointer->elem);
    } else if (TypeReference* reference = type.as<TypeReference>()) {
      rewrite_type(*reference->elem);
    } else if (TypeImplTrait* impl_trait = type.as<TypeImplTrait>()) {
      for (TypeParamBound& bound : impl_trait->bounds) rewrite_bound(bound);
    } else if (TypeTraitObject* object = type.as<TypeTraitObject>()) {
      for (TypeParamBound& bound : object->bounds) rewrite_bound(bound);
    } else if (TypeTuple* tuple = type.as<TypeTuple>()) {
      for (SyntaxType& elem : tuple->elems) rewrite_type(elem);
    }
    // Macro types, `_`, `!` and verbatim tokens are left as written.
  }

  void rewrite_return_type(ReturnType& output) { rewrite_type(*output.type); }

  // Type paths and value paths are rewritten alike.
  void rewrite_type_path(Boxed<QSelf>& qself, SyntaxPath& path) {
    // A path the user already qualified gets no second qualifier: in `<Self as Trait>::Out` only
    // the `Self` inside the brackets is replaced, by the next line. Segment arguments are walked
    // in either case.
    if (!qself) qualify_self_prefix(qself, path);
    if (qself) rewrite_type(*qself->type);
    rewrite_path_segments(path);
  }

  void rewrite_value_path(ExpressionPath& path) { rewrite_type_path(path.qself, path.path); }

  // Acts only on a path that starts with a plain `Self`. For `struct Foo<T>`, `Self::Item` has two
  // segments and ends up with the qualifier `<Foo<T>>`, a leading `::` and the single segment
  // `Item`.
  void qualify_self_prefix(Boxed<QSelf>& qself, SyntaxPath& path) {
    if (path.leading_colon || path.segments.empty() || path.segments[0].ident != "Self") return;
    if (path.segments.size() == 1) {
      expand_self_value_path(path);
      return;
    }
    // `Self::Name` becomes `<SELF>::Name`, the `::` after `>` being the one the user wrote.
    const Span self_span = path.segments[0].ident.span();
    QSelf qualifier;
    qualifier.lt = Punct::make("<", self_span);
    qualifier.type = Boxed<SyntaxType>(self_type_spanned(self_span));
    // No segment of this path lies inside the angle brackets, unlike in `<T as Trait>::Name`, so
    // the position is 0.
    qualifier.position = 0;
    qualifier.gt = Punct::make(">", self_span);
    qself = std::move(qualifier);
    // Erasing the `Self` segment hands back the `::` that followed it, which becomes the leading
    // colon.
    path.leading_colon = path.segments.erase_front();
  }

  // A bare `Self` in expression position: the self type's path with turbofish arguments.
  void expand_self_value_path(SyntaxPath& path) {
    const Span self_span = path.segments[0].ident.span();
    SyntaxType self_type = self_type_spanned(self_span);
    // `parse_self_type` has already checked that the result is a path type, so `as` finds one
    // here.
    path = std::move(self_type.as<TypePath>()->path);
    for (PathSegment& segment : path.segments) {
      AngleBracketedArgs* args = segment.arguments.angle_bracketed();
      // In an expression, the `<` of `Foo<T>` would be read as a comparison, so `Self` has to
      // become `Foo::<T>`. Without arguments there is nothing to separate, and plain `Foo` stays.
      if (args && !args->args.empty() && !args->turbofish) args->turbofish = Punct::make("::");
    }
  }

  void rewrite_path_segments(SyntaxPath& path) {
    for (PathSegment& segment : path.segments) rewrite_generic_arguments(segment.arguments);
  }

  void rewrite_generic_arguments(PathArguments& arguments) {
    // Angle brackets can hold a type (`Vec<Self>`) or an associated type binding (`Iterator<Item =
    // Self>`), while the parenthesized form covers `Fn(Self) -> Self`. Lifetimes stay as written.
    if (AngleBracketedArgs* angle = arguments.angle_bracketed()) {
      for (GenericArgument& arg : angle->args) {
        if (SyntaxType* type = arg.as<SyntaxType>()) {
          rewrite_type(*type);
        } else if (AssocType* binding = arg.as<AssocType>()) {
          rewrite_type(*binding->type);
        }
      }
    } else if (ParenthesizedArgs* paren = arguments.parenthesized()) {
      for (SyntaxType& input : paren->inputs) rewrite_type(input);
      if (paren->output) rewrite_return_type(*paren->output);
    }
  }

  // The trait's own path is never qualified, so a bound `Self` stays.
  void rewrite_bound(TypeParamBound& bound) {
    // The arguments of the trait are still walked: on `struct A`, the bound `Into<Self>` becomes
    // `Into<A>`. Bounds that are not traits, such as lifetimes, are skipped.
    if (TraitBound* trait = bound.trait()) rewrite_path_segments(trait->path);
  }

  void rewrite_expression(SyntaxExpr& expr) {
    if (ExprBinary* binary = expr.as<ExprBinary>()) {
      for (SyntaxExpr& operand : binary->operands) rewrite_expression(operand);
    } else if (ExprCall* call = expr.as<ExprCall>()) {
      rewrite_expression(*call->func);
      for (SyntaxExpr& arg : call->args) rewrite_expression(arg);
    } else if (ExprCast* cast = expr.as<ExprCast>()) {
      rewrite_expression(*cast->expr);
      rewrite_type(*cast->type);
    } else if (ExprField* field = expr.as<ExprField>()) {
      rewrite_expression(*field->base);
    } else if (ExprIndex* index = expr.as<ExprIndex>()) {
      rewrite_expression(*index->base);
      rewrite_expression(*index->index);
    } else if (ExprParen* paren = expr.as<ExprParen>()) {
      rewrite_expression(*paren->expr);
    } else if (ExprGroup* group = expr.as<ExprGroup>()) {
      rewrite_expression(*group->expr);
    } else if (ExpressionPath* path = expr.as<ExpressionPath>()) {
      rewrite_value_path(*path);
    } else if (ExprUnary* unary = expr.as<ExprUnary>()) {
      rewrite_expression(*unary->expr);
    }
    // Blocks, literals, macros, method calls, struct literals and the rest are left alone.
  }

  // Held as tokens rather than as a type because each replacement is parsed anew at a different
  // span.
  TokenSequence self_tokens_;
};

}  // namespace

void substitute_self_type(ParsedItem& item) {
  // The self type is captured before either rewrite, so both insert the same type.
  SelfTypeSubstituter substituter(item);
  substituter.rewrite_generics(item.generics);
  substituter.rewrite_field_types(item);
}

void substitute_self_in_attributes(const ParsedItem& item, ContainerAttrs& attributes,
                                   ContainerBody& body) {
  List<ExpressionPath*> paths;
  List<BoundList*> bound_lists;
  const auto collect_path = [&](ExpressionPath& path) {
    if (SelfTypeSubstituter::starts_with_self(path)) paths.push_back(&path);
  };
  const auto collect_bounds = [&](BoundList& bounds) {
    if (!bounds.empty()) bound_lists.push_back(&bounds);
  };
  const auto collect = [&](auto& attrs) {
    attrs.for_each_function_path(collect_path);
    attrs.for_each_bound_list(collect_bounds);
  };
  collect(attributes);
  if (ContainerBody::Enum* enum_body = body.as_enum()) {
    for (Variant& variant : enum_body->variants) {
      collect(variant.attributes);
      for (Field& field : variant.fields) collect(field.attributes);
    }
  } else if (ContainerBody::Struct* struct_body = body.as_struct()) {
    for (Field& field : struct_body->fields) collect(field.attributes);
  }
  // The self type is built only for an item that needs it.
  if (paths.empty() && bound_lists.empty()) return;
  SelfTypeSubstituter substituter(item);
  for (ExpressionPath* path : paths) substituter.rewrite_function_path(*path);
  for (BoundList* bounds : bound_lists) {
    for (BoundPredicate& predicate : *bounds) substituter.rewrite_predicate(predicate);
  }
}

}  // namespace tamro::internals
