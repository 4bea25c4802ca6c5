/// The unity groups that `build.rs` compiles the engine in, in the order they start, the costliest
/// first, each a list of sources under `engine/src`. `tests/engine_sources.rs` reads it too: the
/// folders that one group joins compile together as one unit there, so that whichever group a
/// source of them lands in compiles alike.
///
/// Eight groups of about one second each (g++ 12 at the script's flags): a group costs the headers
/// it parses, a quarter of a second, besides its sources, so few groups cost few cores little,
/// while the longest group is what many cores wait for. Eight keep both near their best: on two
/// to eight cores they end in whole rounds, and none takes much longer than the type parser, the
/// costliest source, takes with the two small sources beside it. A group of a layer above parses
/// the headers of the layers below anyway, so the entries and the bridge join the front end's
/// lighter half and the containers join the printer, at no cost to speak of. The node sources
/// generate the copy, move and destroy code that their parsers instantiate anyway: each goes
/// with its parser. The three light enum representations of the serializing side balance the
/// deserializing generator's group against that of the generation support with the rest of the
/// serializing side.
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
