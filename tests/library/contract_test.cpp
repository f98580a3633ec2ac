// What a caller may and may not do with a document and a result: the
// overloads that would leave views dangling do not exist for a temporary,
// nothing that cannot fail throws, a moved-from document can be destroyed
// and assigned to, and the mistakes the headers check stop a debug build
// with a message. Built as C++17 and with assertions on, as a caller's debug
// build is.
#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "binary_builder.hpp"
#include "vell/vell.hpp"

#ifdef NDEBUG
#error "built without NDEBUG: the assertions of the headers are what is tested"
#endif

namespace vell {
namespace {

template <typename Bytes, typename = void>
struct CanOpen : std::false_type {};
template <typename Bytes>
struct CanOpen<Bytes, std::void_t<decltype(Document::open(std::declval<Bytes>()))>>
    : std::true_type {};

// Bytes that outlive the call open; a string about to die does not.
static_assert(CanOpen<std::string&>::value);
static_assert(CanOpen<const std::string&>::value);
static_assert(CanOpen<std::string_view>::value);
static_assert(CanOpen<const char*>::value);
static_assert(!CanOpen<std::string>::value);
static_assert(!CanOpen<std::string&&>::value);
static_assert(!CanOpen<const std::string&&>::value);
static_assert(!CanOpen<std::pmr::string>::value);

template <typename D, typename = void>
struct CanTakeRoot : std::false_type {};
template <typename D>
struct CanTakeRoot<D, std::void_t<decltype(std::declval<D>().root())>> : std::true_type {};
template <typename D, typename = void>
struct CanWalk : std::false_type {};
template <typename D>
struct CanWalk<D, std::void_t<decltype(std::declval<D>().groups())>> : std::true_type {};

// Groups of a document held in a variable; none of one about to die, as
// Document::open(bytes).value().root() would give.
static_assert(CanTakeRoot<Document&>::value && CanTakeRoot<const Document&>::value);
static_assert(!CanTakeRoot<Document>::value && !CanTakeRoot<Document&&>::value);
static_assert(CanWalk<const Document&>::value && !CanWalk<Document>::value);
static_assert(!CanTakeRoot<decltype(*std::declval<Result<Document>>())>::value);

// Nothing that reads an open document can fail.
static_assert(std::is_nothrow_move_constructible_v<Document>);
static_assert(std::is_nothrow_move_assignable_v<Document>);
static_assert(noexcept(std::declval<const Document&>().root()));
static_assert(noexcept(std::declval<const Document&>().groups()));
static_assert(noexcept(std::declval<const Group&>().find("a/b")));
static_assert(noexcept(std::declval<const Group&>().children("a").size()));
static_assert(noexcept(*std::declval<const GroupRange&>().begin()));
static_assert(noexcept(*std::declval<const Result<int>&>()));
static_assert(noexcept(std::declval<const Group&>().parent()));
static_assert(noexcept(std::declval<const Group&>().nextSibling()));
static_assert(noexcept(std::declval<const Fault&>().position()));

TEST(Contract, AMovedFromDocumentCanBeDestroyedAndAssignedTo) {
  const std::string binary = testing::cfgExampleBinary();
  Result<Document> first = Document::open(binary);
  ASSERT_TRUE(first);
  Document kept = std::move(*first);
  {
    // Moved from twice over, then destroyed at the end of the block.
    Document again = std::move(kept);
    kept = std::move(again);
  }
  EXPECT_EQ(kept.root().name(), "cfg");
  Result<Document> second = Document::open(binary);
  ASSERT_TRUE(second);
  Document target = std::move(*second);
  Document source = std::move(target);
  target = std::move(source);  // assigned to after the move
  EXPECT_EQ(target.groupCount(), 5u);
  source = std::move(target);  // a moved-from document assigned to again
  EXPECT_EQ(source.root().child("item")->attribute("id"), "1");
}

using ContractDeathTest = ::testing::Test;

TEST_F(ContractDeathTest, MistakesStopADebugBuildWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string binary = testing::cfgExampleBinary();
  Result<Document> opened = Document::open(binary);
  ASSERT_TRUE(opened);
  Document document = std::move(*opened);
  Document taken = std::move(document);
  EXPECT_DEATH((void)document.root(), "moved-from Document");
  EXPECT_DEATH((void)document.groups(), "moved-from Document");
  EXPECT_DEATH((void)document.groupCount(), "moved-from Document");
  EXPECT_EQ(taken.groupCount(), 5u);

  const Result<int> fault = Fault(FaultKind::binaryBlank);
  const Result<int> value = 7;
  EXPECT_DEATH((void)*fault, "value\\(\\) of a result that holds a fault");
  EXPECT_DEATH((void)value.fault(), "fault\\(\\) of a result that holds a value");
  EXPECT_EQ(value.value(), 7);
  EXPECT_EQ(fault.fault().kind(), FaultKind::binaryBlank);
}

// value() checks in every build: a fault is a clear failure, not undefined
// behaviour.
TEST(Contract, ValueOfAFaultThrowsWithTheFault) {
  const Result<int> fault = Fault(FaultKind::binaryBlank);
  try {
    (void)fault.value();
    ADD_FAILURE() << "value() of a fault returned";
  } catch (const BadResultAccess& error) {
    EXPECT_EQ(error.fault().kind(), FaultKind::binaryBlank);
    EXPECT_NE(std::string(error.what()).find("Error: Input file blank"), std::string::npos);
  }
  EXPECT_THROW((void)Result<std::string>(Fault(FaultKind::textBlank)).value(), std::logic_error);
}

// Handles made without a document, or ranges of one, are empty, not a crash.
TEST(Contract, ADefaultChildRangeIsEmpty) {
  const ChildRange none{};
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(none.begin() == none.end());
  const AttributeRange noAttributes{};
  EXPECT_TRUE(noAttributes.empty());
  EXPECT_TRUE(noAttributes.begin() == noAttributes.end());
  const GroupRange noGroups{};
  EXPECT_TRUE(noGroups.empty());
}

// Walking up and across: parent, next sibling and the place in document
// order, which Document::group gives back.
TEST(Contract, GroupsKnowTheirParentAndNextSibling) {
  const std::string binary = testing::cfgExampleBinary();
  const Result<Document> document = Document::open(binary);
  ASSERT_TRUE(document);
  const Group root = document->root();
  EXPECT_FALSE(root.parent());
  EXPECT_FALSE(root.nextSibling());
  EXPECT_EQ(root.index(), 0u);
  std::size_t seen = 0;
  for (const Group group : document->groups()) {
    EXPECT_EQ(document->group(group.index()), group);
    ++seen;
    for (const Group child : group.children()) {
      EXPECT_EQ(child.parent(), group);
      EXPECT_EQ(child.depth(), group.depth() + 1);
    }
    const ChildRange children = group.children();
    std::optional<Group> walked =
        children.empty() ? std::nullopt : std::optional(*children.begin());
    for (const Group child : children) {
      ASSERT_EQ(walked, child);
      walked = walked->nextSibling();
    }
    EXPECT_FALSE(walked);
  }
  EXPECT_EQ(seen, document->groupCount());
  EXPECT_FALSE(document->group(document->groupCount()));
}

}  // namespace
}  // namespace vell
