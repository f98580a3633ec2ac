#include "console.hpp"

#include <cstdio>
#include <cstdlib>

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

namespace {

// The faults of a text's lines stand close under the banner; every other
// fault is set apart by blank lines.
bool isSetApart(FaultKind kind) {
  switch (kind) {
    case FaultKind::textBlank:
    case FaultKind::firstLine:
    case FaultKind::indentation:
    case FaultKind::valueAfterEquals: return false;
    default: return true;
  }
}

[[noreturn]] void stopWithMessage(std::string_view message, bool setApart) {
  if (setApart) put("\n");
  put(message);
  put(setApart ? "\n\n" : "\n");
  put(kKeyPrompt);
  std::fflush(stdout);
  waitForKey();
  std::exit(0);
}

}  // namespace

void stopWithFault(const Fault& fault) {
  char message[256];
  stopWithMessage(std::string_view(message, fault.writeMessage(message, sizeof message)),
                  isSetApart(fault.kind()));
}

void stopWithUsageFault() { stopWithMessage(kIncorrectUsage, true); }

}  // namespace vell
