#include "bridge/entry.hpp"

#include <exception>
#include <string_view>
#include <utility>

#include "base/panic.hpp"
#include "bridge/codec.hpp"
#include "lib.hpp"
#include "syntax/compile_error.hpp"

namespace tamro::bridge {

namespace {

struct Call {
  std::uint32_t kind;
  std::string_view input;
};

std::string expand_call(void* context) {
  const Call& call = *static_cast<const Call*>(context);
  if (call.kind != tamro_derive_serialize && call.kind != tamro_derive_deserialize) {
    panic("tamro_derive bridge: unknown derive kind " + std::to_string(call.kind));
  }
  // The tokens point into the input, which outlives this call.
  const DecodedBuffer decoded = decode_token_buffer(call.input);
  syntax::TokenSequence output;
  if (decoded.too_deep) {
    output = syntax::compile_error_tokens(syntax::CompileError("token groups nested more than " +
                                                                   std::to_string(max_group_depth) +
                                                                   " levels deep are not supported",
                                                               *decoded.too_deep));
  } else if (call.kind == tamro_derive_serialize) {
    output = derive_serialize_from_buffer(decoded.tokens);
  } else {
    output = derive_deserialize_from_buffer(decoded.tokens);
  }
  return encode_tokens(output, /*text_runs=*/true);
}

// Being `noexcept`, this keeps a throwing sink from landing in a handler of `run_guarded`, which
// would call the sink a second time.
void send(tamro_engine_sink sink, void* context, std::string_view bytes) noexcept {
  sink(context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

int run_guarded(std::string (*body)(void*), void* body_context, tamro_engine_sink sink,
                void* sink_context) noexcept {
  // Each handler hands its message over while the exception object, which owns the text, is
  // still alive; the sink copies it, so nothing needs to outlive the handler.
  try {
    const std::string result = body(body_context);
    send(sink, sink_context, result);
    return tamro_status_ok;
  } catch (const Panic& p) {
    send(sink, sink_context, p.message());
  } catch (const std::exception& e) {
    send(sink, sink_context, e.what());
  } catch (...) {
    send(sink, sink_context, "tamro_derive engine: unknown C++ exception");
  }
  return tamro_status_panicked;
}

}  // namespace tamro::bridge

extern "C" int tamro_engine_expand(std::uint32_t kind, const unsigned char* input,
                                   std::size_t input_length, tamro_engine_sink sink,
                                   void* context) noexcept {
  tamro::bridge::Call call{kind, {reinterpret_cast<const char*>(input), input_length}};
  return tamro::bridge::run_guarded(tamro::bridge::expand_call, &call, sink, context);
}
