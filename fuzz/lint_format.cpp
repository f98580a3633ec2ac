// Fuzz target: warnings and the formatter. Any text is looked at without a
// crash; a text that formats formats to itself a second time, holds no
// indentation, separator or terminator warning afterwards, and compiles
// whenever the text it came from did (to the same data when it had no slip
// to mend: only closing lines were indented); the strict look at a binary file
// gives the fault opening gives, or warnings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "vell/vell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell;
  using namespace vell::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const Result<std::vector<Warning>> warnings = lint(input);
  require(bool(warnings), "lint failed");
  std::uint64_t lastLine = 0;
  for (const Warning& warning : *warnings) {
    // A group left open stands at its opening line, beside that line's own warning.
    require(warning.line > lastLine || (warning.line == lastLine && warning.line != 0 &&
                                        (warning.kind == WarningKind::leftOpen ||
                                         (&warning - warnings->data() > 0 &&
                                          (&warning - 1)->kind == WarningKind::leftOpen))),
            "warnings out of line order, or two on one line");
    require(warning.column >= 1, "a warning without a column");
    require(!warning.message.empty(), "a warning without a message");
    lastLine = warning.line;
  }

  const Result<std::string> compiled = compile(input);
  const Result<std::string> formatted = format(input);
  if (!formatted) {
    require(!compiled, "a text that compiles was not formatted");
  } else {
    const Result<std::string> twice = format(*formatted);
    require(twice && *twice == *formatted, "formatting twice changed the text");
    const Result<std::vector<Warning>> after = lint(*formatted);
    require(bool(after), "lint failed on a formatted text");
    bool mendable = false;
    for (const Warning& warning : *warnings) mendable = mendable || formatMends(warning.kind);
    for (const Warning& warning : *after) {
      require(!formatMends(warning.kind), "a formatted text still has a warning format mends");
    }
    if (!mendable && compiled) {
      const Result<std::string> again = compile(*formatted);
      require(again && *again == *compiled, "formatting a text without slips changed its data");
    }
    if (compiled) require(bool(compile(*formatted)), "a formatted text no longer compiles");
  }

  const Result<std::vector<Warning>> strict = verify(input);
  const Result<Document> document = Document::open(input, Reading::lenient);
  require(bool(strict) == bool(document), "verify and open disagree on the fault");
  if (!strict) require(strict.fault() == document.fault(), "verify gave another fault");
  return 0;
}
