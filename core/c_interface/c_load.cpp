// vell_document_load: a binary file opened by its name for C callers, its
// bytes mapped or read once and kept by the document. Apart from the rest of
// the C interface, so that a build without files (the page) goes without it.
#include <new>

#include "c_arguments.hpp"
#include "c_document.hpp"
#include "vell/c_fault.hpp"

extern "C" vell_code vell_document_load(const char* path, vell_reading reading,
                                        vell_document** document, vell_fault* fault) {
  if (document) *document = nullptr;
  const std::optional<vell::Reading> read = vell::detail::readingFrom(reading);
  if (!path || !read) return vell::detail::refuseArgument(fault);
  try {
    return vell::detail::handOverDocument(vell::Document::load(path, *read), document, fault);
  } catch (const std::bad_alloc&) {
    return vell::reportToC(vell::Fault(vell::FaultKind::outOfMemory), fault);
  }
}
