// Reading a whole file: a regular file is mapped and given byte for byte from
// where its stream stands; what cannot be mapped is read to its real end; a
// failure carries the system's error code and its words.

#include "platform/file_bytes.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "scratch_dir.hpp"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vell::platform_test {
namespace {

using FileBytesTest = ScratchDir;

// Sizes around a page and around the first read buffer of a stream.
constexpr std::size_t kSizes[] = {1, 4095, 4096, 4097, 65535, 65536, 65537, (1u << 20) + 3};

TEST_F(FileBytesTest, RegularFilesAreMappedByteForByte) {
  for (std::size_t size : kSizes) {
    const std::string expected = patternBytes(size);
    FileBytes bytes;
    ASSERT_FALSE(readWholeFile(write("file.bin", expected), bytes)) << size;
    EXPECT_TRUE(bytes.isMapped()) << size;
    EXPECT_EQ(bytes.view(), expected) << size;
  }
}

TEST_F(FileBytesTest, AnEmptyFileGivesNoBytesAndNoMapping) {
  FileBytes bytes;
  ASSERT_FALSE(readWholeFile(write("empty.bin", ""), bytes));
  EXPECT_FALSE(bytes.isMapped());
  EXPECT_TRUE(bytes.view().empty());
  std::FILE* stream = std::fopen(at("empty.bin").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  ASSERT_FALSE(readWholeStream(stream, bytes));
  EXPECT_TRUE(bytes.view().empty());
  std::fclose(stream);
}

TEST_F(FileBytesTest, AStreamGivesTheBytesFromItsPositionOn) {
  const std::string expected = patternBytes(70000);
  const std::string name = write("file.bin", expected);
  struct Case {
    const char* what;
    long seekTo;
    std::size_t from;
  };
  for (const Case& c : {Case{"at the start", 0, 0}, Case{"moved on", 4097, 4097},
                        Case{"at the end", 70000, 70000}}) {
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::setvbuf(stream, nullptr, _IONBF, 0);  // as the programs open their input
    std::fseek(stream, c.seekTo, SEEK_SET);
    FileBytes bytes;
    ASSERT_FALSE(readWholeStream(stream, bytes)) << c.what;
    EXPECT_EQ(bytes.view(), expected.substr(c.from)) << c.what;
    std::fclose(stream);
  }
}

TEST_F(FileBytesTest, TheBytesOutliveAMoveAndTheStreamThatGaveThem) {
  const std::string expected = patternBytes(5000);
  FileBytes moved;
  {
    std::FILE* stream = std::fopen(write("file.bin", expected).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    FileBytes bytes;
    ASSERT_FALSE(readWholeStream(stream, bytes));
    std::fclose(stream);
    moved = std::move(bytes);
    EXPECT_TRUE(bytes.view().empty());
  }
  EXPECT_EQ(moved.view(), expected);
}

#if !defined(_WIN32)

TEST_F(FileBytesTest, AMissingFileGivesTheSystemsCodeAndWords) {
  FileBytes bytes;
  const std::optional<SystemError> error = readWholeFile(at("missing.bin"), bytes);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ENOENT);
  EXPECT_EQ(systemErrorText(*error), "No such file or directory");
}

TEST_F(FileBytesTest, AFolderIsRefusedAsTheSystemRefusesToReadIt) {
  FileBytes bytes;
  const std::optional<SystemError> error = readWholeFile(at(""), bytes);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, EISDIR);
  EXPECT_EQ(systemErrorText(*error), "Is a directory");
}

// A pipe cannot be mapped: it is read until its writer closes it, however
// its length falls against the buffer's growth.
TEST_F(FileBytesTest, APipeIsReadToItsEnd) {
  for (std::size_t size :
       {std::size_t{0}, std::size_t{65536}, std::size_t{65537}, std::size_t{300000}}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string expected = patternBytes(size);
    std::thread writer([&] {
      std::size_t done = 0;
      while (done < expected.size()) {
        const ssize_t n = ::write(ends[1], expected.data() + done, expected.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
      }
      ::close(ends[1]);
    });
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    FileBytes bytes;
    const std::optional<SystemError> error = readWholeStream(stream, bytes);
    writer.join();
    std::fclose(stream);
    ASSERT_FALSE(error) << size;
    EXPECT_FALSE(bytes.isMapped());
    EXPECT_EQ(bytes.view(), expected) << size;
  }
}

#endif

#if defined(__linux__)
// A regular file that says it is empty but is not: it is read, not trusted.
TEST(FileBytes, AFileThatUnderstatesItsSizeIsReadToItsRealEnd) {
  FileBytes bytes;
  ASSERT_FALSE(readWholeFile("/proc/self/status", bytes));
  EXPECT_FALSE(bytes.isMapped());
  EXPECT_NE(bytes.view().find("Name:"), std::string_view::npos);
}
#endif

}  // namespace
}  // namespace vell::platform_test
