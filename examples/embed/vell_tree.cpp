// vell_tree FILE [PATH]: prints every group of a binary file in document
// order (a group, then its attributes, then its children): the group's path
// from the root, names joined by "/", then one line per attribute,
// "  key = value". With PATH ("audio/channel"), only the group found there
// (the first of each name on the way) and the groups below it.
//
// A fault is one line on standard error, "FILE: MESSAGE (REASON)", and the
// status is 1.
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vell/vell.hpp>

namespace {

int fail(const std::string& file, const std::string& message, const std::string& reason = {}) {
  std::cerr << file << ": " << message;
  if (!reason.empty()) std::cerr << " (" << reason << ')';
  std::cerr << '\n';
  return 1;
}

int printTree(const std::string& file, const char* path) {
  // The document keeps the file's bytes (mapped where the system allows).
  const vell::Result<vell::Document> document = vell::Document::load(file);
  if (!document) return fail(file, document.fault().message(), document.fault().reason());

  // The names from the root down to the group printed last, one per depth;
  // above a group found by PATH, the names PATH followed.
  std::vector<std::string_view> names{document->root().name()};
  vell::Group top = document->root();
  if (path != nullptr) {
    const std::optional<vell::Group> found = top.find(path);
    if (!found) return fail(file, std::string("no group at ") + path);
    top = *found;
    for (std::string_view rest = path;;) {
      const std::size_t slash = rest.find('/');
      names.push_back(rest.substr(0, slash));
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  }
  for (const vell::Group group : top.subtree()) {
    names.resize(group.depth());
    names.push_back(group.name());
    for (std::size_t i = 0; i < names.size(); ++i) std::cout << (i == 0 ? "" : "/") << names[i];
    std::cout << '\n';
    for (const vell::Attribute attribute : group.attributes()) {
      std::cout << "  " << attribute.key << " = " << attribute.value << '\n';
    }
  }
  return std::cout.flush() ? 0 : fail(file, "standard output could not be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: vell_tree FILE [PATH]\n";
    return 1;
  }
  try {
    return printTree(argv[1], argc == 3 ? argv[2] : nullptr);
  } catch (const std::exception& error) {  // out of memory for a path, say
    return fail(argv[1], error.what());
  }
}
