// Every cut and every single-byte change of a few sound files, through every
// reading the library offers. Strict reading refuses the file or gives the
// programs' text for it; the document, check and decompiling agree on which
// it is; and what strict decompiling writes compiles back to itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "damaged_variants.hpp"
#include "file_contents.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

std::vector<std::string> soundFiles() {
  std::vector<std::string> files;
  for (const std::filesystem::path& source :
       {std::filesystem::path(VELL_EXAMPLES_DIR) / "config.txt",
        std::filesystem::path(VELL_FIXTURE_DIR) / "layout_example.txt"}) {
    const Result<std::string> binary = compile(testing::readFile(source));
    if (binary) files.push_back(*binary);
  }
  return files;
}

TEST(Damage, EveryCutAndChangeIsRefusedOrReadAsTheProgramsReadIt) {
  const std::vector<std::string> files = soundFiles();
  ASSERT_EQ(files.size(), 2u);
  std::size_t refused = 0, read = 0;
  for (const std::string& sound : files) {
    const std::vector<std::string> variants = testing::damagedVariants(sound);
    for (std::size_t i = 0; i < variants.size(); ++i) {
      SCOPED_TRACE("variant " + std::to_string(i));
      const std::string& bytes = variants[i];
      const Result<std::string> strict = decompile(bytes);
      const Result<std::string> lenient = decompile(bytes, Reading::lenient);
      const Result<Document> document = Document::open(bytes);
      const Result<Findings> found = check(bytes);
      ASSERT_TRUE(found);
      if (strict) {
        ++read;
        // Sound: the programs' text, and it compiles back to a file of the
        // same text.
        ASSERT_TRUE(lenient);
        EXPECT_EQ(*strict, *lenient);
        ASSERT_TRUE(document);
        const Result<std::string> again = compile(*strict);
        ASSERT_TRUE(again);
        const Result<std::string> text = decompile(*again);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, *strict);
        if (found->form == Form::binary) {
          EXPECT_FALSE(found->fault);
        }
        continue;
      }
      ++refused;
      const Fault& fault = strict.fault();
      if (fault.kind() == FaultKind::notTextable) {
        // The file is sound; a string of it is not for the text form.
        EXPECT_TRUE(document);
        EXPECT_FALSE(fault.reason().empty());
        continue;
      }
      ASSERT_FALSE(document);
      EXPECT_EQ(document.fault(), fault);
      // A binary file by the one verdict gets the same fault from check.
      if (found->form == Form::binary) {
        ASSERT_TRUE(found->fault);
        EXPECT_EQ(*found->fault, fault);
      }
    }
  }
  // Both outcomes are met: a flip that lands on another string's start, or
  // in a count's high bits read as a count of zero pairs, leaves a sound file.
  EXPECT_GT(refused, 100u);
  EXPECT_GT(read, 0u);
}

// A file cut short, as by an interrupted copy, says so wherever the cut
// shows, strictly and leniently: in the messages the programs print where
// one already says it, and otherwise in the reason, with the byte count the
// file ends after. The programs' messages themselves are kept.
TEST(Damage, EveryCutSaysTheFileIsCutShortAndWhereItEnds) {
  const std::vector<std::string> files = soundFiles();
  ASSERT_EQ(files.size(), 2u);
  std::size_t reasons = 0;
  for (const std::string& sound : files) {
    const std::uint32_t poolStart =
        std::uint32_t(std::uint8_t(sound[8])) | std::uint32_t(std::uint8_t(sound[9])) << 8 |
        std::uint32_t(std::uint8_t(sound[10])) << 16 | std::uint32_t(std::uint8_t(sound[11])) << 24;
    for (std::size_t size = 12; size < sound.size(); ++size) {
      SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
      const std::string cut = sound.substr(0, size);
      const Result<std::string> strict = decompile(cut);
      ASSERT_FALSE(strict);
      const std::string said = strict.fault().message() + " " + strict.fault().reason();
      EXPECT_NE(said.find("cut short"), std::string::npos) << said;
      // Where the reading leniently stops too, its fault is the same one.
      const bool lenientStops = size <= poolStart || cut.back() != '\0';
      const Result<std::string> lenient = decompile(cut, Reading::lenient);
      ASSERT_EQ(bool(lenient), !lenientStops);
      if (!lenientStops) continue;
      ++reasons;
      EXPECT_EQ(lenient.fault(), strict.fault());
      const Result<Document> document = Document::open(cut, Reading::lenient);
      ASSERT_FALSE(document);
      EXPECT_EQ(document.fault(), strict.fault());
      const FaultKind kind = size < poolStart    ? FaultKind::damagedPoolStart
                             : size == poolStart ? FaultKind::noEntries
                                                 : FaultKind::damagedUnterminated;
      EXPECT_EQ(strict.fault().kind(), kind);
      const std::string ends =
          "the file is cut short: it ends after " + std::to_string(size) + " bytes, ";
      EXPECT_EQ(strict.fault().reason().rfind(ends, 0), 0u) << strict.fault().reason();
    }
  }
  EXPECT_GT(reasons, 100u);
}

// What the word at byte 8 says when it points into the header, beside the
// programs' message.
TEST(Damage, APoolStartInsideTheHeaderSaysSo) {
  std::string bytes = *compile("XMLB r {\n}\n");
  bytes[8] = 4;
  const Result<std::string> strict = decompile(bytes, Reading::lenient);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.fault().message(),
            "Error: Input file is damaged (string pool start out of range)");
  EXPECT_EQ(strict.fault().reason(), "the string pool would start at byte 4, inside the header");
}

}  // namespace
}  // namespace vell
