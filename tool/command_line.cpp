#include "command_line.hpp"

#include <array>
#include <utility>

#include "error_output.hpp"

namespace vell::tool {

namespace {

constexpr std::string_view kUsage =
    "Usage: vell COMMAND [OPTION]... FILE...\n"
    "  compile   [--from-json] [-o OUT] FILE...\n"
    "                                          text sources (or JSON) to binary files\n"
    "  decompile [--lenient] [-o OUT] FILE...  binary files to text sources\n"
    "  dump      [--to-json] [--lenient] FILE...\n"
    "                                          each binary FILE as text (or JSON) to\n"
    "                                          standard output\n"
    "  check     [--from-json] [--strict] [--format=json] FILE...\n"
    "                                          convert each FILE in memory, write\n"
    "                                          nothing; warn where a text will not\n"
    "                                          read back as meant (--strict: fail;\n"
    "                                          --format=json: one JSON line each)\n"
    "  fmt       [--check] [-o OUT] FILE...    mend indentation, \" = \" and \" ;\" slips\n"
    "  get       [--json] [--lenient] FILE PATH [KEY]\n"
    "                                          one group's attributes, or one value\n"
    "  lsp                                     the language server for editors\n"
    "  help      [COMMAND]                     this text, or one command's in full\n"
    "  --help, --version\n"
    "-o OUT names the output of one FILE (\"-\" for standard output) or the directory\n"
    "that receives the outputs. FILE \"-\" reads standard input; \"--\" ends the options.\n"
    "Exit status: 0 all converted, 1 faulty data, 2 usage error, 3 files or memory.\n";

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr std::array<CommandName, 6> kCommands{{
    {"compile", Command::compile},
    {"decompile", Command::decompile},
    {"dump", Command::dump},
    {"check", Command::check},
    {"fmt", Command::fmt},
    {"get", Command::get},
}};

bool isHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// get FILE PATH [KEY]: the words after the options, in that order.
CommandLine getRequest(Request request) {
  if (request.output) return UsageError{"-o is not used with get"};
  if (request.files.size() < 2) return UsageError{"get needs a FILE and a PATH"};
  if (request.files.size() > 3)
    return UsageError{"get takes one FILE, one PATH and one KEY at most"};
  if (request.files[0] == kStandardStream)
    return UsageError{"get reads a named FILE, not standard input"};
  if (request.files.size() == 3) request.key = request.files[2];
  request.path = request.files[1];
  request.files.resize(1);
  return request;
}

// The input is JSON (compile, check), or the output is (dump): each has its
// own spelling, and --json, the spelling scripts already use, means either.
bool namesJsonForm(std::string_view arg, Command command) {
  if (arg == "--json") return command != Command::decompile && command != Command::fmt;
  if (arg == "--from-json") return command == Command::compile || command == Command::check;
  if (arg == "--to-json") return command == Command::dump || command == Command::get;
  return false;
}

}  // namespace

bool isLanguageServerCall(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "lsp") return false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--stdio") return false;
  }
  return true;
}

std::string_view usageText() { return kUsage; }

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError{"no command given"};
  if (isHelp(args[0])) return ShowHelp{};
  if (args[0] == "help") {
    if (args.size() > 2) return UsageError{"help takes one COMMAND at most"};
    return ShowHelp{args.size() == 2 ? args[1] : std::string()};
  }
  if (args[0] == "--version") return ShowVersion{};
  if (args[0] == "lsp") {
    // Served by isLanguageServerCall(); here only what it does not take.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (isHelp(args[i])) return ShowHelp{args[0]};
    }
    return UsageError{"lsp takes no FILE and no option but --stdio"};
  }

  Request request;
  bool known = false;
  for (const CommandName& entry : kCommands) {
    if (args[0] == entry.name) {
      request.command = entry.command;
      known = true;
    }
  }
  if (!known) return UsageError{"unknown command '" + shown(args[0]) + "'"};

  bool optionsEnded = false;
  bool standardInputNamed = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (isOption && arg == "--") {
      optionsEnded = true;
    } else if (isOption && isHelp(arg)) {
      return ShowHelp{args[0]};
    } else if (isOption && (arg == "--json" || arg == "--from-json" || arg == "--to-json")) {
      if (!namesJsonForm(arg, request.command)) {
        return UsageError{shown(arg) + " is not used with " + shown(args[0]) +
                          (request.command == Command::decompile ? " (use dump --to-json)" : "")};
      }
      request.json = true;
    } else if (isOption && arg.rfind("--format=", 0) == 0 && request.command == Command::check) {
      const std::string form = arg.substr(9);
      if (form != "json" && form != "plain") {
        return UsageError{"--format takes json or plain, not '" + shown(form) + "'"};
      }
      request.report = form == "json" ? Report::json : Report::plain;
    } else if (isOption && arg == "--strict" && request.command == Command::check) {
      request.strict = true;
    } else if (isOption && arg == "--lenient" &&
               (request.command == Command::decompile || request.command == Command::dump ||
                request.command == Command::get)) {
      request.lenient = true;
    } else if (isOption && arg == "--check" && request.command == Command::fmt) {
      request.checkOnly = true;
    } else if (isOption && arg == "-o") {
      if (i + 1 == args.size()) return UsageError{"-o needs an output name"};
      if (request.output) return UsageError{"-o given twice"};
      request.output = args[++i];
    } else if (isOption) {
      return UsageError{"unknown option '" + shown(arg) + "'"};
    } else {
      if (arg == kStandardStream) {
        // Standard input can be read only once.
        if (standardInputNamed) return UsageError{"standard input (\"-\") named twice"};
        standardInputNamed = true;
      }
      request.files.push_back(arg);
    }
  }

  if (request.files.empty()) return UsageError{"no FILE given"};
  if (request.command == Command::get) return getRequest(std::move(request));
  if (request.output && (request.command == Command::dump || request.command == Command::check)) {
    return UsageError{"-o is not used with " + shown(args[0])};
  }
  return request;
}

}  // namespace vell::tool
