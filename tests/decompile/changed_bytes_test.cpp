// Bytes changed after they were checked: a document reads the caller's
// bytes whenever asked, and a shared mapping or a caller's buffer may hold
// something else by then. Every read stays inside the bytes, whatever they
// hold now. The buffers here are sized exactly, so that the address
// sanitizer's build catches a read one byte past them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "binary_builder.hpp"
#include "decompile/binary_walk.hpp"
#include "decompile/text_writer.hpp"
#include "format/layout.hpp"
#include "recording_sink.hpp"
#include "vell/document.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;

// The root takes five records (pairs in the first, fourth and fifth), then
// comes one child: the same file as in the document tests.
std::string recordsOfOneGroup() { return testing::rootOverFiveRecords(); }

void setWord(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
  detail::storeLittleEndian32(bytes.data() + at, value);
}

bool inside(std::string_view text, const std::vector<char>& bytes) {
  return text.empty() ||
         (text.data() >= bytes.data() && text.data() + text.size() <= bytes.data() + bytes.size());
}

// Every group as "path:name(key=value,...)", each text checked to lie in
// `bytes` and each path to lead back to its group.
std::string readEverything(const Document& document, const std::vector<char>& bytes) {
  std::string out;
  for (const Group group : document.groups()) {
    EXPECT_TRUE(inside(group.name(), bytes));
    const std::string path = group.path();
    EXPECT_EQ(document.root().find(path), group) << path;
    out += path + ":" + std::string(group.name()) + "(";
    std::size_t pairs = 0;
    for (const Attribute attribute : group.attributes()) {
      EXPECT_TRUE(inside(attribute.key, bytes) && inside(attribute.value, bytes));
      out += (pairs++ != 0 ? "," : "") + std::string(attribute.key) + "=" +
             std::string(attribute.value);
    }
    EXPECT_EQ(pairs, group.attributes().size());
    out += ") ";
  }
  return out;
}

struct ChangedCase {
  const char* what;
  std::string file;
  std::function<void(std::vector<char>&)> change;
  const char* expected;  // what readEverything gives after the change; the root's path is ""
};

TEST(ChangedBytes, DocumentsReadOnlyInsideTheBytesAfterAChange) {
  const std::string cfg = testing::cfgExampleBinary();  // the pool runs from 0x78 to 0x9B
  const ChangedCase cases[] = {
      {"nothing changed", cfg, [](std::vector<char>&) {},
       ":cfg(mode=fast) item[0]:item(id=1) item[0]/sub[0]:sub() item[0]/sub[1]:sub(id=2) "
       "item[1]:item(mode=slow) "},
      {"the last byte is no longer zero: the last string runs to the end", cfg,
       [](std::vector<char>& b) { b.back() = 'A'; },
       ":cfg(mode=fast) item[0]:item(id=1) item[0]/sub[0]:sub() item[0]/sub[1]:sub(id=2) "
       "item[1]:item(mode=slowA) "},
      {"the last two zero bytes gone: \"slow\" no longer follows a zero byte", cfg,
       [](std::vector<char>& b) { b[0x95] = b[0x9A] = 'A'; },
       ":cfg(mode=fast) item[0]:item(id=1) item[0]/sub[0]:sub() "
       "item[0]/sub[1]:sub(id=2AslowA) item[1]:item(mode=) "},
      {"every zero byte of the pool gone", cfg,
       [](std::vector<char>& b) {
         for (std::size_t at = 0x78; at < b.size(); ++at) {
           if (b[at] == '\0') b[at] = '_';
         }
       },
       ":cfg_mode_fast_item_id_1_sub_2_slow_(=) [0]:(=) [0]/[0]:() [0]/[1]:(=) [1]:(=) "},
      {"offsets moved past the end and before the pool", cfg,
       [](std::vector<char>& b) {
         setWord(b, 0x30, 0xFFFFFFF0u);  // the first item's key
         setWord(b, 0x5C, 0x10);         // the second sub's value
       },
       ":cfg(mode=fast) item[0]:item(=1) item[0]/sub[0]:sub() item[0]/sub[1]:sub(id=) "
       "item[1]:item(mode=slow) "},
      {"a count grown: the group still reads as many pairs as it had", cfg,
       [](std::vector<char>& b) { setWord(b, 0x2C, 0x7FFFFFFFu); },
       ":cfg(mode=fast) item[0]:item(id=1) item[0]/sub[0]:sub() item[0]/sub[1]:sub(id=2) "
       "item[1]:item(mode=slow) "},
      {"a count grown in a group's first record: its later records' words read as pairs",
       recordsOfOneGroup(), [](std::vector<char>& b) { setWord(b, 20, 0x7FFFFFFFu); },
       ":c(a=b,r=,=,r=) d:d(a=c) "},
      // The search for the next pair steps 16 bytes at a time, as over
      // records without pairs: words of the root's records read as counts
      // and pairs, and the child's one pair, with no record left in its
      // group, reads as empty.
      {"every count shrunk to 0: nothing is read past a group's records", recordsOfOneGroup(),
       [](std::vector<char>& b) {
         for (const std::size_t record : {8, 32, 48, 64, 96, 120}) setWord(b, record + 12, 0);
       },
       ":c(a=a,c=,=,b=b) d:d(=) "},
      {"every count negative", recordsOfOneGroup(),
       [](std::vector<char>& b) {
         for (const std::size_t record : {8, 32, 48, 64, 96, 120})
           setWord(b, record + 12, 0x80000001u);
       },
       ":c(a=a,c=,=,b=b) d:d(=) "},
  };
  for (const ChangedCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> bytes(c.file.begin(), c.file.end());
    Result<Document> document =
        Document::open(std::string_view(bytes.data(), bytes.size()), Reading::lenient);
    ASSERT_TRUE(document.ok());
    c.change(bytes);
    EXPECT_EQ(readEverything(*document, bytes), c.expected);
  }
}

