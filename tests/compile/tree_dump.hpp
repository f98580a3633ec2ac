#pragma once
// A compact, unambiguous picture of a text tree for comparing in tests:
//   "name" ["key"="value" ...] { child child }

#include <optional>
#include <string>
#include <vector>

#include "compile/text_tree.hpp"
#include "vell/fault.hpp"

namespace vell::testing {

inline std::string dumpTree(const detail::TextTree& tree) {
  auto text = [&](std::uint32_t id) { return "\"" + std::string(tree.strings.at(id)) + "\""; };
  std::string out;
  std::vector<std::uint32_t> openEnds;
  for (std::uint32_t i = 0; i < tree.groups.size(); ++i) {
    while (!openEnds.empty() && openEnds.back() <= i) {
      out += " }";
      openEnds.pop_back();
    }
    const detail::TextGroup& group = tree.groups[i];
    if (i != 0) out += " ";
    out += text(group.name);
    if (group.attributeCount != 0) {
      out += " [";
      for (std::uint32_t a = 0; a < group.attributeCount; ++a) {
        const detail::TextAttribute& attribute = tree.attributes[group.firstAttribute + a];
        out += (a ? " " : "") + text(attribute.key) + "=" + text(attribute.value);
      }
      out += "]";
    }
    if (group.end > i + 1) {
      out += " {";
      openEnds.push_back(group.end);
    }
  }
  for (std::size_t i = 0; i < openEnds.size(); ++i) out += " }";
  return out;
}

// The tree as a picture, or the fault as "line: message".
inline std::string describe(const std::optional<Fault>& fault, const detail::TextTree& tree) {
  if (fault) return std::to_string(fault->line()) + ": " + fault->message();
  return dumpTree(tree);
}

}  // namespace vell::testing
