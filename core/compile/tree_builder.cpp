// TreeBuilder: the same flat tree the text reader fills, built from calls.
// Each open group's attributes wait on one stack while it is open (its
// children's come and go above them) and become the group's run in the tree
// when it closes.
#include "vell/tree_builder.hpp"

#include <new>
#include <stdexcept>
#include <vector>

#include "compile.hpp"
#include "format/layout.hpp"
#include "text_tree.hpp"

namespace vell {

namespace detail {

struct TreeBuild {
  struct OpenGroup {
    std::uint32_t group;
    std::size_t firstPair;  // on `pairs`
  };

  TextTree tree;
  std::vector<OpenGroup> open;
  std::vector<TextAttribute> pairs;
  std::uint64_t recordBytes = 0;
  bool rootClosed = false;

  std::optional<Fault> grow(std::uint64_t bytes) {
    recordBytes += bytes;
    if (!recordsFit(recordBytes)) return Fault(FaultKind::tooLarge);
    return std::nullopt;
  }
};

}  // namespace detail

namespace {

void refuseZeroBytes(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw std::logic_error("vell::TreeBuilder: a string with a zero byte cannot be stored");
  }
}

}  // namespace

TreeBuilder::TreeBuilder() : build_(std::make_unique<detail::TreeBuild>()) {}
TreeBuilder::TreeBuilder(TreeBuilder&&) noexcept = default;
TreeBuilder& TreeBuilder::operator=(TreeBuilder&&) noexcept = default;
TreeBuilder::~TreeBuilder() = default;

std::optional<Fault> TreeBuilder::openGroup(std::string_view name) {
  detail::TreeBuild& build = *build_;
  if (build.rootClosed) throw std::logic_error("vell::TreeBuilder: a group after the root");
  refuseZeroBytes(name);
  try {
    if (auto fault = build.grow(detail::kRecordFixedSize)) return fault;
    const auto id = std::uint32_t(build.tree.groups.size());
    build.tree.groups.push_back({build.tree.strings.intern(name), 0, 0, 0});
    build.open.push_back({id, build.pairs.size()});
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::optional<Fault> TreeBuilder::attribute(std::string_view key, std::string_view value) {
  detail::TreeBuild& build = *build_;
  if (build.open.empty()) throw std::logic_error("vell::TreeBuilder: an attribute with no group");
  refuseZeroBytes(key);
  refuseZeroBytes(value);
  try {
    if (auto fault = build.grow(detail::kPairSize)) return fault;
    build.pairs.push_back({build.tree.strings.intern(key), build.tree.strings.intern(value)});
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

void TreeBuilder::renameGroup(std::string_view name) {
  detail::TreeBuild& build = *build_;
  if (build.open.empty()) throw std::logic_error("vell::TreeBuilder: no group to rename");
  refuseZeroBytes(name);
  build.tree.groups[build.open.back().group].name = build.tree.strings.intern(name);
}

void TreeBuilder::closeGroup() {
  detail::TreeBuild& build = *build_;
  if (build.open.empty()) throw std::logic_error("vell::TreeBuilder: no group to close");
  const detail::TreeBuild::OpenGroup group = build.open.back();
  detail::TextGroup& entry = build.tree.groups[group.group];
  entry.firstAttribute = std::uint32_t(build.tree.attributes.size());
  entry.attributeCount = std::uint32_t(build.pairs.size() - group.firstPair);
  entry.end = std::uint32_t(build.tree.groups.size());
  build.tree.attributes.append(build.pairs.data() + group.firstPair,
                               build.pairs.data() + build.pairs.size());
  build.pairs.resize(group.firstPair);
  build.open.pop_back();
  build.rootClosed = build.open.empty();
}

std::size_t TreeBuilder::openGroups() const noexcept { return build_->open.size(); }

bool TreeBuilder::complete() const noexcept { return build_->rootClosed; }

std::optional<Fault> TreeBuilder::finish(ByteSink& sink) {
  if (!build_->rootClosed) throw std::logic_error("vell::TreeBuilder: the tree is not complete");
  try {
    return detail::writeCompiled(build_->tree, sink);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
