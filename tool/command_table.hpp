#pragma once
// Every command of `vell` and every option each takes, in one table: the
// command line is read by it and `vell help` is written from it, and the
// manual page and the shell completions are tested against it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"

namespace vell::tool {

enum class OptionId { help, fromJson, toJson, json, output, format, strict, lenient, check, stdio };

struct OptionEntry {
  OptionId id;
  std::string_view longName;  // "--output"
  char shortName = 0;         // 'o' for -o; 0: none
  std::string_view value;     // "OUT": takes one (-o OUT, -oOUT, --output=OUT); empty: none
  std::span<const std::string_view> choices;  // the only values taken; empty: any
  bool inSynopsis = true;  // false: another spelling of one shown (--json, --help)
};

struct CommandEntry {
  std::string_view name;
  std::optional<Command> command;  // nothing for lsp and help, which convert nothing
  std::span<const OptionId> options;
  std::string_view operands;  // "FILE...", "FILE PATH [KEY]"
  std::string_view summary;   // the usage's words on it, lines of at most 36 columns
  std::string_view details;   // what `vell help NAME` prints after its usage line
};

std::span<const CommandEntry> commandTable();
const CommandEntry* findCommand(std::string_view name);
const OptionEntry& optionEntry(OptionId id);

// The options a command takes, spelled as on its usage line:
// "[--from-json] [-o OUT] FILE...".
std::string synopsis(const CommandEntry& command);

// Every spelling a command takes, as completions offer them: "--from-json",
// "-o", "--output=", "--format=json".
std::vector<std::string> offeredSpellings(const CommandEntry& command);

// The whole usage, and one command's: each ends with a line end.
std::string usageText();
std::string commandHelp(const CommandEntry& command);

}  // namespace vell::tool
