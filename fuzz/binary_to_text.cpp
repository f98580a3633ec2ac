// Fuzz target: binary file to text source. Any bytes either stop with an
// error message or decompile into a text of the writer's frame, every group
// with as many keys and values as offset pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversions.hpp"

namespace {

bool attributeListsAgree(const vell::Group& root) {
  std::vector<const vell::Group*> pending{&root};
  while (!pending.empty()) {
    const vell::Group& group = *pending.back();
    pending.pop_back();
    const std::size_t n = group.keyOffsets.size();
    if (group.valueOffsets.size() != n || group.keys.size() != n || group.values.size() != n) {
      return false;
    }
    for (const vell::Group& child : group.children) pending.push_back(&child);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell::fuzzing;
  Decompiled decompiled;
  if (!decompileBinary({reinterpret_cast<const char*>(data), size}, decompiled)) {
    require(decompiled.stopMessage.rfind("Error: ", 0) == 0, "a stop without an error message");
    return 0;
  }
  const std::string& text = decompiled.text;
  require(text.rfind("XMLB ", 0) == 0, "the text does not start with the keyword");
  require(text.size() >= 3 && text.compare(text.size() - 3, 3, "}\r\n") == 0,
          "the text does not end with the root's closing line");
  require(attributeListsAgree(decompiled.root), "keys, values and offsets differ in count");
  return 0;
}
