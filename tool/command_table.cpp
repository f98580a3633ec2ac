/*
 * Describes the commands and options in constant tables and builds the usage and help texts from
 * them. Each command row points to a list of OptionIds, and optionEntry() turns an id into its row
 * by using it as an index, which is why the row order is checked at compile time. synopsis() joins
 * a command's shown options and operands; usageText() and commandHelp() both build on it. The
 * tables have static storage, so the views and pointers handed out stay valid while the program
 * runs.
 */
#include "command_table.hpp"

#include <array>

namespace vell::tool {

namespace {

// A named array because OptionEntry::choices is a span and owns nothing: the strings it views must
// outlive the table.
constexpr std::array<std::string_view, 2> kFormats{"json", "plain"};

// A new option needs a row here at its enumerator's place and a larger array size. A last column
// of false keeps a row off the usage line, while offeredSpellings() still lists it.
constexpr std::array<OptionEntry, 10> kOptions{{
    {OptionId::help, "--help", 'h', {}, {}, false},
    {OptionId::fromJson, "--from-json", 0, {}, {}, true},
    {OptionId::toJson, "--to-json", 0, {}, {}, true},
    {OptionId::json, "--json", 0, {}, {}, false},
    {OptionId::output, "--output", 'o', "OUT", {}, true},
    {OptionId::format, "--format", 0, "FORMAT", kFormats, true},
    {OptionId::strict, "--strict", 0, {}, {}, true},
    {OptionId::lenient, "--lenient", 0, {}, {}, true},
    {OptionId::check, "--check", 0, {}, {}, true},
    {OptionId::stdio, "--stdio", 0, {}, {}, true},
}};

// optionEntry() finds an option at its OptionId's place.
constexpr bool inIdOrder() {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // format has the value 5, so it must be the sixth row. A row left out at the end is zeroed,
    // reads as help (0) and fails here too.
    if (static_cast<std::size_t>(kOptions[i].id) != i) return false;
  }
  return true;
}
static_assert(inIdOrder(), "kOptions lists the options in OptionId's order");

using enum OptionId;
// The order in these lists is the order on the usage line, here "[--from-json] [-o OUT] FILE...".
// json and help are listed although synopsis() skips them, since offeredSpellings() reads the same
// list.
constexpr std::array kCompileOptions{fromJson, json, output, help};
constexpr std::array kDecompileOptions{lenient, output, help};
constexpr std::array kDumpOptions{toJson, json, lenient, help};
constexpr std::array kCheckOptions{fromJson, json, strict, format, help};
constexpr std::array kFmtOptions{check, output, help};
constexpr std::array kGetOptions{toJson, json, lenient, help};
constexpr std::array kLspOptions{stdio, help};
constexpr std::array kHelpOptions{help};

// Rows appear in the usage in this order. A line end inside a summary starts a new line in the
// summary column, and details end with their own line end because commandHelp() adds none. The
// size must match the rows: a spare one would have an empty name, which findCommand("") would
// match.
constexpr std::array<CommandEntry, 8> kCommands{{
    {"compile", Command::compile, kCompileOptions, "FILE...",
     "text sources (or JSON) to binary files",
     "Compiles each text source FILE to a binary file named FILE + \"b\"; with\n"
     "--from-json (or --json) each FILE holds JSON (see the README for its form)\n"
     "and FILE.json gives FILE when its name ends in \"b\" (x.txtb.json gives\n"
     "x.txtb), FILE + \"b\" when it has another ending (x.txt.json gives x.txtb)\n"
     "and FILE.txtb when it has none (c.json gives c.txtb).\n"
     "-o OUT (or --output=OUT, -oOUT) names the output of one FILE, \"-\" writes\n"
     "standard output, and a directory receives the outputs of several. FILE \"-\"\n"
     "reads standard input and writes standard output unless -o says otherwise; a\n"
     "binary file is not written to a terminal unless -o - asks for it. An output\n"
     "is replaced only when its whole conversion has succeeded.\n"},
    {"decompile", Command::decompile, kDecompileOptions, "FILE...", "binary files to text sources",
     "Decompiles each binary FILE to a text source named FILE less its final \"b\"\n"
     "(x.txtb gives x.txt); a FILE whose name does not end in \"b\" needs -o.\n"
     "-o OUT (or --output=OUT, -oOUT) names the output of one FILE, \"-\" writes\n"
     "standard output, and a directory receives the outputs of several. FILE \"-\"\n"
     "reads standard input.\n"
     "A damaged FILE (an offset that names no string, a link that leads nowhere,\n"
     "a file cut short) is a fault at its byte, and so is a string its text line\n"
     "would not read back (dump --to-json keeps every string): nothing is written.\n"
     "--lenient reads and writes as the console programs do instead.\n"},
    {"dump", Command::dump, kDumpOptions, "FILE...",
     "each binary FILE as text (or JSON) to\nstandard output",
     "Writes the text source of each binary FILE to standard output; with several\n"
     "FILEs each text follows a line holding its FILE's name. With --to-json (or\n"
     "--json) each FILE is written as one line of JSON instead, without the name\n"
     "lines, so that jq and other JSON readers take the output as it is. A damaged\n"
     "FILE is a fault as with decompile; --lenient reads it as the console programs\n"
     "do.\n"},
    {"check", Command::check, kCheckOptions, "FILE...",
     "convert each FILE in memory, write\nnothing; warn where a text will not\n"
     "read back as meant (--strict: fail;\n--format=json: one JSON line each)",
     "Converts each FILE in memory and writes nothing: a binary file (as decompile\n"
     "judges it) is read strictly, anything else is compiled as a text source (as\n"
     "JSON with --from-json or --json). Faults are reported as by the other\n"
     "commands. A line of a text source that will not read back as it looks is\n"
     "warned about on standard error as FILE:LINE:COL: warning: MESSAGE, saying what\n"
     "will be read and what to write instead; a binary file's offsets that name no\n"
     "string, links that lead to no record and strings the text form cannot carry as\n"
     "FILE: warning: byte N: MESSAGE. Warnings alone leave the exit status 0; with\n"
     "--strict they make it 1. With --format=json the warnings go to standard output\n"
     "instead, and the fault with them (its line on standard error stays), one JSON\n"
     "object a line with file, line, column, position, severity, kind, message,\n"
     "reason and replacement (the mended line, or null). --format=plain, the\n"
     "default, is the lines on standard error.\n"},
    {"fmt", Command::fmt, kFmtOptions, "FILE...", "mend indentation, \" = \" and \" ;\" slips",
     "Rewrites the lines of each text source FILE that are indented other than 3\n"
     "spaces a level, lack one space on each side of their \"=\" or do not end in\n"
     "\" ;\" (an attribute) or \" {\" (a group) as they evidently mean; every other\n"
     "byte stays. A FILE is replaced, atomically, only when it changes; -o OUT\n"
     "(or --output=OUT, -oOUT) writes one FILE's text to OUT (\"-\" standard\n"
     "output). --check writes nothing, names each FILE that would change and then\n"
     "exits with status 1. A text whose brackets do not balance is left alone\n"
     "(status 1). A closing line holding only its \"}\" is indented like its\n"
     "group's opening line.\n"},
    {"get", Command::get, kGetOptions, "FILE PATH [KEY]", "one group's attributes, or one value",
     "Prints the attributes of the group of FILE at PATH, one \"key = value\" line\n"
     "each, or with KEY the value of its first attribute of that key alone. PATH\n"
     "is names joined by \"/\" below the root, each step the first child of that\n"
     "name, or with \"[n]\" after the name the n-th child of that name from 0:\n"
     "level/enemy[1] is the second enemy of level. A backslash takes the next\n"
     "character as part of the name (x\\/y is the one name \"x/y\"); the empty PATH\n"
     "is the root itself. --to-json (or --json) prints the group and all below it\n"
     "as dump --to-json does, or KEY's value as a JSON string. A binary FILE is\n"
     "read in place (strictly unless --lenient); a text source is compiled in\n"
     "memory first. Exit status 1 when PATH or KEY names nothing.\n"},
    {"lsp", std::nullopt, kLspOptions, "", "the language server for editors",
     "Runs the language server for text sources on standard input and output (the\n"
     "language server protocol), for editors: vell check's warnings and faults as\n"
     "you type, vell fmt as formatting, each mended line as a quick fix, the group\n"
     "tree as symbols and folds, and what the reader takes from a line on hover.\n"
     "--stdio, which editors add, changes nothing. See docs/editors.md for\n"
     "setting up an editor.\n"},
    {"help", std::nullopt, kHelpOptions, "[COMMAND]", "this text, or one command's in full",
     "Prints the usage of every command, or with COMMAND that command's in full.\n"
     "vell --help and vell -h print the usage too, and vell COMMAND --help the\n"
     "command's.\n"},
}};

// Written by hand, as no table row yields it: --version has no OptionId. A changed exit status or
// -o rule must be changed here too.
constexpr std::string_view kUsageFooter =
    "  --help, --version\n"
    "-o OUT (--output=OUT) names the output of one FILE (\"-\" for standard output)\n"
    "or the directory that receives the outputs. FILE \"-\" reads standard input;\n"
    "\"--\" ends the options.\n"
    "Exit status: 0 all converted, 1 faulty data, 2 usage error, 3 files or memory.\n";

// The usage lists each command's name and options, then its summary from
// this column on (on the next line when the options reach it).
constexpr std::size_t kSummaryColumn = 42;
constexpr std::size_t kNameWidth = 10;

// Gives one bracketed piece: "[-o OUT]" when there is a short name, otherwise "[--strict]" or,
// with fixed choices, "[--format=json|plain]".
std::string optionSynopsis(const OptionEntry& option) {
  std::string text = "[";
  if (option.shortName != 0) {
    text += '-';
    text += option.shortName;
    text += ' ';
    // A short name is taken to come with a value. help has one without, but synopsis() skips that
    // row before it gets here.
    text += option.value;
  } else {
    text += option.longName;
    if (!option.value.empty()) {
      text += '=';
      for (std::size_t i = 0; i < option.choices.size(); ++i) {
        if (i != 0) text += '|';
        text += option.choices[i];
      }
      if (option.choices.empty()) text += option.value;
    }
  }
  return text + "]";
}

}  // namespace

