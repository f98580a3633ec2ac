// A new output file may be read and written by everyone, as narrowed by the
// file-creation mask the program inherits.

#include <sys/stat.h>

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

struct ModeCase {
  std::string name;
  mode_t mask;
  mode_t mode;
  bool compile;
};

// Sets the mask for the children started while it lives.
class MaskGuard {
 public:
  explicit MaskGuard(mode_t mask) : previous_(umask(mask)) {}
  ~MaskGuard() { umask(previous_); }
  MaskGuard(const MaskGuard&) = delete;
  MaskGuard& operator=(const MaskGuard&) = delete;

 private:
  mode_t previous_;
};

class NewOutputMode : public Workspace, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(NewOutputMode, FollowsTheMask) {
  VELL_SKIP_UNDER_EMULATOR();
  const ModeCase& c = GetParam();
  write("in", c.compile ? readFixture("layout_example.txt") : readHexFixture("layout_example.hex"));
  ProcessResult result;
  {
    MaskGuard mask(c.mask);
    result =
        c.compile ? run(Program::twoWay, {"-c", "in", "out"}) : run(Program::twoWay, {"in", "out"});
  }
  ASSERT_TRUE(ranAndPrinted(
      result,
      opening(Program::twoWay) + (c.compile ? compiled("in", "out") : decompiled("in", "out"))));
  struct stat info {};
  ASSERT_EQ(stat(at("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(TwoWay, NewOutputMode,
                         ::testing::Values(ModeCase{"CompileNoMask", 0, 0666, true},
                                           ModeCase{"CompileGroupMask", 027, 0640, true},
                                           ModeCase{"DecompileNoMask", 0, 0666, false},
                                           ModeCase{"DecompileOwnerOnly", 077, 0600, false}),
                         ByName{});

}  // namespace
}  // namespace vell::e2e
