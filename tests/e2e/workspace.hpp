#pragma once
// The base of every test: a fresh temporary directory to run the programs
// in, removed afterwards, with helpers for its files and for judging a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"
#include "programs.hpp"

namespace vell::e2e {

// Files in the source tree's fixture folder.
std::string readFixture(std::string_view name);

// A binary file written as a table of "offset | bytes | meaning" rows (hex
// offset and bytes); each row must start where the one before it ended.
std::string readHexFixture(std::string_view name);

// Little-endian 32-bit words and zero-terminated strings, for building
// binary files by hand.
std::string words(std::initializer_list<std::uint32_t> values);
std::string zeroEnded(std::string_view text);
inline constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path at(std::string_view name) const { return dir_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Every file and folder below the directory, as relative names.
  std::set<std::string> listing() const;

  ProcessResult run(Program program, const std::vector<std::string>& args) const {
    return runProgram(program, dir_, args);
  }

 private:
  std::filesystem::path dir_;
};

// Names each case of a parameterised test after its `name` member.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

// The run ended by itself with status 0, wrote nothing to standard error,
// and printed exactly `console`.
::testing::AssertionResult ranAndPrinted(const ProcessResult& result, const std::string& console);

// Byte-for-byte equality of two files' contents, showing where they part.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected);

}  // namespace vell::e2e

// Cases that rely on POSIX file system features (links, devices, modes).
#define VELL_SKIP_UNDER_EMULATOR()                                                 \
  do {                                                                             \
    if (::vell::e2e::underEmulator()) GTEST_SKIP() << "needs a POSIX file system"; \
  } while (false)