std::span<const CommandEntry> commandTable() { return kCommands; }

// Matches the exact name, case included, and returns nullptr when no row has it. The loop variable
// is a reference, so the address returned is that of the table row and not of a copy.
const CommandEntry* findCommand(std::string_view name) {
  for (const CommandEntry& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Indexes without a range check, so the id must be one of the enumerators.
const OptionEntry& optionEntry(OptionId id) { return kOptions[static_cast<std::size_t>(id)]; }

std::string synopsis(const CommandEntry& command) {
  std::string text;
  for (const OptionId id : command.options) {
    const OptionEntry& option = optionEntry(id);
    // Skipped before the separator is added, so a hidden option leaves no stray space: for help,
    // whose only option is hidden, the result is just "[COMMAND]".
    if (!option.inSynopsis) continue;
    if (!text.empty()) text += ' ';
    text += optionSynopsis(option);
  }
  if (!command.operands.empty()) {
    if (!text.empty()) text += ' ';
    text += command.operands;
  }
  return text;
}

// For compile this gives --from-json, --json, -o, --output= and --help: inSynopsis plays no part,
// and a short name without a value, such as -h, is left out.
std::vector<std::string> offeredSpellings(const CommandEntry& command) {
  std::vector<std::string> spellings;
  for (const OptionId id : command.options) {
    const OptionEntry& option = optionEntry(id);
    if (option.shortName != 0 && !option.value.empty()) {
      spellings.push_back(std::string("-") + option.shortName);
    }
    spellings.push_back(std::string(option.longName) + (option.value.empty() ? "" : "="));
  }
  return spellings;
}

std::string usageText() {
  std::string text = "Usage: vell COMMAND [OPTION]... FILE...\n";
  for (const CommandEntry& command : kCommands) {
    std::string line = "  " + std::string(command.name);
    line.resize(2 + kNameWidth, ' ');
    line += synopsis(command);
    std::string_view summary = command.summary;
    bool first = true;
    while (!summary.empty()) {
      const std::size_t end = summary.find('\n');
      const std::string_view part = summary.substr(0, end);
      // Without the npos test the last part would loop for ever: npos + 1 wraps to 0, and
      // substr(0) gives the whole summary back.
      summary = end == std::string_view::npos ? std::string_view() : summary.substr(end + 1);
      if (!first || line.size() + 2 > kSummaryColumn) {
        text += line + "\n";
        line.clear();
      }
      line.resize(kSummaryColumn, ' ');
      line += part;
      first = false;
    }
    text += line + "\n";
  }
  text += kUsageFooter;
  return text;
}

std::string commandHelp(const CommandEntry& command) {
  std::string text = "Usage: vell " + std::string(command.name);
  const std::string options = synopsis(command);
  // The test avoids a trailing space for a command with neither shown options nor operands.
  if (!options.empty()) text += " " + options;
  return text + "\n" + std::string(command.details);
}

}  // namespace vell::tool
