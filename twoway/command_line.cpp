/*
 * Reads the two-way converter's arguments by position and holds its usage text; the names are
 * taken from just after the last switch found among the first two arguments.
 */
#include "command_line.hpp"

namespace vell {

std::optional<Invocation> parseCommandLine(const std::vector<std::string_view>& args) {
  // The loop below reads args[0] and args[1] unchecked, so both must exist.
  if (args.size() < 2) return std::nullopt;
  Invocation invocation;
  std::size_t namePosition = 0;
  // Arguments 1 and 2 are each tested for a switch, whatever the other was.
  for (std::size_t i = 0; i < 2; ++i) {
    if (args[i] == "-c") {
      invocation.compile = true;
      namePosition = i + 1;
    } else if (args[i] == "-d") {
      namePosition = i + 1;
    }
  }
  // "-c in out" gives 1 + 2, which fits three arguments; "in -c out" gives 2 + 2 and is refused.
  // Arguments after the second name are ignored.
  if (namePosition + 2 > args.size()) return std::nullopt;
  invocation.inputName = std::string(args[namePosition]);
  invocation.outputName = std::string(args[namePosition + 1]);
  return invocation;
}

std::string_view usageBlock() {
  return "This program exports text files to a binary file type or export binary files to text "
         "files\n"
         "\n"
         "\n"
         "Usage for compiling text based IN_FILE into binary OUT_FILE:\n"
         "Vellcompiler.exe -c IN_FILE OUT_FILE\n"
         "\n"
         "\n"
         "Usage for decompiling binary IN_FILE into text based OUT_FILE:\n"
         "Vellcompiler.exe IN_FILE OUT_FILE\n"
         " ===================<<<<<<^^^^>>>>>>===================== \n";
}

}  // namespace vell
