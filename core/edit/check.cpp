// vell::check: one verdict, then the faults and warnings of that form.
#include <algorithm>
#include <new>

#include "decompile/binary_index.hpp"
#include "vell/lint.hpp"
#include "vell/stream.hpp"

namespace vell {

namespace {

// The fault names its own place; a warning there would say it twice. A group
// left open is the exception: it says plainly what the bracket fault means.
void dropWarningsAt(const Fault& fault, std::vector<Warning>& warnings) {
  warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                [&](const Warning& w) {
                                  if (w.kind == WarningKind::leftOpen) return false;
                                  return fault.line() != 0 ? w.line == fault.line()
                                                           : fault.position() != 0 &&
                                                                 w.position == fault.position();
                                }),
                 warnings.end());
}

}  // namespace

Result<Findings> check(std::string_view bytes) {
  try {
    Findings findings;
    findings.form = detect(bytes);
    Result<std::vector<Warning>> found = std::vector<Warning>();
    if (findings.form == Form::binary) {
      detail::BinaryIndex index;
      findings.fault = detail::indexBinaryFile(bytes, index, detail::Strictness::strict);
      found = verify(bytes);
    } else {
      DiscardingSink sink;
      findings.fault = vell::compile(bytes, sink);
      found = lint(bytes);
    }
    // A file verify cannot read at all has no warnings beside its fault.
    if (found.ok()) findings.warnings = std::move(found).value();
    if (!found.ok() && found.fault().kind() == FaultKind::outOfMemory) return found.fault();
    if (findings.fault) dropWarningsAt(*findings.fault, findings.warnings);
    return findings;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
