#pragma once
// An open document printed as the text writer prints a binary file, from the
// public accessors alone and with a stack of its own: what decompiling the
// same bytes must give.

#include <string>
#include <string_view>
#include <vector>

#include "vell/document.hpp"

namespace vell::testing {

inline std::string documentText(const Document& document) {
  std::string out = "XMLB ";
  // Every line feed, also one inside a text, is written as CR LF.
  const auto put = [&out](std::string_view text) {
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
  };
  struct Open {
    ChildRange::iterator next;
    ChildRange::iterator end;
  };
  std::vector<Open> stack;
  const auto open = [&](const Group& group) {
    const std::string indent(3 * stack.size(), ' ');
    out += indent;
    put(group.name());
    out += " {\r\n";
    for (const Attribute attribute : group.attributes()) {
      out += indent;
      put(attribute.key);
      out += " = ";
      put(attribute.value);
      out += " ;\r\n";
    }
    const ChildRange children = group.children();
    stack.push_back({children.begin(), children.end()});
  };
  open(document.root());
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next != top.end) {
      const Group child = *top.next++;
      open(child);
      continue;
    }
    stack.pop_back();
    out.append(3 * stack.size(), ' ');
    out += stack.empty() ? "}\r\n" : "}\r\n\r\n";
  }
  return out;
}

}  // namespace vell::testing
