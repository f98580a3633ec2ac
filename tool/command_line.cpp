/*
 * Turns the words after the program name into a Request, a call for help or the version, or the
 * first usage problem met. Words that are no command of the table's kind are settled first; the
 * rest are walked once from left to right, each being a file, an option or an option's value.
 * Options are looked up across all commands and then checked against the one given.
 * isLanguageServerCall has to be asked before parseCommandLine, which answers even a plain "lsp"
 * with a usage error.
 */
#include "command_line.hpp"

#include <algorithm>
#include <utility>

#include "command_table.hpp"
#include "error_output.hpp"

namespace vell::tool {

namespace {

bool isHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// get FILE PATH [KEY]: the words after the options, in that order.
CommandLine getRequest(Request request) {
  if (request.files.size() < 2) return UsageError{"get needs a FILE and a PATH"};
  if (request.files.size() > 3)
    return UsageError{"get takes one FILE, one PATH and one KEY at most"};
  if (request.files[0] == kStandardStream)
    return UsageError{"get reads a named FILE, not standard input"};
  // KEY and PATH are taken out before the resize drops them: files {F, P, K} become key K, path P
  // and files {F}.
  if (request.files.size() == 3) request.key = request.files[2];
  request.path = request.files[1];
  request.files.resize(1);
  return request;
}

// An option as given: its table entry, the spelling used and the value that came
// with it ("--format=json", "-oOUT"), if any.
struct GivenOption {
  const OptionEntry* entry = nullptr;
  std::string spelling;
  std::optional<std::string> value;
};

// Any option of any command, by the spelling `arg` starts with.
GivenOption recognise(const std::string& arg) {
  // The caller passes only words of two or more characters that start with '-' and are not "--",
  // so arg[1] exists.
  GivenOption given;
  if (arg.rfind("--", 0) == 0) {
    const std::size_t equals = arg.find('=');
    given.spelling = arg.substr(0, equals);
    // "--format=" gives an empty value, which is not the same as none: the next word is then not
    // taken as the value.
    if (equals != std::string::npos) given.value = arg.substr(equals + 1);
    // Searching every command's options lets the caller tell an option of another command from one
    // that does not exist.
    for (const CommandEntry& command : commandTable()) {
      for (const OptionId id : command.options) {
        if (optionEntry(id).longName == given.spelling) given.entry = &optionEntry(id);
      }
    }
  } else {
    given.spelling = arg.substr(0, 2);
    if (arg.size() > 2) given.value = arg.substr(2);
    for (const CommandEntry& command : commandTable()) {
      for (const OptionId id : command.options) {
        if (optionEntry(id).shortName == arg[1]) given.entry = &optionEntry(id);
      }
    }
    // "-hx" is no option: only a short option that takes a value runs on.
    if (given.entry && given.value && given.entry->value.empty()) given.entry = nullptr;
  }
  return given;
}

bool takes(const CommandEntry& command, OptionId id) {
  for (const OptionId taken : command.options) {
    if (taken == id) return true;
  }
  return false;
}

std::string choiceList(const OptionEntry& option) {
  std::string text;
  for (std::size_t i = 0; i < option.choices.size(); ++i) {
    // Three choices read "a, b or c", two read "a or b".
    if (i != 0) text += i + 1 == option.choices.size() ? " or " : ", ";
    text += option.choices[i];
  }
  return text;
}

}  // namespace

bool isLanguageServerCall(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "lsp") return false;
  // A bare "lsp" and a repeated --stdio both pass; "lsp --help" does not and gets its help from
  // parseCommandLine.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--stdio") return false;
  }
  return true;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError{"no command given"};
  if (isHelp(args[0])) return ShowHelp{};
  if (args[0] == "help") {
    if (args.size() > 2) return UsageError{"help takes one COMMAND at most"};
    if (args.size() == 2 && isHelp(args[1])) return ShowHelp{args[0]};
    // The COMMAND is passed on unchecked, and an empty one stands for the whole usage.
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

  const CommandEntry* entry = findCommand(args[0]);
  if (!entry || !entry->command) return UsageError{"unknown command '" + shown(args[0]) + "'"};
  Request request;
  request.command = *entry->command;

  bool optionsEnded = false;
  bool standardInputNamed = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word count as files. After "--" so does everything else, "-x" or a
    // second "--" included, while "-" still means standard input.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (arg == kStandardStream) {
        // Standard input can be read only once.
        if (standardInputNamed) return UsageError{"standard input (\"-\") named twice"};
        standardInputNamed = true;
      }
      request.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    GivenOption given = recognise(arg);
    if (!given.entry) return UsageError{"unknown option '" + shown(arg) + "'"};
    const OptionEntry& option = *given.entry;
    // Checked before the value, so a misplaced option is reported as such even when its value is
    // missing too.
    if (!takes(*entry, option.id)) {
      const bool jsonForm = option.id == OptionId::json || option.id == OptionId::fromJson ||
                            option.id == OptionId::toJson;
      return UsageError{
          shown(given.spelling) + " is not used with " + shown(args[0]) +
          (jsonForm && request.command == Command::decompile ? " (use dump --to-json)" : "")};
    }
    if (option.value.empty() && given.value) {
      return UsageError{shown(given.spelling) + " takes no value"};
    }
    if (!option.value.empty() && !given.value) {
      if (i + 1 == args.size()) {
        return UsageError{shown(given.spelling) + (option.id == OptionId::output
                                                       ? " needs an output name"
                                                       : " needs a value")};
      }
      // The next word is the value whatever it looks like: "-o --strict" names the output
      // "--strict". Moving i on keeps the loop from reading it again.
      given.value = args[++i];
    }
    switch (option.id) {
      // Returns at once, so problems in later words go unreported, while an earlier one has
      // already won.
      case OptionId::help: return ShowHelp{args[0]};
      case OptionId::fromJson:
      case OptionId::toJson:
      case OptionId::json: request.json = true; break;
      case OptionId::output:
        if (given.value->empty())
          return UsageError{shown(given.spelling) + " needs an output name"};
        if (request.output) return UsageError{shown(given.spelling) + " given twice"};
        request.output = *given.value;
        break;
      case OptionId::format:
        if (std::find(option.choices.begin(), option.choices.end(), *given.value) ==
            option.choices.end()) {
          return UsageError{shown(given.spelling) + " takes " + choiceList(option) + ", not '" +
                            shown(*given.value) + "'"};
        }
        // Only listed choices get here, and each one but "json" means plain, so a new choice in
        // the table needs its own case. A repeated --format takes the last value, unlike the
        // output name.
        request.report = *given.value == "json" ? Report::json : Report::plain;
        break;
      case OptionId::strict: request.strict = true; break;
      case OptionId::lenient: request.lenient = true; break;
      case OptionId::check: request.checkOnly = true; break;
      case OptionId::stdio: break;  // lsp's, which is not parsed here
    }
  }

  // Comes before the split for get, whose own count check therefore sees at least one word.
  if (request.files.empty()) return UsageError{"no FILE given"};
  if (request.command == Command::get) return getRequest(std::move(request));
  return request;
}

}  // namespace vell::tool
