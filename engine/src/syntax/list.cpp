/*
 * Prefixes the message with `internal error: ` and passes it to `panic`.
 */
#include "syntax/list.hpp"

#include <string>

#include "panic.hpp"

namespace tamro::syntax {

void list_fault(const char* what) { panic(std::string("internal error: ") + what); }

}  // namespace tamro::syntax
