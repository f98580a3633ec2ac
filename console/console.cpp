#include "console.hpp"

#include <cstdio>
#include <cstdlib>

#include "fault/fault_table.hpp"
#include "key_wait.hpp"

namespace vell {

namespace {
constexpr std::string_view kVersionLine = "     Version 1.0 ";
constexpr std::string_view kCreditLine = "     Text trees to binary and back, by the Vell team ";
}  // namespace

namespace {
// Console output is written in pieces, with no memory taken from the heap, so
// that a run that has run out of memory can still say so.
// An empty line's view has no data at all, which fwrite must not be given.
void put(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}
}  // namespace

void writeConsole(std::string_view text) {
  put(text);
  std::fflush(stdout);
}

void printBanner(std::string_view titleLine) {
  for (std::string_view line : {std::string_view{}, kSeparatorLine, std::string_view{}, titleLine,
                                std::string_view{}, kVersionLine, std::string_view{}, kCreditLine,
                                std::string_view{}, kSeparatorLine, std::string_view{}}) {
    put(line);
    put("\n");
  }
  std::fflush(stdout);
}

void printSuccess(std::string_view inputName, std::string_view outputName, Direction direction) {
  put("\nFile ");
  put(inputName);
  put(direction == Direction::compile ? " successfully compiled into "
                                      : " successfully decompiled into ");
  put(outputName);
  put("\n");
  std::fflush(stdout);
}

void stopWithFault(const Fault& fault) {
  const detail::FaultText& entry = detail::faultText(fault.kind());
  const bool spaced = entry.layout == detail::Layout::spaced;
  if (spaced) put("\n");
  if (entry.numbered) {
    char number[24];
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(fault.line()));
    put("Error: Check line ");
    put(number);
  }
  put(entry.text);
  put(spaced ? "\n\n" : "\n");
  put(kKeyPrompt);
  std::fflush(stdout);
  waitForKey();
  std::exit(0);
}

}  // namespace vell
