/// The unity groups that `build.rs` compiles the engine in, in the order they start, the costliest
/// first, each a list of sources under `engine/src`. `tests/engine_sources.rs` reads it too: the
/// folders that one group joins compile together as one unit there, so that whichever group a
/// source of them lands in compiles alike.
///
/// Eight groups of about a second each (g++ 12 at the script's flags, 0.9 to 1.15 s with all
/// eight at once). Each group parses its headers again, about a quarter of a second, so the
/// fewer groups the less CPU time in all, which is what few cores wait for; the longest group is
/// what many cores wait for. Eight such groups end in whole rounds on two, four and eight cores;
/// a ninth would cost a header parse more and a third round on four cores, and seven would make
/// the longest group longer still. A group of an upper layer parses the headers of the layers
/// below anyway, so the entries and the bridge join the front end's lighter half and the
/// containers join the printer and lexer at almost no cost. Each node source goes with its parser,
/// which instantiates the copy, move and destroy code the nodes generate anyway. The type parser,
/// the costliest source, takes only the two smallest syntax sources beside it; the three light
/// enum representations of the serializing side go with the deserializing generator, so that
/// the group of the generation support and the rest of the serializing side is not much longer.
const GROUPS: &[&[&str]] = &[
    &[
        "de/adjacent_tagging.cpp",
        "de/de.cpp",
        "de/dispatch.cpp",
        "de/enum_.cpp",
        "de/enum_externally.cpp",
        "de/enum_internally.cpp",
        "de/enum_untagged.cpp",
        "de/identifier.cpp",
        "de/identifier_visitor.cpp",
        "de/map_visit.cpp",
        "de/missing_fields.cpp",
        "de/struct_.cpp",
        "de/tuple.cpp",
        "de/unit_structs.cpp",
        "de/visitor_frame.cpp",
        "ser/enum_externally.cpp",
        "ser/enum_internally.cpp",
        "ser/enum_untagged.cpp",
    ],
    &[
        "gen/bound.cpp",
        "gen/code_fragments.cpp",
        "gen/const_block.cpp",
        "gen/quote.cpp",
        "gen/usage_markers.cpp",
        "gen/values.cpp",
        "ser/adjacent_tagging.cpp",
        "ser/dispatch.cpp",
        "ser/enum_.cpp",
        "ser/field_stmts.cpp",
        "ser/flatten_variant.cpp",
        "ser/ser.cpp",
        "ser/serialize_with.cpp",
        "ser/struct_bodies.cpp",
    ],
    &[
        "syntax/lexer.cpp",
        "syntax/literal.cpp",
        "syntax/printer.cpp",
        "syntax/quote.cpp",
        "syntax/unicode_tables.cpp",
        "base/arena.cpp",
        "base/list.cpp",
    ],
    &[
        "syntax/parse_expr.cpp",
        "syntax/ast_expr_nodes.cpp",
        "syntax/attribute_args.cpp",
        "syntax/parse_stream.cpp",
        "syntax/token_buffer.cpp",
        "syntax/tokens.cpp",
    ],
    &[
        "internals/ast.cpp",
        "internals/attr_container.cpp",
        "internals/attr_field.cpp",
        "internals/attr_keys.cpp",
        "internals/attr_variant.cpp",
        "internals/check.cpp",
        "internals/checked_model.cpp",
        "internals/receiver.cpp",
    ],
    &[
        "internals/attr_readers.cpp",
        "internals/attr_slots.cpp",
        "internals/attr_types.cpp",
        "internals/case.cpp",
        "internals/ctxt.cpp",
        "internals/name.cpp",
        "internals/private_path.cpp",
        "internals/respan.cpp",
        "lib.cpp",
        "bridge/codec.cpp",
        "bridge/entry.cpp",
    ],
    &[
        "syntax/parse_item.cpp",
        "syntax/ast.cpp",
        "syntax/ast_type_nodes.cpp",
    ],
    &[
        "syntax/parse_type.cpp",
        "syntax/compile_error.cpp",
        "syntax/generics.cpp",
    ],
];
