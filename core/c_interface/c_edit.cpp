// Safe editing for C callers: the warnings of lint and verify as a list the
// caller walks, and the formatted text as one malloc'd block.

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "c_arguments.hpp"
#include "vell/c_fault.hpp"
#include "vell/lint.hpp"
#include "vell/vell.h"

// The two lists run in step: entry i of `lines` belongs to warning i of `list`, and
// vell_warnings_get reads both with one index. The object owns them, so a `replacement` it gives
// out holds only until vell_warnings_free.
struct vell_warnings {
  explicit vell_warnings(std::vector<vell::Warning> found) : list(std::move(found)) {
    // The lines whose indentation is written out, whole, for `replacement`;
    // a deeper one is given by vell_warnings_mended alone.
    lines.reserve(list.size());
    // `found` has been moved from by now, so the loop reads the member. Each warning gets an
    // entry, an empty one where the indentation is too deep, or the indexes of the two lists would
    // drift apart.
    for (const vell::Warning& warning : list) {
      lines.push_back(warning.replacement.indent <= vell::kIndentWrittenOut
                          ? warning.replacement.text()
                          : std::string());
    }
  }
  std::vector<vell::Warning> list;
  std::vector<std::string> lines;
};

namespace {

using vell::Fault;
using vell::FaultKind;

// A warning kind's C code is its number plus one: the codes are fixed, and
// kinds are only ever added, at the end.
static_assert(VELL_WARNING_INDENTATION == int(vell::WarningKind::indentation) + 1 &&
                  VELL_WARNING_ROOT_NAME == int(vell::WarningKind::rootName) + 1 &&
                  VELL_WARNING_OFFSET_NAMES_NO_STRING ==
                      int(vell::WarningKind::offsetNamesNoString) + 1 &&
                  VELL_WARNING_NOT_TEXTABLE == int(vell::WarningKind::notTextable) + 1 &&
                  VELL_WARNING_NOTE_HOLDS_DATA == int(vell::WarningKind::noteHoldsData) + 1 &&
                  VELL_WARNING_LEFT_OPEN == int(vell::WarningKind::leftOpen) + 1,
              "each warning kind has the C code of its number plus one");

vell_warning_kind codeOf(vell::WarningKind kind) {
  // Kinds past leftOpen have no C code here: one added after it comes out as VELL_WARNING_OTHER
  // until this bound is moved. Up to it, number 0 becomes code 1, and so on.
  if (kind > vell::WarningKind::leftOpen) return VELL_WARNING_OTHER;
  return vell_warning_kind(int(kind) + 1);
}

std::string_view view(const char* bytes, size_t size) {
  return size ? std::string_view(bytes, size) : std::string_view();
}

// Shared by lint and verify, which differ only in `check`. `*out` is NULL from the start and set
// only once the whole list is built, so a failure leaves the caller nothing to free.
template <typename Check>
vell_code listWarnings(const char* input, size_t size, vell_warnings** out, vell_fault* fault,
                       Check check) {
  if (out) *out = nullptr;
  if (vell::detail::missingBytes(input, size)) return vell::detail::refuseArgument(fault);
  try {
    vell::Result<std::vector<vell::Warning>> found = check(view(input, size));
    if (!found) return vell::reportToC(found.fault(), fault);
    // The constructor writes out lines and can run out of memory; the language then frees the
    // half-made object, and `*out` is still NULL.
    if (out) *out = new vell_warnings(std::move(*found));
    return vell::reportToC(std::nullopt, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(Fault(FaultKind::outOfMemory), fault);
  }
}

}  // namespace

extern "C" {

vell_code vell_lint(const char* text, size_t size, vell_warnings** warnings, vell_fault* fault) {
  return listWarnings(text, size, warnings, fault,
                      [](std::string_view bytes) { return vell::lint(bytes); });
}

vell_code vell_verify(const char* binary, size_t size, vell_warnings** warnings,
                      vell_fault* fault) {
  return listWarnings(binary, size, warnings, fault,
                      [](std::string_view bytes) { return vell::verify(bytes); });
}

vell_code vell_check(const char* bytes, size_t size, vell_warnings** warnings, vell_fault* fault) {
  if (warnings) *warnings = nullptr;
  if (vell::detail::missingBytes(bytes, size)) return vell::detail::refuseArgument(fault);
  try {
    vell::Result<vell::Findings> found = vell::check(view(bytes, size));
    if (!found) return vell::reportToC(found.fault(), fault);
    // Unlike in listWarnings, a list can come together with a failing code: the warnings are
    // handed over first, then found->fault decides the code. A caller therefore has a list to free
    // even when the code is not VELL_OK.
    if (warnings) *warnings = new vell_warnings(std::move(found->warnings));
    return vell::reportToC(found->fault, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(Fault(FaultKind::outOfMemory), fault);
  }
}

size_t vell_warnings_count(const vell_warnings* warnings) {
  return warnings ? warnings->list.size() : 0;
}

int vell_warnings_get(const vell_warnings* warnings, size_t index, vell_warning* warning) {
  if (!warnings || index >= warnings->list.size() || !warning) return 0;
  const vell::Warning& found = warnings->list[index];
  warning->kind = codeOf(found.kind);
  warning->line = found.line;
  warning->column = found.column;
  warning->position = found.position;
  warning->message = vell_string{found.message.data(), found.message.size()};
  warning->mended_by_format = vell::formatMends(found.kind) ? 1 : 0;
  // Empty for an indentation above kIndentWrittenOut; vell_warnings_mended then gives the depth as
  // a number and the content apart.
  const std::string& line = warnings->lines[index];
  warning->replacement = vell_string{line.data(), line.size()};
  return 1;
}

int vell_warnings_mended(const vell_warnings* warnings, size_t index, uint64_t* indent,
                         vell_string* content) {
  if (!warnings || index >= warnings->list.size()) return 0;
  const vell::MendedLine& mended = warnings->list[index].replacement;
  // Nothing is written out here, so an indentation of any depth can be told; 0 means there is no
  // mended line, and the outputs are left untouched.
  if (mended.empty()) return 0;
  if (indent) *indent = mended.indent;
  if (content) *content = vell_string{mended.content.data(), mended.content.size()};
  return 1;
}

void vell_warnings_free(vell_warnings* warnings) { delete warnings; }

vell_code vell_format(const char* text, size_t size, vell_bytes* out, vell_fault* fault) {
  if (out) *out = vell_bytes{nullptr, 0};
  if (vell::detail::missingBytes(text, size)) return vell::detail::refuseArgument(fault);
  try {
    vell::Result<std::string> formatted = vell::format(view(text, size));
    if (!formatted) return vell::reportToC(formatted.fault(), fault);
    // The memory of a std::string cannot be released with free, so the text is copied into a
    // malloc'd block that vell_bytes_free can take.
    return vell::handOverToC(*formatted, out, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(Fault(FaultKind::outOfMemory), fault);
  }
}

}  // extern "C"
