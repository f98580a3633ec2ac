#pragma once
// The command line of `vell`: a command, an optional output name and the
// files to convert.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vell::tool {

enum class Command { compile, decompile, dump, check, fmt, get };

// How `check` reports what it finds.
enum class Report { plain, json };

// The name that stands for standard input (as a FILE) or standard output (as OUT).
inline constexpr std::string_view kStandardStream = "-";

struct Request {
  Command command = Command::check;
  std::optional<std::string> output;  // the argument of -o
  bool json = false;                  // --from-json (compile, check), --to-json (dump); --json either
  Report report = Report::plain;      // check --format=json: one JSON object a diagnostic
  bool strict = false;                // check --strict: a warning is a data fault
  bool lenient = false;               // decompile, dump --lenient: read as the programs read
  bool checkOnly = false;             // fmt --check: write nothing, name what would change
  std::vector<std::string> files;     // get: the one FILE
  std::string path;                   // get: the PATH of the group
  std::optional<std::string> key;     // get: the KEY of the one value printed
};

struct ShowHelp {
  std::string command;  // the COMMAND of `vell help COMMAND`; empty for the whole usage
};
struct ShowVersion {};
struct UsageError {
  std::string problem;  // one line, without "vell: " and without a line end
};

using CommandLine = std::variant<Request, ShowHelp, ShowVersion, UsageError>;

// `args` are the arguments after the program name. Only the shape of the
// command line is judged here, by the command table; names are not looked up.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// `vell lsp` (with nothing after it but --stdio, which editors add): the
// language server runs instead of a command.
bool isLanguageServerCall(const std::vector<std::string>& args);

}  // namespace vell::tool
