// Fuzz target: reading a binary file in place. Any bytes either give a fault
// or a document whose every group can be walked through the public
// accessors, without recursion: every text is a view into the bytes given
// (or empty), ranges count what they hold, attribute(key) and child(name)
// find the first match, and the walk meets exactly groupCount() groups.
#include "vell/document.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "checks.hpp"

namespace {

using vell::fuzzing::require;

// Lookups by key and name scan their group: only so many are tried per
// group, so that a large input does not take quadratic time.
constexpr std::size_t kLookupsPerGroup = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vell::Result<vell::Document> document = vell::Document::open(bytes);
  if (!document) {
    require(document.fault().message().rfind("Error: ", 0) == 0,
            "a fault without an error message");
    return 0;
  }
  const auto inBytes = [&](std::string_view text) {
    return text.empty() || (text.data() >= bytes.data() &&
                            text.data() + text.size() < bytes.data() + bytes.size() &&
                            text.data()[text.size()] == '\0');
  };

  std::size_t groups = 0;
  std::vector<vell::Group> pending{document->root()};
  while (!pending.empty()) {
    const vell::Group group = pending.back();
    pending.pop_back();
    ++groups;
    require(inBytes(group.name()), "a name outside the bytes");

    std::size_t pairs = 0;
    for (const vell::Attribute attribute : group.attributes()) {
      require(inBytes(attribute.key) && inBytes(attribute.value), "a text outside the bytes");
      if (pairs++ < kLookupsPerGroup) {
        std::optional<std::string_view> first;
        for (const vell::Attribute earlier : group.attributes()) {
          if (earlier.key == attribute.key) {
            first = earlier.value;
            break;
          }
        }
        require(group.attribute(attribute.key) == first, "attribute(key) is not the first match");
      }
    }
    require(pairs == group.attributes().size(), "the attribute count differs from the pairs");
    require(group.attributes().empty() == (pairs == 0), "empty() differs from the count");

    std::vector<vell::Group> children;
    for (const vell::Group child : group.children()) {
      if (children.size() < kLookupsPerGroup) {
        std::optional<vell::Group> first;
        for (const vell::Group earlier : group.children()) {
          if (earlier.name() == child.name()) {
            first = earlier;
            break;
          }
        }
        require(group.child(child.name()) == first, "child(name) is not the first match");
      }
      children.push_back(child);
    }
    require(group.children().empty() == children.empty(), "empty() differs from the children");
    require(groups + pending.size() + children.size() <= document->groupCount(),
            "more groups than the document counts");
    // Last child on top, so that groups are met in document order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  require(groups == document->groupCount(), "the walk missed groups");
  return 0;
}
