/*
 * Turns a broken list use into a panic, keeping the string building out of the header.
 */
#include "base/list.hpp"

#include <string>

#include "base/panic.hpp"

namespace tamro {

void list_fault(const char* what) { panic(std::string("internal error: ") + what); }

}  // namespace tamro
