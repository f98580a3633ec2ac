// Converting into memory the caller provides: the same bytes as converting
// into a string, room asked for once and exactly, nothing asked for when the
// input is at fault, and no room to be had is running out of memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vell/vell.hpp"

namespace vell {
namespace {

class RecordingMemory final : public OutputMemory {
 public:
  explicit RecordingMemory(bool give = true) : give_(give) {}
  char* take(std::uint64_t size) override {
    sizes.push_back(size);
    if (!give_) return nullptr;
    // One byte more than asked for, to show that nothing is written past it.
    storage.assign(std::size_t(size) + 1, '#');
    return storage.data();
  }
  std::string output() const { return storage.substr(0, storage.size() - 1); }

  std::vector<std::uint64_t> sizes;
  std::string storage;

 private:
  bool give_;
};

std::string exampleText() {
  std::ifstream in(std::string(VELL_EXAMPLES_DIR) + "/config.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputMemory, BothDirectionsWriteTheSameBytesAsIntoAString) {
  const std::string text = exampleText();
  const Result<std::string> binary = compile(text);
  ASSERT_TRUE(binary);
  for (const bool compiling : {true, false}) {
    RecordingMemory memory;
    const std::optional<Fault> fault =
        compiling ? compileInto(text, memory) : decompileInto(*binary, memory);
    ASSERT_FALSE(fault) << fault->message();
    const std::string& expected = compiling ? *binary : text;
    ASSERT_EQ(memory.sizes, std::vector<std::uint64_t>{expected.size()});
    EXPECT_EQ(memory.output(), expected);
    EXPECT_EQ(memory.storage.back(), '#');
  }
}

TEST(OutputMemory, NothingIsTakenForAFaultyInput) {
  RecordingMemory memory;
  EXPECT_EQ(compileInto("XMLB r {\n}\n}", memory),
            Fault::atLineWithReason(FaultKind::bracketCount, 3,
                                    "the root group closed at line 2; this closing line has no "
                                    "group to close"));
  EXPECT_EQ(decompileInto(std::string(11, '\0'), memory), Fault(FaultKind::damagedTooShort));
  EXPECT_TRUE(memory.sizes.empty());
}

TEST(OutputMemory, NoRoomIsOutOfMemory) {
  const std::string text = exampleText();
  RecordingMemory none(false);
  EXPECT_EQ(compileInto(text, none), Fault(FaultKind::outOfMemory));
  EXPECT_EQ(decompileInto(*compile(text), none), Fault(FaultKind::outOfMemory));
  EXPECT_EQ(none.sizes.size(), 2u);
}

}  // namespace
}  // namespace vell
