/*
 * Gives each test a temporary folder of its own, with helpers to fill it, inspect it and compare
 * results. SetUp creates the folder and TearDown removes it; the file methods take names relative
 * to it. Expected data comes from fixture files, read raw or decoded from a commented hex table,
 * or is built by hand from words and zero-ended strings. The two assertion helpers return a result
 * that explains the first difference, so callers choose between EXPECT and ASSERT.
 */
#include "workspace.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vell::e2e {

namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& path) {
  // Binary mode keeps "\r\n" and 0x1A as stored, which the byte comparisons depend on.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Carriage returns count as blanks because getline leaves one at the end of a "\r\n" line.
std::string trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Shows control characters so that a mismatch in line ends can be seen.
std::string visible(std::string_view text) {
  std::string shown;
  // Read as unsigned: a negative char would pass the c < 0x20 test and print as FFFFFFE9 instead
  // of E9.
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += "\\n\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += char(c);
    }
  }
  return shown;
}

}  // namespace

std::string readFixture(std::string_view name) {
  return readWhole(fs::path(VELL_E2E_FIXTURE_DIR) / name);
}

// A row reads "offset | bytes | note", the offset in hex. "08 | 38 00 | size" is accepted only
// when eight bytes precede it, and adds two. Blank rows and rows starting with '#' are skipped.
std::string readHexFixture(std::string_view name) {
  std::istringstream table(readFixture(name));
  std::string bytes;
  for (std::string line; std::getline(table, line);) {
    std::string row = trim(line);
    if (row.empty() || row[0] == '#') continue;
    std::size_t bar1 = row.find('|');
    // Without a first bar, npos + 1 wraps to 0 and this search is still valid; the check below
    // then rejects the row.
    std::size_t bar2 = row.find('|', bar1 + 1);
    if (bar1 == std::string::npos || bar2 == std::string::npos) {
      throw std::runtime_error(std::string(name) + ": row without two bars: " + row);
    }
    std::size_t offset = std::stoul(trim(row.substr(0, bar1)), nullptr, 16);
    // Catches a byte lost or doubled in an earlier row, which would shift everything after it.
    if (offset != bytes.size()) {
      throw std::runtime_error(std::string(name) + ": row at " + std::to_string(offset) +
                               " but the rows before it end at " + std::to_string(bytes.size()));
    }
    std::istringstream hex(row.substr(bar1 + 1, bar2 - bar1 - 1));
    for (std::string byte; hex >> byte;) {
      if (byte.size() != 2) throw std::runtime_error(std::string(name) + ": bad byte " + byte);
      bytes += char(std::stoul(byte, nullptr, 16));
    }
  }
  return bytes;
}

std::string words(std::initializer_list<std::uint32_t> values) {
  std::string bytes;
  for (std::uint32_t v : values) {
    // Lowest byte first whatever the host's order: 0x11B1 becomes B1 11 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes += char((v >> shift) & 0xFF);
  }
  return bytes;
}

// The zero counts towards offsets: "config" takes seven bytes, so a string placed after it at 56
// starts at 63.
std::string zeroEnded(std::string_view text) { return std::string(text) + '\0'; }

void Workspace::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "vell-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer. On failure FAIL returns at
  // once and dir_ stays empty.
  if (!mkdtemp(pattern.data())) FAIL() << "cannot create a temporary directory";
  dir_ = pattern;
}

void Workspace::TearDown() {
  // GoogleTest calls TearDown even after a fatal failure in SetUp, when there is no folder to
  // remove.
  if (dir_.empty()) return;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Workspace::write(std::string_view name, std::string_view bytes) const {
  fs::path path = at(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing here brings a failed write to light before the program runs; a failed open ends here
  // too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string Workspace::read(std::string_view name) const { return readWhole(at(name)); }

bool Workspace::exists(std::string_view name) const {
  std::error_code ignored;
  // Looks at the entry itself, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(at(name), ignored));
}

std::set<std::string> Workspace::listing() const {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    // Subfolders are entries too, and names use '/' on any platform. Links are listed but not
    // followed.
    names.insert(entry.path().lexically_relative(dir_).generic_string());
  }
  return names;
}

::testing::AssertionResult ranAndPrinted(const ProcessResult& result, const std::string& console) {
  // How the run ended is checked before its output, since a crash or timeout explains a cut-off
  // console better than a text difference would.
  if (!result.started || result.timedOut || !result.exited || result.exitCode != 0) {
    return ::testing::AssertionFailure() << "the program " << describeEnd(result) << "; console:\n"
                                         << visible(result.out) << "\nstandard error:\n"
                                         << visible(result.err);
  }
  if (!result.err.empty()) {
    return ::testing::AssertionFailure() << "standard error is not empty:\n" << visible(result.err);
  }
  if (result.out != console) {
    // If one text is the start of the other, this stops at the shorter length.
    std::size_t same = 0;
    while (same < result.out.size() && same < console.size() && result.out[same] == console[same]) {
      ++same;
    }
    return ::testing::AssertionFailure()
           << "console differs from byte " << same << "\n--- printed:\n"
           << visible(result.out) << "\n--- expected:\n"
           << visible(console);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t same = 0;
  while (same < actual.size() && same < expected.size() && actual[same] == expected[same]) ++same;
  auto around = [same](const std::string& bytes) {
    std::string hex;
    // Shows up to 8 bytes before the difference and 16 from it on: a difference at 20 shows
    // offsets 12 to 35. The test for same < 8 keeps the unsigned subtraction from wrapping.
    std::size_t from = same < 8 ? 0 : same - 8;
    for (std::size_t i = from; i < bytes.size() && i < same + 16; ++i) {
      char cell[4];
      std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(bytes[i]));
      hex += cell;
    }
    return hex;
  };
  return ::testing::AssertionFailure()
         << "the bytes differ from offset " << same << " (sizes " << actual.size() << " and "
         << expected.size() << ")\n  actual:   " << around(actual)
         << "\n  expected: " << around(expected);
}

}  // namespace vell::e2e
