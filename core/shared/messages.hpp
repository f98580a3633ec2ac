#pragma once
// The failure messages, word for word (their spelling is part of what users
// see and script against, so it is kept exactly).

#include <string_view>

namespace vell::msg {

inline constexpr std::string_view kIncorrectUsage =
    "Error: Incorrect usage. Specify input and ouput filenames";
inline constexpr std::string_view kInputNotOpened = "Error: Input file could not be opened";
inline constexpr std::string_view kOutputNotOpened = "Error: Output file could not be opened";
inline constexpr std::string_view kOutputNotWritten = "Error: Output file could not be written";
inline constexpr std::string_view kSameFile = "Error: Input and output files are the same";
inline constexpr std::string_view kNoEntries = "Error: No entries in output file";
inline constexpr std::string_view kTextBlank = "Error: Input file is blank";
inline constexpr std::string_view kFirstLine =
    "Error: Check first line for opening bracket placement";
inline constexpr std::string_view kBracketCount =
    "Error: Number of opening barckets does not match number of closing brackets";
inline constexpr std::string_view kBinaryBlank = "Error: Input file blank";
inline constexpr std::string_view kTooLarge = "Error: Output file would exceed 4 GiB";
inline constexpr std::string_view kOutOfMemory = "Error: Not enough memory to convert the input file";

// "Error: Input file is damaged (REASON)": the reasons a binary file is refused.
inline constexpr std::string_view kDamagedPrefix = "Error: Input file is damaged (";
namespace damaged {
inline constexpr std::string_view kTooShort = "shorter than 12 bytes";
inline constexpr std::string_view kPoolStart = "string pool start out of range";
inline constexpr std::string_view kUnterminated = "last string not terminated";
inline constexpr std::string_view kRecordOverrun = "group record runs into the string pool";
inline constexpr std::string_view kRootSibling = "root group has a sibling";
inline constexpr std::string_view kTooLarge = "larger than 4 GiB";
}  // namespace damaged

}  // namespace vell::msg
