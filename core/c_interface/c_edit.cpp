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

#include "vell/c_fault.hpp"
#include "vell/lint.hpp"
#include "vell/vell.h"

struct vell_warnings {
  std::vector<vell::Warning> list;
};

namespace {

using vell::Fault;
using vell::FaultKind;

vell_warning_kind codeOf(vell::WarningKind kind) {
  switch (kind) {
    case vell::WarningKind::indentation: return VELL_WARNING_INDENTATION;
    case vell::WarningKind::separator: return VELL_WARNING_SEPARATOR;
    case vell::WarningKind::terminator: return VELL_WARNING_TERMINATOR;
    case vell::WarningKind::edgeSpace: return VELL_WARNING_EDGE_SPACE;
    case vell::WarningKind::ignoredText: return VELL_WARNING_IGNORED_TEXT;
    case vell::WarningKind::braceInLine: return VELL_WARNING_BRACE_IN_LINE;
    case vell::WarningKind::keyword: return VELL_WARNING_KEYWORD;
    case vell::WarningKind::rootName: return VELL_WARNING_ROOT_NAME;
    case vell::WarningKind::offsetNamesNoString: return VELL_WARNING_OFFSET_NAMES_NO_STRING;
    case vell::WarningKind::offsetPastEnd: return VELL_WARNING_OFFSET_PAST_END;
    case vell::WarningKind::linkOutsideRecords: return VELL_WARNING_LINK_OUTSIDE_RECORDS;
    case vell::WarningKind::notTextable: return VELL_WARNING_NOT_TEXTABLE;
    case vell::WarningKind::noteHoldsData: return VELL_WARNING_NOTE_HOLDS_DATA;
    case vell::WarningKind::leftOpen: return VELL_WARNING_LEFT_OPEN;
  }
  return VELL_WARNING_OTHER;
}

std::string_view view(const char* bytes, size_t size) {
  return size ? std::string_view(bytes, size) : std::string_view();
}

template <typename Check>
vell_code listWarnings(const char* input, size_t size, vell_warnings** out, vell_fault* fault,
                       Check check) {
  if (out) *out = nullptr;
  try {
    vell::Result<std::vector<vell::Warning>> found = check(view(input, size));
    if (!found) return vell::reportToC(found.fault(), fault);
    if (out) *out = new vell_warnings{std::move(*found)};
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
  try {
    vell::Result<vell::Findings> found = vell::check(view(bytes, size));
    if (!found) return vell::reportToC(found.fault(), fault);
    if (warnings) *warnings = new vell_warnings{std::move(found->warnings)};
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
  warning->replacement = vell_string{found.replacement.data(), found.replacement.size()};
  return 1;
}

void vell_warnings_free(vell_warnings* warnings) { delete warnings; }

vell_code vell_format(const char* text, size_t size, vell_bytes* out, vell_fault* fault) {
  if (out) *out = vell_bytes{nullptr, 0};
  try {
    vell::Result<std::string> formatted = vell::format(view(text, size));
    if (!formatted) return vell::reportToC(formatted.fault(), fault);
    char* block = static_cast<char*>(std::malloc(formatted->size() + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, formatted->data(), formatted->size());
    if (out) {
      *out = vell_bytes{block, formatted->size()};
    } else {
      std::free(block);
    }
    return vell::reportToC(std::nullopt, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(Fault(FaultKind::outOfMemory), fault);
  }
}

}  // extern "C"
