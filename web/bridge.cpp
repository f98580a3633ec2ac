// What the page needs beyond the library's C interface: a binary file as
// JSON in the mapping of vell_json, handed over as one malloc'd block.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "c_interface/c_fault.hpp"
#include "vell/vell.h"
#include "vell_json.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE vell_code vell_web_json(const char* binary, size_t size,
                                                         vell_reading reading, vell_bytes* out,
                                                         vell_fault* fault) {
  *out = vell_bytes{nullptr, 0};
  try {
    vell::Result<std::string> json = vell::json::binaryToJson(
        size ? std::string_view(binary, size) : std::string_view(),
        reading == VELL_READ_LENIENT ? vell::Reading::lenient : vell::Reading::strict);
    if (!json) return vell::detail::reportToC(json.fault(), fault);
    char* block = static_cast<char*>(std::malloc(json->size() + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, json->data(), json->size());
    *out = vell_bytes{block, json->size()};
    return vell::detail::reportToC(std::nullopt, fault);
  } catch (const std::bad_alloc&) {
    return vell::detail::reportToC(vell::Fault(vell::FaultKind::outOfMemory), fault);
  }
}
