// Document::load: a file opened by its name gives what the same bytes give
// to Document::open, keeps them for as long as the document lives, and
// turns every file that cannot be read into a fault with the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "binary_builder.hpp"
#include "document_text.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

namespace fs = std::filesystem;

class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("vell-load-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string at(std::string_view name) const { return (dir_ / name).string(); }
  std::string write(std::string_view name, std::string_view bytes) const {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return at(name);
  }

 private:
  fs::path dir_;
};

TEST_F(Load, AnswersAsOpenDoesForTheSameBytes) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  using testing::BinaryBuilder;
  using testing::kNone;
  const Case cases[] = {
      {"the layout example", testing::cfgExampleBinary()},
      {"empty", ""},
      {"eleven bytes", std::string(11, '\1')},
      {"root with a sibling", BinaryBuilder().header().words({24, 40, kNone, 0}).text("a").bytes()},
      {"pairs into the pool",
       BinaryBuilder().header().words({24, kNone, kNone, 1}).text("a").text("b").bytes()},
  };
  for (const Case& c : cases) {
    const Result<Document> loaded = Document::load(write("file.bin", c.bytes));
    const Result<Document> opened = Document::open(c.bytes);
    ASSERT_EQ(loaded.ok(), opened.ok()) << c.what;
    if (!opened) {
      EXPECT_EQ(loaded.fault(), opened.fault()) << c.what;
      continue;
    }
    EXPECT_EQ(testing::documentText(*loaded), testing::documentText(*opened)) << c.what;
  }
}

TEST_F(Load, FilesThatCannotBeReadGiveTheSystemsReason) {
  fs::create_directories(at("folder.bin"));
  struct Case {
    const char* what;
    std::string path;
    int systemError;  // 0: any
  };
  const Case cases[] = {
      {"a missing file", at("missing.bin"), ENOENT},
      {"a folder", at("folder.bin"), EISDIR},
      {"a file in a missing folder", at("missing/file.bin"), ENOENT},
      {"an empty name", "", ENOENT},
  };
  for (const Case& c : cases) {
    const Result<Document> document = Document::load(c.path);
    ASSERT_FALSE(document) << c.what;
    const Fault& fault = document.fault();
    EXPECT_EQ(fault.kind(), FaultKind::inputNotOpened) << c.what;
    EXPECT_EQ(fault.message(), "Error: Input file could not be opened") << c.what;
    EXPECT_FALSE(fault.isDataFault()) << c.what;
#ifndef _WIN32
    EXPECT_EQ(fault.systemError(), c.systemError) << c.what;
    EXPECT_EQ(fault.reason(), std::generic_category().message(c.systemError)) << c.what;
#endif
  }
  // A name with a zero byte in it would open another file: refused.
  const std::string real = write("real.bin", testing::cfgExampleBinary());
  const Result<Document> cut = Document::load(real + std::string(1, '\0') + "more");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.fault().kind(), FaultKind::inputNotOpened);
}

TEST_F(Load, TheDocumentKeepsTheBytesItRead) {
  const std::string binary = testing::cfgExampleBinary();
  const std::string path = write("kept.bin", binary);
  Result<Document> loaded = Document::load(path);
  ASSERT_TRUE(loaded);
  Document document = std::move(*loaded);
  const Group item = *document.root().children().begin();
  const std::string expected = testing::documentText(document);

#ifndef _WIN32
  // The file changed to a folder: loading it again fails, while the open
  // document still reads the bytes it was given.
  fs::remove(path);
  fs::create_directories(path);
  const Result<Document> again = Document::load(path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.fault().kind(), FaultKind::inputNotOpened);
  EXPECT_EQ(again.fault().systemError(), EISDIR);
#endif
  Document moved = std::move(document);
  EXPECT_EQ(testing::documentText(moved), expected);
  EXPECT_EQ(item.attribute("id"), "1");
  EXPECT_EQ(moved.root().find("item/sub"), *item.children().begin());
}

// A program that writes its output in place cuts the file a document was
// loaded from, then writes other bytes: the document reads what it loaded
// (once the file's pages were mapped, reading them after the cut ended the
// process with SIGBUS).
TEST_F(Load, AFileCutOrRewrittenAfterLoadingChangesNothing) {
  const std::string path = write("cut.bin", testing::cfgExampleBinary());
  const Result<Document> loaded = Document::load(path);
  ASSERT_TRUE(loaded);
  const std::string expected = testing::documentText(*loaded);
  const std::optional<Group> sub = loaded->root().find("item/sub");
  ASSERT_TRUE(sub);
  write("cut.bin", "");
  EXPECT_EQ(testing::documentText(*loaded), expected);
  EXPECT_EQ(sub->name(), "sub");
  write("cut.bin", std::string(4096, '\xff'));
  EXPECT_EQ(testing::documentText(*loaded), expected);
}

}  // namespace
}  // namespace vell
