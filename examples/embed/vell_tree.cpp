// vell_tree FILE: prints every group of a binary file in document order (a
// group, then its attributes, then its children): the group's path from the
// root, names joined by "/", then one line per attribute, "  key = value".
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>
#include <vell/vell.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vell_tree FILE\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::cerr << vell::Fault(vell::FaultKind::inputNotOpened).message() << '\n';
    return 1;
  }
  const vell::Result<vell::Document> document = vell::Document::open(bytes);
  if (!document) {
    std::cerr << document.fault().message() << '\n';
    return 1;
  }

  // Depth first without recursion: each entry is a group's path and the
  // children of it still to print.
  struct Level {
    std::string path;
    vell::ChildRange::iterator next, end;
  };
  std::vector<Level> stack;
  auto print = [&](vell::Group group, std::string path) {
    std::cout << path << '\n';
    for (vell::Attribute attribute : group.attributes()) {
      std::cout << "  " << attribute.key << " = " << attribute.value << '\n';
    }
    const vell::ChildRange children = group.children();
    stack.push_back({std::move(path), children.begin(), children.end()});
  };
  const vell::Group root = document->root();
  print(root, std::string(root.name()));
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.end) {
      stack.pop_back();
      continue;
    }
    const vell::Group child = *level.next++;
    print(child, level.path + "/" + std::string(child.name()));
  }
  return std::cout.flush() ? 0 : 1;
}
