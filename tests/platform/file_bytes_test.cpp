// Reading a whole file: read into memory, or a regular file mapped where
// asked, and given byte for byte from where its stream stands; what cannot be
// mapped is read to its real end; a file cut after it was read changes
// nothing, a mapped one cut is noted instead of ending the process; no read
// takes more than its bound; a failure carries the system's error code and
// its words.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "scratch_dir.hpp"
#include "vell/files.hpp"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vell::platform_test {
namespace {

using FileBytesTest = ScratchDir;

// Sizes around a page and around the first read buffer of a stream.
constexpr std::size_t kSizes[] = {1, 4095, 4096, 4097, 65535, 65536, 65537, (1u << 20) + 3};

TEST_F(FileBytesTest, RegularFilesAreReadOrMappedByteForByte) {
  for (const FileAccess access : {FileAccess::read, FileAccess::map}) {
    for (std::size_t size : kSizes) {
      const std::string expected = patternBytes(size);
      FileBytes bytes;
      ASSERT_FALSE(readWholeFile(write("file.bin", expected), bytes, kMostBinaryBytes, access))
          << size;
      EXPECT_EQ(bytes.isMapped(), access == FileAccess::map) << size;
      EXPECT_EQ(bytes.view(), expected) << size;
    }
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

// An input's first bytes are looked at before it is converted: read in
// pieces or whole, it still gives every byte once, from a file (mapped) and
// from a pipe (read) alike, whether it is shorter or longer than what was
// read ahead.
TEST_F(FileBytesTest, AnInputGivesItsBytesReadAheadAgain) {
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, InputFile::kHeadBytes,
                           InputFile::kHeadBytes + 1, std::size_t{300000}}) {
    const std::string expected = patternBytes(size);
    const std::string name = write("input.bin", expected);
    for (bool whole : {false, true}) {
      for (bool fromPipe : {false, true}) {
        SCOPED_TRACE(testing::Message() << size << (whole ? " whole" : " in pieces")
                                        << (fromPipe ? " from a pipe" : " from a file"));
        InputFile input;
        std::thread writer;
        std::FILE* stream = nullptr;
        if (fromPipe) {
          int ends[2];
          ASSERT_EQ(pipe(ends), 0);
          writer = std::thread([&expected, out = ends[1]] {
            std::size_t done = 0;
            while (done < expected.size()) {
              const ssize_t n = ::write(out, expected.data() + done, expected.size() - done);
              if (n <= 0) break;
              done += std::size_t(n);
            }
            ::close(out);
          });
          stream = fdopen(ends[0], "rb");
          input.adopt(stream);
        } else {
          ASSERT_TRUE(input.open(name));
        }
        ASSERT_TRUE(input.readAhead());
        EXPECT_EQ(input.head(), std::string_view(expected).substr(0, InputFile::kHeadBytes));
        std::string got;
        if (whole) {
          const std::optional<std::string_view> bytes = input.readWhole();
          ASSERT_TRUE(bytes);
          got = *bytes;
        } else {
          char piece[1000];
          while (const std::optional<std::size_t> n = input.read(piece, sizeof piece)) {
            if (*n == 0) break;
            got.append(piece, *n);
          }
        }
        if (writer.joinable()) writer.join();
        EXPECT_TRUE(got == expected) << got.size();
        input.close();
        if (stream != nullptr) std::fclose(stream);
      }
    }
  }
}

// A file that cannot be read says why, as a fault with the system's words.
TEST_F(FileBytesTest, AnInputThatCannotBeReadGivesTheSystemsReason) {
  InputFile missing;
  EXPECT_FALSE(missing.open(at("missing.txt")));
  EXPECT_EQ(missing.reason(), "No such file or directory");
  InputFile folder;
  ASSERT_TRUE(folder.open(at("")));
  EXPECT_FALSE(folder.readAhead());
  const Fault fault = folder.readFault();
  EXPECT_EQ(fault.kind(), FaultKind::inputNotOpened);
  EXPECT_EQ(fault.systemError(), EISDIR);
  EXPECT_EQ(fault.reason(), "Is a directory");
}

// Another process cuts the file (a program rewriting its output in place):
// bytes read into memory stay as they were; a mapping reads zeros past the new
// end, and says the file was cut, where the read would otherwise end the
// process with SIGBUS.
TEST_F(FileBytesTest, AFileCutAfterItWasReadChangesNothingAndAMappedOneIsNoted) {
  const std::string expected = patternBytes(3 * 65536 + 5);
  const std::string path = write("cut.bin", expected);
  FileBytes read;
  FileBytes mapped;
  ASSERT_FALSE(readWholeFile(path, read));
  ASSERT_FALSE(readWholeFile(path, mapped, kMostBinaryBytes, FileAccess::map));
  ASSERT_TRUE(mapped.isMapped());
  EXPECT_FALSE(mapped.wasCut());
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_EQ(read.view(), expected);
  EXPECT_FALSE(read.wasCut());
  const std::string_view view = mapped.view();
  ASSERT_EQ(view.size(), expected.size());
  EXPECT_EQ(view.substr(0, 100), expected.substr(0, 100));
  // Every page past the new end, the last one's last byte included.
  EXPECT_EQ(view.find_first_not_of('\0', 65536), std::string_view::npos);
  EXPECT_TRUE(mapped.wasCut());
  // A mapping made after the cut is watched afresh.
  FileBytes again;
  ASSERT_FALSE(
      readWholeFile(write("whole.bin", expected), again, kMostBinaryBytes, FileAccess::map));
  EXPECT_EQ(again.view(), expected);
  EXPECT_FALSE(again.wasCut());
}

// An input longer than the bound is refused once the bound is read, from a
// file, a pipe that never ends and a device of endless zeros alike: the
// fault a binary file gets is "larger than 4 GiB" (the bound lowered here
// from 4 GiB so that the test reads little).
TEST_F(FileBytesTest, NoReadTakesMoreThanItsBound) {
  constexpr std::uint64_t kBound = 100000;
  const std::string path = write("long.bin", patternBytes(kBound + 1));
  for (const FileAccess access : {FileAccess::read, FileAccess::map}) {
    FileBytes bytes;
    const std::optional<SystemError> error = readWholeFile(path, bytes, kBound, access);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->pastLimit);
    FileBytes exact;
    EXPECT_FALSE(readWholeFile(write("exact.bin", patternBytes(kBound)), exact, kBound, access));
    EXPECT_EQ(exact.view().size(), kBound);
  }
  // A pipe whose writer never stops (until the reader has gone), read ahead
  // first as the programs do.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const std::string chunk(4096, 'x');
    while (::write(ends[1], chunk.data(), chunk.size()) > 0) {
    }
    ::close(ends[1]);
  });
  std::FILE* pipeStream = fdopen(ends[0], "rb");
  ASSERT_NE(pipeStream, nullptr);
  for (const char* name : {"pipe", "/dev/zero"}) {
    InputFile input;
    if (std::string(name) == "pipe") {
      input.adopt(pipeStream);
    } else {
      ASSERT_TRUE(input.open(name));
    }
    ASSERT_TRUE(input.readAhead()) << name;
    EXPECT_FALSE(input.readWhole(kBound)) << name;
    const Fault fault = input.readFault();
    EXPECT_EQ(fault.kind(), FaultKind::damagedTooLarge) << name;
    EXPECT_NE(fault.message().find("larger than 4 GiB"), std::string::npos) << fault.message();
  }
  std::fclose(pipeStream);
  writer.join();
  std::signal(SIGPIPE, previous);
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
