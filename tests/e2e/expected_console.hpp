#pragma once
// What the programs are to print, written out in full.

#include <string>
#include <string_view>

#include "fault_texts.hpp"
#include "programs.hpp"

namespace vell::e2e::expected {

using testing::expectedText;

inline constexpr std::string_view kSeparator =
    " ===================<<<<<<^^^^>>>>>>===================== ";
static_assert(kSeparator.size() == 58);
static_assert(kSeparator.substr(1, 19) == "===================" && kSeparator[20] == '<');
static_assert(kSeparator.substr(36, 21) == "=====================" && kSeparator[35] == '>');

// The eleven banner lines around a program's title line.
inline std::string banner(std::string_view titleLine) {
  const std::string separator(kSeparator);
  return "\n" + separator + "\n\n" + std::string(titleLine) +
         "\n\n     Version 1.0 \n\n     Text trees to binary and back, by the Vell team \n\n" +
         separator + "\n\n";
}

inline const std::string kBannerTwoWay = banner("     Vellcompiler     ");
inline const std::string kBannerCompileOnly = banner("     Vellcompile SE     ");
inline const std::string kBannerDecompileOnly = banner("     Velldecompile SE     ");

inline const std::string kUsage =
    "This program exports text files to a binary file type or export binary files to text files\n"
    "\n"
    "\n"
    "Usage for compiling text based IN_FILE into binary OUT_FILE:\n"
    "Vellcompiler.exe -c IN_FILE OUT_FILE\n"
    "\n"
    "\n"
    "Usage for decompiling binary IN_FILE into text based OUT_FILE:\n"
    "Vellcompiler.exe IN_FILE OUT_FILE\n"
    " ===================<<<<<<^^^^>>>>>>===================== \n";

inline constexpr std::string_view kPrompt = "Press a key to quit";

// Messages: the programs' own usage fault, and the library's kinds as
// every suite expects them.
inline constexpr std::string_view kIncorrectUsage =
    "Error: Incorrect usage. Specify input and ouput filenames";
inline constexpr std::string_view kInputNotOpened = expectedText(FaultKind::inputNotOpened);
inline constexpr std::string_view kOutputNotOpened = expectedText(FaultKind::outputNotOpened);
inline constexpr std::string_view kOutputNotWritten = expectedText(FaultKind::outputNotWritten);
inline constexpr std::string_view kSameFile = expectedText(FaultKind::sameFile);
inline constexpr std::string_view kNoEntries = expectedText(FaultKind::noEntries);
inline constexpr std::string_view kTextBlank = expectedText(FaultKind::textBlank);
inline constexpr std::string_view kFirstLine = expectedText(FaultKind::firstLine);
inline constexpr std::string_view kBracketCount = expectedText(FaultKind::bracketCount);
inline constexpr std::string_view kBinaryBlank = expectedText(FaultKind::binaryBlank);

// Everything a program prints before it looks at its work: the banner, and
// for the two-way program the usage block.
inline std::string opening(Program program) {
  switch (program) {
    case Program::twoWay: return kBannerTwoWay + kUsage;
    case Program::compileOnly: return kBannerCompileOnly;
    case Program::decompileOnly: return kBannerDecompileOnly;
  }
  return {};
}

// A line end, the message, two line ends, the prompt.
inline std::string spaced(std::string_view message) {
  return "\n" + std::string(message) + "\n\n" + std::string(kPrompt);
}

// The message, one line end, the prompt.
inline std::string tight(std::string_view message) {
  return std::string(message) + "\n" + std::string(kPrompt);
}

inline std::string compiled(std::string_view in, std::string_view out) {
  return "\nFile " + std::string(in) + " successfully compiled into " + std::string(out) + "\n";
}

inline std::string decompiled(std::string_view in, std::string_view out) {
  return "\nFile " + std::string(in) + " successfully decompiled into " + std::string(out) + "\n";
}

}  // namespace vell::e2e::expected
