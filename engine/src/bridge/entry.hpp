#pragma once

// The one function the Rust half calls. Its result is handed to `sink` exactly once before it
// returns: the output token buffer (see bridge/codec.hpp) with status `tamro_status_ok`, or the
// panic message with status `tamro_status_panicked`. No exception ever leaves it.

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

typedef void (*tamro_engine_sink)(void* context, const unsigned char* data, std::size_t length);

enum { tamro_derive_serialize = 0, tamro_derive_deserialize = 1 };
enum { tamro_status_ok = 0, tamro_status_panicked = 1 };

// Visible although the engine builds with hidden visibility: the one symbol called from outside.
[[gnu::visibility("default")]] int tamro_engine_expand(std::uint32_t kind,
                                                       const unsigned char* input,
                                                       std::size_t input_length,
                                                       tamro_engine_sink sink,
                                                       void* context) noexcept;
}

namespace tamro::bridge {

// Runs `body` and hands its result, or the message of whatever it threw, to `sink`; returns the
// status. The exception barrier of `tamro_engine_expand`, exposed for its tests.
int run_guarded(std::string (*body)(void*), void* body_context, tamro_engine_sink sink,
                void* sink_context) noexcept;

}  // namespace tamro::bridge
