#pragma once
// A compact, unambiguous picture of a tree for comparing in tests:
//   "name" ["key"="value" ...] { child child }

#include <string>

#include "shared/group.hpp"

namespace vell::testing {

inline std::string dumpTree(const Group& group) {
  std::string out = "\"" + std::string(group.name) + "\"";
  if (!group.keys.empty()) {
    out += " [";
    for (std::size_t i = 0; i < group.keys.size(); ++i) {
      out += (i ? " \"" : "\"") + std::string(group.keys[i]) + "\"=\"" +
             std::string(group.values[i]) + "\"";
    }
    out += "]";
  }
  if (!group.children.empty()) {
    out += " {";
    for (const Group& child : group.children) out += " " + dumpTree(child);
    out += " }";
  }
  return out;
}

}  // namespace vell::testing
