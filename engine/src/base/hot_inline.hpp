#pragma once

// For the few accessors that lexing and parsing call several times per token. The derive is
// built at -Og, which inlines no call on its own, and as position-independent code, where a call
// to an inline function of a header goes through the procedure linkage table: without the
// attribute, a one-line test of the current token costs a call, a stub and a return.
#define TAMRO_HOT_INLINE [[gnu::always_inline]] inline
