#include "run_compile.hpp"

#include <new>

#include "open_files.hpp"
#include "vell/stream.hpp"

namespace vell {

namespace {

// The text source read piece by piece from its file.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(InputFile& file) : file_(file) {}
  std::optional<std::size_t> read(char* into, std::size_t room) override {
    return file_.read(into, room);
  }
  std::uint64_t sizeHint() const override { return file_.sizeHint(); }

 private:
  InputFile& file_;
};

}  // namespace

std::optional<Fault> runCompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  try {
    InputFile input;
    if (auto fault = openInputAndOutput(inputName, outputName, input, output)) return fault;
    // The text is read through one buffer while the tree is built: it is
    // never whole in memory.
    FileSource source(input);
    return closeOutput(vell::compile(source, output), output);
  } catch (const std::bad_alloc&) {
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
