// Running out of memory at any point of a conversion gives the out-of-memory
// fault, never an exception or a crash, and leaks nothing (the sanitizer
// build checks that at exit).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "failing_allocator.hpp"
#include "new_replaceable.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

// A small tree with attributes both before and after child groups.
const std::string kText =
    "XMLB root {\r\nfirst = 1 ;\r\n   child {\r\n   key = value ;\r\n      leaf {\r\n      }\r\n"
    "   late = 2 ;\r\n   }\r\n\r\nafter = child ;\r\n   other {\r\n   }\r\nlast = 3 ;\r\n}\r\n";

// Runs `attempt` with allocation 1, 2, 3... failing, until a run makes no
// more allocations than the one that was to fail. Every failing run must
// report the fault; gives the number of failing runs.
std::uint64_t failEachAllocationInTurn(const std::function<bool(bool& faultWasMemory)>& attempt) {
  for (std::uint64_t n = 1;; ++n) {
    bool faultWasMemory = false;
    testing::failAllocation(n);
    bool succeeded = false;
    try {
      succeeded = attempt(faultWasMemory);
    } catch (...) {
      testing::stopFailing();
      ADD_FAILURE() << "an exception escaped at allocation " << n;
      return n;
    }
    const std::uint64_t made = testing::stopFailing();
    if (made < n) {
      EXPECT_TRUE(succeeded) << "no allocation failed, yet the call failed (run " << n << ")";
      return n - 1;
    }
    EXPECT_FALSE(succeeded) << "allocation " << n << " failed, yet the call succeeded";
    EXPECT_TRUE(faultWasMemory) << "allocation " << n << " failed with another fault";
  }
}

TEST(OutOfMemory, CompileReportsItAtEveryAllocation) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const Result<std::string> expected = compile(kText);
  ASSERT_TRUE(expected);
  const std::uint64_t runs = failEachAllocationInTurn([](bool& faultWasMemory) {
    const Result<std::string> binary = compile(kText);
    if (!binary) faultWasMemory = binary.fault().kind() == FaultKind::outOfMemory;
    return binary.ok();
  });
  EXPECT_GE(runs, 3u);
}

TEST(OutOfMemory, DecompileReportsItAtEveryAllocation) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const Result<std::string> binary = compile(kText);
  ASSERT_TRUE(binary);
  const std::uint64_t runs = failEachAllocationInTurn([&](bool& faultWasMemory) {
    const Result<std::string> text = decompile(*binary);
    if (!text) faultWasMemory = text.fault().kind() == FaultKind::outOfMemory;
    return text.ok();
  });
  EXPECT_GE(runs, 2u);
}

TEST(OutOfMemory, OpeningADocumentReportsItAtEveryAllocation) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const Result<std::string> binary = compile(kText);
  ASSERT_TRUE(binary);
  const std::uint64_t runs = failEachAllocationInTurn([&](bool& faultWasMemory) {
    const Result<Document> document = Document::open(*binary);
    if (!document) faultWasMemory = document.fault().kind() == FaultKind::outOfMemory;
    return document.ok() && document->root().child("child")->attribute("late") == "2";
  });
  EXPECT_GE(runs, 1u);
}

}  // namespace
}  // namespace vell