// The text writer reads the strings as the walk meets their groups: the
// last one runs to the end of the file once its zero byte is gone.
TEST(ChangedBytes, TheTextWriterStopsAtTheEndOfTheFile) {
  const std::string cfg = testing::cfgExampleBinary();
  std::vector<char> bytes(cfg.begin(), cfg.end());
  detail::BinaryFile file;
  ASSERT_FALSE(detail::checkBinaryFile(std::string_view(bytes.data(), bytes.size()), file));
  bytes.back() = '\n';
  testing::RecordingSink sink;
  ASSERT_FALSE(detail::writeTextSourceTo(file, sink));
  std::string expected = testing::kCfgExampleText;
  expected.replace(expected.find("slow"), 4, "slow\r\n");
  EXPECT_EQ(sink.text, expected);
}

// A visitor that grows the first count of each group's records before its pairs
// are read, as a writer into the same buffer would between the walk and the
// reading of the pairs.
class GrowsCounts final : public detail::GroupVisitor {
 public:
  explicit GrowsCounts(std::vector<char>& bytes) : bytes_(bytes) {}
  void group(const detail::WalkedGroup& group, std::size_t) override {
    // The first record's count now claims far more than the group holds.
    setWord(bytes_, group.firstRecord + detail::kRecordAttributeCount, 0x7FFFFFFFu);
    std::uint64_t pairs = 0;
    detail::forEachPair(file, group, [&](std::uint32_t, std::uint32_t) { ++pairs; });
    seen.push_back(pairs);
    fits.push_back((group.recordsEnd - group.firstRecord - detail::kRecordFixedSize) /
                   detail::kPairSize);
  }
  void closed(std::uint32_t, std::size_t, std::uint32_t, bool) override {}

  detail::BinaryFile file;
  std::vector<std::uint64_t> seen;
  std::vector<std::uint64_t> fits;

 private:
  std::vector<char>& bytes_;
};

TEST(ChangedBytes, PairsAreReadOnlyInsideTheGroupsRecordsWhenACountGrows) {
  const std::string binary = recordsOfOneGroup();
  std::vector<char> bytes(binary.begin(), binary.end());
  GrowsCounts visitor(bytes);
  ASSERT_FALSE(detail::checkBinaryFile(std::string_view(bytes.data(), bytes.size()), visitor.file));
  ASSERT_FALSE(detail::walkBinaryFile(visitor.file, visitor));
  // The root's records span 112 bytes: 12 pairs' room after the first
  // record's fixed words; the child's one record, 1.
  EXPECT_EQ(visitor.seen, (std::vector<std::uint64_t>{12, 1}));
  EXPECT_EQ(visitor.seen, visitor.fits);
}

}  // namespace
}  // namespace vell
