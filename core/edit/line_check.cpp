/*
 * Judges one line of a text source at a time and says what the reader makes of it when it strays
 * from the standard layout. Each check works from the bytes of its line and what the caller
 * passes, and gives the first slip it meets, with a column counted from 1, or nothing. Its tests
 * run in a fixed order, since later ones index and cut the line on the strength of earlier ones.
 * The caller picks the check by the marks the line holds. Where the meaning is plain, the finding
 * also carries the mended line.
 */
#include "line_check.hpp"

#include "compile/text_reader.hpp"
#include "format/text_layout.hpp"

namespace vell::detail {

namespace {

// Space and tab alone are blank; a carriage return counts as text.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Gives text.size() for a line of blanks alone, which checkOtherLine takes as the sign of a blank
// line.
std::size_t blankPrefix(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && isBlank(text[n])) ++n;
  return n;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The result is a view into the caller's line, so it must not outlive it; a text of blanks comes
// out empty.
std::string_view trim(std::string_view text) {
  text.remove_prefix(blankPrefix(text));
  return trimEnd(text);
}

// False for an empty text, so a caller that gets true may call front() and back().
bool hasBlankEdge(std::string_view text) {
  return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

// A text shown in a message: quoted, control bytes escaped, long ones cut.
std::string quoted(std::string_view text) {
  // Counted in bytes of the source, before escaping: 60 control bytes are all shown and take 240
  // characters.
  constexpr std::size_t kShown = 60;
  std::string out = "\"";
  const std::size_t shown = text.size() > kShown ? kShown : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control bytes where
    // char is signed; they are copied as they are.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      // Two hex digits, high half first: byte 0x1B becomes \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else {
      out += char(c);
    }
  }
  // The dots go inside the closing quote and stand for at least one byte left out.
  if (shown < text.size()) out += "...";
  out += '"';
  return out;
}

std::string countOf(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// "indented 2 spaces where this level takes 3"
std::string indentationSlip(std::string_view lead, std::size_t wanted) {
  std::string text;
  // Tested before the count, since a lead that mixes tabs and spaces has no meaningful number of
  // spaces.
  if (lead.find('\t') != std::string_view::npos) {
    text = "indented with a tab";
  } else if (lead.empty()) {
    text = "not indented";
  } else {
    text = "indented " + countOf(lead.size(), "space");
  }
  text += wanted == 0 ? " where this level takes none"
                      : " where this level takes " + std::to_string(wanted);
  return text;
}

std::string writeInstead(const MendedLine& mended) { return "; write " + shownLine(mended); }

// The line as an attribute line evidently means: the key is everything
// before the first "=", the value everything after it up to a ";" that ends
// the line (spaces after it allowed), both trimmed.
MendedLine mendedAttribute(std::string_view line, std::size_t depth) {
  // Needs an "=" in the line. The position found below counts from the first byte that is not
  // blank, so it differs from the caller's equalsAt on an indented line.
  const std::string_view content = line.substr(blankPrefix(line));
  const std::size_t equals = content.find('=');
  const std::string_view key = trim(content.substr(0, equals));
  std::string_view rest = trimEnd(content.substr(equals + 1));
  // One ";" is taken off, no more: "a=b;;" keeps "b;" as its value and is mended to "a = b; ;".
  if (!rest.empty() && rest.back() == ';') rest.remove_suffix(1);
  // The indentation stays a number here, so a deep level builds no long run of spaces.
  MendedLine out{std::uint64_t(kIndentPerLevel) * depth, std::string(key)};
  out.content += kAttributeSeparator;
  out.content += trim(rest);
  out.content += kAttributeEnd;
  return out;
}

// The line as an opening line evidently means: the name is everything
// before the brace that ends the line (spaces after it allowed), trimmed.
MendedLine mendedOpening(std::string_view line, std::size_t depth) {
  // The last byte that is not blank must be the brace, as checkOpeningLine makes sure before it
  // calls this. At depth 1, "a{  " becomes "a {" with an indent of 3.
  std::string_view content = trimEnd(line.substr(blankPrefix(line)));
  content.remove_suffix(1);  // the brace
  MendedLine out{std::uint64_t(kIndentPerLevel) * depth, std::string(trim(content))};
  out.content += kOpeningEnd;
  return out;
}

// Takes key and value from cutAttribute and not from the mended line, so the message can show how
// the two differ. A fault from the cut means there is no reading to show.
std::string attributeAsRead(std::string_view line, std::size_t depth, std::size_t equalsAt) {
  AttributeCut cut;
  if (cutAttribute(line, depth, equalsAt, cut)) return "compiling stops at this line";
  return "the key is read as " + quoted(cut.key) + " and the value as " + quoted(cut.value);
}

std::string openingAsRead(std::string_view line, std::size_t depth) {
  // A line shorter than its indentation has no name to cut: at depth 2, "a {" has 3 bytes where
  // the indentation alone takes 6.
  if (line.size() < kIndentPerLevel * depth) return "compiling stops at this line";
  return "the name is read as " + quoted(childGroupName(line, depth));
}

// Without `mended` the finding offers no replacement line; the edge-space checks leave it out
// because the space may belong to the text.
LineFinding finding(WarningKind kind, std::size_t column, std::string message,
                    MendedLine mended = {}) {
  return LineFinding{kind, column, std::move(message), std::move(mended)};
}

// The column of a line's end slip: its first trailing blank, else its last byte.
std::size_t endColumn(std::string_view line) {
  // "a {  " gives column 4, its first trailing blank; "a{" has none and gives column 2, the brace.
  const std::size_t kept = trimEnd(line).size();
  return kept < line.size() ? kept + 1 : line.size();
}

}  // namespace

// Deep indentation is told as a product, since quoted() would spend its 60 bytes on spaces and cut
// the content off. The division is exact: the mending functions set indent to a multiple of
// kIndentPerLevel.
std::string shownLine(const MendedLine& line) {
  if (line.indent <= kIndentWrittenOut) return quoted(line.text());
  return quoted(line.content) + " indented " + std::to_string(kIndentPerLevel) + " x " +
         std::to_string(line.indent / kIndentPerLevel) + " spaces";
}

std::optional<LineFinding> checkRootLine(std::string_view line) {
  // The reader keeps the second space-separated word as the name and drops
  // the keyword; the rest of the line should be the brace alone.
  const std::size_t firstSpace = line.find(' ');
  if (firstSpace == std::string_view::npos) {
    return finding(WarningKind::rootName, 1,
                   "line 1 has no space: the root's name is read as " + quoted(line) +
                       "; write \"XMLB NAME {\"");
  }
  // "XMLB a b {" splits into the keyword "XMLB", the name "a" and the rest "b {". The rest is not
  // the brace alone, so the finding points at column 6, where the name starts.
  const std::string_view keyword = line.substr(0, firstSpace);
  std::string_view afterKeyword = line.substr(firstSpace + 1);
  const std::size_t secondSpace = afterKeyword.find(' ');
  const std::string_view name =
      secondSpace == std::string_view::npos ? afterKeyword : afterKeyword.substr(0, secondSpace);
  const std::string_view rest = secondSpace == std::string_view::npos
                                    ? std::string_view()
                                    : trimEnd(afterKeyword.substr(secondSpace + 1));
  // Blanks after the brace were trimmed and pass, but a second space before it stays in the rest
  // and is reported.
  if (rest != "{") {
    std::string message = "the root's name is read as " + quoted(name);
    if (!rest.empty()) message += " and " + quoted(rest) + " is ignored";
    message += "; a root's name ends at its first space: write \"XMLB NAME {\" with NAME one word";
    return finding(WarningKind::rootName, firstSpace + 2, std::move(message));
  }
  // Reached once name and brace are right, so a line with both slips tells of its name, the one
  // that loses data.
  if (keyword != kKeyword) {
    return finding(WarningKind::keyword, 1,
                   "the keyword " + quoted(keyword) +
                       " is not kept: decompiling writes \"XMLB\"; write " +
                       quoted("XMLB " + std::string(name) + " {"));
  }
  return std::nullopt;
}

bool startsAsNote(std::string_view line) {
  // substr shortens to what is there, so an empty or one-byte text is compared without reading
  // past its end.
  const std::string_view text = line.substr(blankPrefix(line));
  return text.substr(0, 1) == "#" || text.substr(0, 2) == "//";
}

namespace {

// A note that holds a brace or an "=" is data in disguise: the reader takes
// it as the line `readAs` says.
std::optional<LineFinding> noteHoldingData(std::string_view line, const std::string& readAs) {
  // Does not look for the marks itself: the caller must have found one in the line.
  if (!startsAsNote(line)) return std::nullopt;
  return finding(WarningKind::noteHoldsData, blankPrefix(line) + 1,
                 "this note holds \"{\", \"}\" or \"=\", so it is read as " + readAs +
                     "; keep them out of notes, or remove the note mark to keep the data");
}

}  // namespace

std::optional<LineFinding> checkOpeningLine(std::string_view line, std::size_t depth) {
  if (auto note = noteHoldingData(line, "an opening line")) return note;
  const std::string_view kept = trimEnd(line);
  // Text after the last brace, as in "a { b", leaves no evident meaning, so this comes before the
  // tests that mend the line, which need the brace at its end.
  if (kept.empty() || kept.back() != '{') {
    return finding(WarningKind::braceInLine, line.find('{') + 1,
                   "the \"{\" makes this an opening line: " + openingAsRead(line, depth) +
                       "; a key or value cannot hold a brace, and an opening line ends in \" {\"");
  }
  const std::size_t indent = kIndentPerLevel * depth;
  const std::size_t leadEnd = blankPrefix(line);
  const std::string_view lead = line.substr(0, leadEnd);
  // With no name, the space of " {" runs into the indentation: at depth 1 the right line has 4
  // blanks before its brace. With 3, the lead passes and the test of the line's end reports the
  // missing space.
  const bool emptyName = trim(kept.substr(0, kept.size() - 1)).empty();
  // An empty name is written as the indentation and " {".
  const bool leadRight =
      lead.find('\t') == std::string_view::npos &&
      (lead.size() == (emptyName ? indent + 1 : indent) || (emptyName && lead.size() == indent));
  if (!leadRight) {
    MendedLine mended = mendedOpening(line, depth);
    std::string message =
        indentationSlip(lead, indent) + ": " + openingAsRead(line, depth) + writeInstead(mended);
    return finding(WarningKind::indentation, 1, std::move(message), std::move(mended));
  }
  // The length is tested first: it keeps the index in range and the name's length below from
  // wrapping under zero. At depth 1, "   {" has 4 bytes where 5 are needed.
  if (!(line.size() >= indent + 2 && line.back() == '{' && line[line.size() - 2] == ' ')) {
    MendedLine mended = mendedOpening(line, depth);
    std::string message =
        "the line does not end in \" {\": " + openingAsRead(line, depth) + writeInstead(mended);
    return finding(WarningKind::terminator, endColumn(line), std::move(message), std::move(mended));
  }
  const std::string_view name = line.substr(indent, line.size() - 2 - indent);
  if (hasBlankEdge(name)) {
    // At depth 1, "   a  {" has the name "a " and gives column 5, the blank after the "a".
    const std::size_t column =
        isBlank(name.front()) ? indent + 1 : indent + trimEnd(name).size() + 1;
    return finding(WarningKind::edgeSpace, column,
                   "the name is read as " + quoted(name) + ", with a space at its edge; write " +
                       shownLine(mendedOpening(line, depth)) +
                       " unless the space belongs to the name");
  }
  return std::nullopt;
}

// equalsAt must be the place of the line's first "=", the one mendedAttribute cuts at; otherwise
// message and mended line would disagree.
std::optional<LineFinding> checkAttributeLine(std::string_view line, std::size_t depth,
                                              std::size_t equalsAt) {
  if (auto note =
          noteHoldingData(line, "an attribute: " + attributeAsRead(line, depth, equalsAt))) {
    return note;
  }
  const std::size_t indent = kIndentPerLevel * depth;
  const std::size_t leadEnd = blankPrefix(line);
  const std::string_view lead = line.substr(0, leadEnd);
  const bool emptyKey = trim(line.substr(0, equalsAt)).empty();
  // An empty key is written as the indentation and " = ": a key right after
  // the indentation with no space before its "=" is a separator slip.
  const bool leadRight =
      lead.find('\t') == std::string_view::npos &&
      (lead.size() == (emptyKey ? indent + 1 : indent) || (emptyKey && lead.size() == indent));
  if (!leadRight) {
    MendedLine mended = mendedAttribute(line, depth);
    std::string message = indentationSlip(lead, indent) + ": " +
                          attributeAsRead(line, depth, equalsAt) + writeInstead(mended);
    return finding(WarningKind::indentation, 1, std::move(message), std::move(mended));
  }
  // Bounds come before the bytes they guard. At depth 1, "   a=b ;" has an "a" right before its
  // "=" and is reported at column 5.
  if (!(equalsAt >= indent + 1 && line[equalsAt - 1] == ' ' && equalsAt + 1 < line.size() &&
        line[equalsAt + 1] == ' ')) {
    MendedLine mended = mendedAttribute(line, depth);
    std::string message =
        "\"=\" needs one space on each side: " + attributeAsRead(line, depth, equalsAt) +
        writeInstead(mended);
    return finding(WarningKind::separator, equalsAt + 1, std::move(message), std::move(mended));
  }
  // The space after "=" and the one before ";" must be two different bytes, hence the 4: "   a =
  // ;" falls one short, and an empty value is written with two spaces.
  if (!(line.size() >= equalsAt + 4 && line.back() == ';' && line[line.size() - 2] == ' ')) {
    MendedLine mended = mendedAttribute(line, depth);
    std::string message =
        "the line does not end in \" ;\": " + attributeAsRead(line, depth, equalsAt) +
        writeInstead(mended);
    return finding(WarningKind::terminator, endColumn(line), std::move(message), std::move(mended));
  }
  // The tests above keep both lengths from going below zero. In "   a = b ;" equalsAt is 5, so the
  // key is 1 byte from 3 and the value 1 byte from 7.
  const std::string_view key = line.substr(indent, equalsAt - 1 - indent);
  const std::string_view value = line.substr(equalsAt + 2, line.size() - 2 - (equalsAt + 2));
  // The key goes first; a value with the same slip is told once the key is mended.
  const bool keyAtFault = hasBlankEdge(key);
  if (keyAtFault || hasBlankEdge(value)) {
    const std::string_view what = keyAtFault ? key : value;
    const std::size_t start = keyAtFault ? indent : equalsAt + 2;
    const std::size_t column = isBlank(what.front()) ? start + 1 : start + trimEnd(what).size() + 1;
    return finding(WarningKind::edgeSpace, column,
                   std::string(keyAtFault ? "the key" : "the value") + " is read as " +
                       quoted(what) + ", with a space at its edge; write " +
                       shownLine(mendedAttribute(line, depth)) + " unless the space belongs to it");
  }
  return std::nullopt;
}

// Indentation is not judged here: blanks around the "}" are trimmed away and pass.
std::optional<LineFinding> checkClosingLine(std::string_view line, std::uint64_t openedOn) {
  if (auto note = noteHoldingData(line, "a closing line")) return note;
  const std::size_t brace = line.find('}');
  const std::string_view before = trim(line.substr(0, brace));
  const std::string_view after = trim(line.substr(brace + 1));
  if (before.empty() && after.empty()) return std::nullopt;
  const std::string closes =
      "this line closes the group opened on line " + std::to_string(openedOn);
  // Tested before the plain ignored text, because an "=" suggests an attribute whose data would be
  // lost.
  if (line.find('=') != std::string_view::npos) {
    return finding(WarningKind::braceInLine, brace + 1,
                   "the \"}\" makes this a closing line: " + closes +
                       " and holds no attribute; a key or value cannot hold a brace");
  }
  // Text before the brace shows the whole line, as "a } b"; otherwise just what follows it. For "}
  // end" the column is 3, found by searching from behind the brace.
  const std::string_view extra = before.empty() ? after : trim(line);
  const std::size_t column =
      before.empty() ? line.find(after, brace + 1) + 1 : blankPrefix(line) + 1;
  return finding(WarningKind::ignoredText, column,
                 closes + "; " + quoted(extra) +
                     " around its \"}\" is ignored; write each \"}\" on a line of its own, with "
                     "nothing beside it");
}

// For lines without a brace or "=", as its message states; a note is therefore harmless here,
// while the other checks report it.
std::optional<LineFinding> checkOtherLine(std::string_view line) {
  const std::size_t start = blankPrefix(line);
  if (start == line.size()) return std::nullopt;  // blank
  if (startsAsNote(line)) return std::nullopt;    // a note, kept on purpose
  return finding(WarningKind::ignoredText, start + 1,
                 "this line holds no \"{\", \"}\" or \"=\" and is ignored; write \"KEY = VALUE ;\" "
                 "to keep it, start it with \"#\" to keep it as a note, or remove it");
}

}  // namespace vell::detail
