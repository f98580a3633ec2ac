/*
 * Looks up the full help text of a command by its name. The texts are whole literals in one
 * constant table, usage line included, so nothing is put together at run time and a change to a
 * command's options has to be made in its text by hand. A name without an entry gives no value,
 * which a caller can tell apart from a text that is empty.
 */
#include "help_text.hpp"

#include <array>
#include <utility>

namespace vell::tool {

namespace {

// Adjacent literals join into one string, so each printed line needs its own \n, the last one
// included. The size is given by hand: an entry too many does not compile, while one too few
// leaves a pair of empty views at the end, and commandHelp("") would then return an empty text
// instead of no value. Backslashes and quotes are escaped for C++, so the path example in get's
// text prints with a single backslash before its slash.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kHelp{{
    {"compile",
     "Usage: vell compile [--from-json] [-o OUT] FILE...\n"
     "Compiles each text source FILE to a binary file named FILE + \"b\"; with\n"
     "--from-json (or --json) each FILE holds JSON (see the README for its form)\n"
     "and FILE.json gives FILE.\n"
     "-o OUT names the output of one FILE, \"-\" writes standard output, and a\n"
     "directory receives the outputs of several. FILE \"-\" reads standard input\n"
     "and writes standard output unless -o says otherwise; a binary file is not\n"
     "written to a terminal unless -o - asks for it. An output is replaced only\n"
     "when its whole conversion has succeeded.\n"},
    {"decompile",
     "Usage: vell decompile [--lenient] [-o OUT] FILE...\n"
     "Decompiles each binary FILE to a text source named FILE less its final \"b\"\n"
     "(x.txtb gives x.txt); a FILE whose name does not end in \"b\" needs -o.\n"
     "-o OUT names the output of one FILE, \"-\" writes standard output, and a\n"
     "directory receives the outputs of several. FILE \"-\" reads standard input.\n"
     "A damaged FILE (an offset that names no string, a link that leads nowhere,\n"
     "a file cut short) is a fault at its byte, and so is a string its text line\n"
     "would not read back (dump --json keeps every string): nothing is written.\n"
     "--lenient reads and writes as the console programs do instead.\n"},
    {"dump",
     "Usage: vell dump [--to-json] [--lenient] FILE...\n"
     "Writes the text source of each binary FILE to standard output; with several\n"
     "FILEs each text follows a line holding its FILE's name. With --to-json (or\n"
     "--json) each FILE is written as one line of JSON instead, without the name\n"
     "lines, so that jq and other JSON readers take the output as it is. A damaged\n"
     "FILE is a fault as with decompile; --lenient reads it as the console programs\n"
     "do.\n"},
    {"check",
     "Usage: vell check [--from-json] [--strict] [--format=json] FILE...\n"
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
     "reason and replacement (the mended line, or null).\n"},
    {"fmt",
     "Usage: vell fmt [--check] [-o OUT] FILE...\n"
     "Rewrites the lines of each text source FILE that are indented other than 3\n"
     "spaces a level, lack one space on each side of their \"=\" or do not end in\n"
     "\" ;\" (an attribute) or \" {\" (a group) as they evidently mean; every other\n"
     "byte stays. A FILE is replaced, atomically, only when it changes; -o OUT\n"
     "writes one FILE's text to OUT (\"-\" standard output). --check writes\n"
     "nothing, names each FILE that would change and then exits with status 1.\n"
     "A text whose brackets do not balance is left alone (status 1). A closing\n"
     "line holding only its \"}\" is indented like its group's opening line.\n"},
    {"get",
     "Usage: vell get [--json] [--lenient] FILE PATH [KEY]\n"
     "Prints the attributes of the group of FILE at PATH, one \"key = value\" line\n"
     "each, or with KEY the value of its first attribute of that key alone. PATH\n"
     "is names joined by \"/\" below the root, each step the first child of that\n"
     "name, or with \"[n]\" after the name the n-th child of that name from 0:\n"
     "level/enemy[1] is the second enemy of level. A backslash takes the next\n"
     "character as part of the name (x\\/y is the one name \"x/y\"); the empty PATH\n"
     "is the root itself. --json prints the group and all below it as dump --json\n"
     "does, or KEY's value as a JSON string. A binary FILE is read in place\n"
     "(strictly unless --lenient); a text source is compiled in memory first.\n"
     "Exit status 1 when PATH or KEY names nothing.\n"},
    {"lsp",
     "Usage: vell lsp\n"
     "Runs the language server for text sources on standard input and output (the\n"
     "language server protocol), for editors: vell check's warnings and faults as\n"
     "you type, vell fmt as formatting, each mended line as a quick fix, the group\n"
     "tree as symbols and folds, and what the reader takes from a line on hover.\n"
     "See docs/editors.md for setting up an editor.\n"},
}};

}  // namespace

// Compares whole names, case included: "get" finds its text, while "Get", "ge" and "help", which
// have no entry, give std::nullopt. The view returned refers to a string literal and not to the
// argument, so it stays valid for the whole run, even after the caller's name is gone.
std::optional<std::string_view> commandHelp(std::string_view command) {
  // Entries are tried in table order and the first match wins, so a second entry under the same
  // name would never be reached.
  for (const auto& [name, text] : kHelp) {
    if (name == command) return text;
  }
  // An empty name ends here too, since each of the seven entries has a name.
  return std::nullopt;
}

}  // namespace vell::tool
