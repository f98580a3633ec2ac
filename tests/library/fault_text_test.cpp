// Every kind's message is the one users know, and every kind has a name of
// its own for scripts.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fault_texts.hpp"
#include "vell/fault.hpp"

namespace vell {
namespace {

TEST(FaultText, EveryKindSaysWhatUsersKnowAndHasItsOwnName) {
  std::set<std::string> names;
  for (int number = 0; number <= int(FaultKind::sameFile); ++number) {
    const auto kind = FaultKind(number);
    SCOPED_TRACE(number);
    const Fault fault(kind, 7);
    EXPECT_EQ(fault.message(), testing::expectedMessage(kind, 7));
    char cut[10];
    const std::size_t written = fault.writeMessage(cut, sizeof cut);
    EXPECT_EQ(std::string(cut, written), fault.message().substr(0, sizeof cut));
    EXPECT_TRUE(names.insert(std::string(fault.kindName())).second) << fault.kindName();
  }
  // A number that names no kind still reads as a fault, never past a table.
  EXPECT_EQ(Fault(FaultKind(int(FaultKind::sameFile) + 1)).message(), "Error: Unknown fault");
}

}  // namespace
}  // namespace vell
