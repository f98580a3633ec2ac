#include "text_writer.hpp"

#include <string_view>
#include <vector>

namespace vell {

namespace {

constexpr std::size_t kIndentPerLevel = 3;

void writeOpeningAndAttributes(OutputBuffer& out, const Group& group, std::size_t depth) {
  const std::size_t indent = kIndentPerLevel * depth;
  out.writeSpaces(indent);
  out.writeText(group.name);
  out.write(" {\r\n");
  // The attribute count is the number of offset pairs; a text missing for one
  // is written empty.
  const std::size_t count = group.keyOffsets.size();
  for (std::size_t i = 0; i < count; ++i) {
    out.writeSpaces(indent);
    out.writeText(i < group.keys.size() ? group.keys[i] : std::string_view{});
    out.write(" = ");
    out.writeText(i < group.values.size() ? group.values[i] : std::string_view{});
    out.write(" ;\r\n");
  }
}

}  // namespace

void writeTextSource(OutputBuffer& out, const Group& root) {
  out.write("XMLB ");
  writeGroupText(out, root, 0);
}

void writeGroupText(OutputBuffer& out, const Group& group, std::size_t depth) {
  struct Frame {
    const Group* group;
    std::size_t nextChild;
  };
  // The depth of a frame is `depth` plus its distance from the bottom.
  std::vector<Frame> stack{{&group, 0}};
  writeOpeningAndAttributes(out, group, depth);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::size_t level = depth + stack.size() - 1;
    if (top.nextChild < top.group->children.size()) {
      const Group& child = top.group->children[top.nextChild++];
      writeOpeningAndAttributes(out, child, level + 1);
      stack.push_back({&child, 0});
      continue;
    }
    out.writeSpaces(kIndentPerLevel * level);
    out.write("}\r\n");
    stack.pop_back();
    // Every child's closing line is followed by an empty line.
    if (!stack.empty()) out.write("\r\n");
  }
}

}  // namespace vell
