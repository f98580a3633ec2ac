// Document::load: a binary file opened by its path, its bytes read once into
// memory and kept by the document. They are not mapped: another process that
// cuts or rewrites the file later changes nothing the document reads.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document_data.hpp"
#include "vell/document.hpp"
#include "vell/files.hpp"

namespace vell {

namespace {

struct LoadedFile final : detail::OwnedBytes {
  FileBytes file;
  std::string_view bytes() const noexcept override { return file.view(); }
};

}  // namespace

Result<Document> Document::load(std::string_view path, Reading reading) {
  // The system would stop reading the name at a zero byte and open another
  // file.
  if (path.find('\0') != std::string_view::npos) return Fault(FaultKind::inputNotOpened);
  try {
    auto loaded = std::make_unique<LoadedFile>();
    if (std::optional<SystemError> error = readWholeFile(std::string(path), loaded->file)) {
      if (error->pastLimit) return Fault(FaultKind::damagedTooLarge);
      return Fault::fromSystem(FaultKind::inputNotOpened, error->code, systemErrorText(*error));
    }
    return adopt(std::move(loaded), reading);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
