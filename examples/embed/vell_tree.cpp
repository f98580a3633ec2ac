// vell_tree FILE [PATH]: prints every group of a binary file in document
// order (a group, then its attributes, then its children): the group's path
// as find() takes it back ("audio/channel[1]"; paths start below the root,
// whose line is "(root) NAME"), then one line per attribute, "  key = value".
// With PATH ("audio/channel"), only the group found there (the first of each
// name on the way) and the groups below it.
//
// A fault is one line on standard error, "FILE: MESSAGE (REASON)", and the
// status is 1.
#include <exception>
#include <iostream>
#include <optional>
#include <string>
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

  vell::Group top = document->root();
  if (path != nullptr) {
    const std::optional<vell::Group> found = top.find(path);
    if (!found) return fail(file, std::string("no group at ") + path);
    top = *found;
  }
  for (const vell::Group group : top.subtree()) {
    if (group.parent()) {
      std::cout << group.path() << '\n';
    } else {
      std::cout << "(root) " << group.name() << '\n';
    }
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
