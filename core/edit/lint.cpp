// vell::lint and vell::format: the text source checked line by line, and the
// lines a plain slip spoils rewritten as they evidently mean.
#include "vell/lint.hpp"

#include <algorithm>
#include <new>

#include "format/text_layout.hpp"
#include "text_check.hpp"

namespace vell {

std::string_view warningKindName(WarningKind kind) noexcept {
  switch (kind) {
    case WarningKind::indentation: return "indentation";
    case WarningKind::separator: return "separator";
    case WarningKind::terminator: return "terminator";
    case WarningKind::edgeSpace: return "edge_space";
    case WarningKind::ignoredText: return "ignored_text";
    case WarningKind::braceInLine: return "brace_in_line";
    case WarningKind::keyword: return "keyword";
    case WarningKind::rootName: return "root_name";
    case WarningKind::offsetNamesNoString: return "offset_names_no_string";
    case WarningKind::offsetPastEnd: return "offset_past_end";
    case WarningKind::linkOutsideRecords: return "link_outside_records";
    case WarningKind::notTextable: return "not_textable";
    case WarningKind::noteHoldsData: return "note_holds_data";
    case WarningKind::leftOpen: return "left_open";
  }
  return "other";
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A closing line that holds its "}" and blanks alone, as its group's depth
// writes it; nullopt when it holds more or is written so already.
std::optional<MendedLine> reindentedClosing(std::string_view line, std::size_t depth) {
  const std::size_t brace = line.find('}');
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i != brace && !isBlank(line[i])) return std::nullopt;
  }
  const std::uint64_t indent = std::uint64_t(detail::kIndentPerLevel) * depth;
  if (line.size() == indent + detail::kClosing.size() && line.find_first_not_of(' ') == indent) {
    return std::nullopt;  // written so already
  }
  return MendedLine{indent, std::string(detail::kClosing)};
}

// Appends `line` to `out`, its indentation in pieces rather than built apart.
void appendLine(std::string& out, const MendedLine& line) {
  out.append(std::size_t(line.indent), ' ');
  out += line.content;
}

// The fault for line `number`, which formatting would indent by more than
// its own length and kMostSpacesFormatAdds.
Fault tooDeep(std::uint64_t number, const MendedLine& mended) {
  return Fault::atLineWithReason(
      FaultKind::indentation, number,
      "formatting would indent it " + std::to_string(detail::kIndentPerLevel) + " x " +
          std::to_string(mended.indent / detail::kIndentPerLevel) + " spaces, more than " +
          std::to_string(kMostSpacesFormatAdds) +
          " beyond the line's own length: the text nests far deeper than its indentation shows");
}

}  // namespace

bool formatMends(WarningKind kind) {
  return kind == WarningKind::indentation || kind == WarningKind::separator ||
         kind == WarningKind::terminator;
}

Result<std::vector<Warning>> lint(std::string_view text) {
  try {
    std::vector<Warning> warnings;
    detail::TextCheck check(text);
    detail::SourceLine line;
    std::optional<detail::LineFinding> finding;
    while (check.next(line, finding)) {
      if (!finding) continue;
      warnings.push_back(Warning{finding->kind, line.number, finding->column, 0,
                                 std::move(finding->message), std::move(finding->mended)});
    }
    if (std::optional<Warning> open = check.leftOpenWarning()) {
      // Found only once the lines after the group are read; it stands at
      // the group's opening line.
      const auto at =
          std::upper_bound(warnings.begin(), warnings.end(), open->line,
                           [](std::uint64_t number, const Warning& w) { return number < w.line; });
      warnings.insert(at, std::move(*open));
    }
    return warnings;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Result<std::string> format(std::string_view text) {
  try {
    std::string out;
    detail::TextCheck check(text);
    detail::SourceLine line;
    std::optional<detail::LineFinding> finding;
    std::string_view lineEnd = "\n";
    std::size_t copied = 0;     // the text before this is in `out`
    std::optional<Fault> deep;  // the first line format would not lengthen so far
    while (check.next(line, finding)) {
      if (line.number == 1 && line.end > line.begin && text[line.end - 1] == '\r') {
        lineEnd = "\r\n";
      }
      std::optional<MendedLine> written;
      bool closing = false;
      if (finding && formatMends(finding->kind)) {
        written = std::move(finding->mended);
      } else if (!finding && check.closedDepth()) {
        written = reindentedClosing(line.text, *check.closedDepth());
        closing = true;
      }
      if (!written || deep) continue;
      if (written->indent > line.text.size() + kMostSpacesFormatAdds) {
        // The reader ignores a closing line's indentation: such a line is
        // left as it is. A line with data stops formatting; the walk goes
        // on, as a bracket fault further on is the one to give.
        if (!closing) deep = tooDeep(line.number, *written);
        continue;
      }
      if (out.empty()) out.reserve(text.size() + text.size() / 8);
      out.append(text.substr(copied, line.begin - copied));
      appendLine(out, *written);
      if (line.endsInLineFeed) out += lineEnd;
      copied = line.endsInLineFeed ? line.end + 1 : line.end;
    }
    if (auto fault = check.structureFault()) return *fault;
    if (deep) return *deep;
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
