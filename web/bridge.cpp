// What the page needs beyond the library's C interface: a binary file as
// JSON in the mapping of vell_json, handed over as one malloc'd block.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "vell/c_fault.hpp"
#include "vell/vell.h"
#include "vell_json.hpp"

// worker.js reads these structs from the module's memory at these offsets.
static_assert(offsetof(vell_fault, line) == 8 && offsetof(vell_fault, position) == 16 &&
                  offsetof(vell_fault, message) == 24 && offsetof(vell_fault, own_message) == 152 &&
                  offsetof(vell_fault, reason) == 280 && sizeof(vell_fault) == 408,
              "worker.js: FAULT_LINE, FAULT_POSITION, FAULT_MESSAGE, FAULT_SIZE");
static_assert(offsetof(vell_warning, line) == 8 && offsetof(vell_warning, column) == 16 &&
                  offsetof(vell_warning, position) == 24 && offsetof(vell_warning, message) == 32 &&
                  offsetof(vell_warning, mended_by_format) == 40 &&
                  offsetof(vell_warning, replacement) == 44 && sizeof(vell_warning) == 56,
              "worker.js: WARNING_LINE, WARNING_COLUMN, WARNING_POSITION, WARNING_MESSAGE, "
              "WARNING_MENDED, WARNING_REPLACEMENT, WARNING_SIZE");
static_assert(sizeof(vell_bytes) == 8 && sizeof(vell_string) == 8, "worker.js: two 32-bit words");

extern "C" EMSCRIPTEN_KEEPALIVE vell_code vell_web_json(const char* binary, size_t size,
                                                        vell_reading reading, vell_bytes* out,
                                                        vell_fault* fault) {
  if (out) *out = vell_bytes{nullptr, 0};
  // Refused as the library's own C functions refuse them.
  if (!binary && size != 0) {
    vell_fault_describe(VELL_INVALID_ARGUMENT, 0, fault);
    return VELL_INVALID_ARGUMENT;
  }
  try {
    vell::Result<std::string> json = vell::json::binaryToJson(
        size ? std::string_view(binary, size) : std::string_view(),
        reading == VELL_READ_LENIENT ? vell::Reading::lenient : vell::Reading::strict);
    if (!json) return vell::reportToC(json.fault(), fault);
    return vell::handOverToC(*json, out, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(vell::Fault(vell::FaultKind::outOfMemory), fault);
  }
}
