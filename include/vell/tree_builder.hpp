#pragma once
// Building a binary file from a tree given group by group, as another
// format's reader (JSON, a language's own objects) meets it. The strings are
// copied as they come, so what they were read from may be reused at once.
// The file is the one compiling the same tree's text source gives.
//
//   vell::TreeBuilder tree;
//   tree.openGroup("game");                // the root
//   tree.attribute("title", "Vell Quest");
//   tree.openGroup("window");              // a child of the root
//   tree.attribute("width", "800");
//   tree.closeGroup();
//   tree.closeGroup();
//   std::string binary;
//   vell::StringSink sink(binary);
//   if (std::optional<vell::Fault> fault = tree.finish(sink)) ...
//
// Compiles as C++17.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "export.h"
#include "fault.hpp"
#include "stream.hpp"

namespace vell {

namespace detail {
struct TreeBuild;
}  // namespace detail

class VELL_API TreeBuilder {
 public:
  TreeBuilder();
  TreeBuilder(TreeBuilder&&) noexcept;
  TreeBuilder& operator=(TreeBuilder&&) noexcept;
  ~TreeBuilder();

  // Opens a group as the next child of the innermost open group; the first
  // group opened is the root. Fails with FaultKind::tooLarge when the file
  // would pass what its 32-bit offsets address, or outOfMemory.
  [[nodiscard]] std::optional<Fault> openGroup(std::string_view name);
  // Adds an attribute to the innermost open group, after the ones it has
  // (also after some of its children were given). Fails as openGroup does.
  [[nodiscard]] std::optional<Fault> attribute(std::string_view key, std::string_view value);
  // Gives the innermost open group another name: for a format that may name
  // a group after its attributes or children.
  void renameGroup(std::string_view name);
  // Closes the innermost open group.
  void closeGroup();
  // The groups opened and not yet closed.
  [[nodiscard]] std::size_t openGroups() const noexcept;
  // Whether the root has been opened and closed: the tree is whole.
  [[nodiscard]] bool complete() const noexcept;

  // Writes the binary file to `sink`; the builder is spent then. Fails with
  // tooLarge when the file would pass 4 GiB, outOfMemory, or the sink's
  // writeFault().
  [[nodiscard]] std::optional<Fault> finish(ByteSink& sink);

  // A string holding a zero byte, which the file cannot store, and calls out
  // of order (a group or attribute with no group open after the root has
  // closed, a close with none open, finish before the tree is complete)
  // throw std::logic_error: the caller checks them first.

 private:
  std::unique_ptr<detail::TreeBuild> build_;
};

}  // namespace vell
