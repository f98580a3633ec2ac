#include "file_job.hpp"

#include <cstdio>
#include <new>

#include "compile/compile.hpp"
#include "decompile/decompile.hpp"
#include "format/layout.hpp"
#include "platform/byte_buffer.hpp"
#include "platform/files.hpp"
#include "replacing_output.hpp"

namespace vell::tool {

namespace {

// Takes every byte and keeps none: `check` converts for the faults only.
class DiscardingSink final : public detail::ByteSink {
 public:
  bool write(std::string_view) override { return true; }
};

std::optional<Fault> convert(Command command, ByteBuffer& input, detail::ByteSink& sink) {
  bool compiling = command == Command::compile;
  if (command == Command::check) compiling = !startsWithBinaryHeader(input.view());
  if (compiling) return detail::compileText(input.view(), sink);
  return detail::decompileBinary(input.view(), sink);
}

std::optional<Fault> readInput(const Job& job, ByteBuffer& bytes, InputFile& input) {
  if (job.input == kStandardStream) {
    input.adopt(stdin);
  } else if (!input.open(job.input)) {
    return Fault(FaultKind::inputNotOpened);
  }
  if (!input.readAll(bytes)) return Fault(FaultKind::inputNotOpened);
  return std::nullopt;
}

std::optional<Fault> convertToFile(Command command, const Job& job, ByteBuffer& bytes) {
  ReplacingOutput output;
  if (auto fault = output.open(job.outputName)) return fault;
  if (auto fault = convert(command, bytes, output)) return fault;  // `output` abandons itself
  return output.commit();
}

std::optional<Fault> convertToStandardOutput(Command command, ByteBuffer& bytes) {
  OutputFile output;
  output.adopt(stdout);
  std::optional<Fault> fault = convert(command, bytes, output);
  if (!output.close() && !fault) fault = Fault(FaultKind::outputNotWritten);
  return fault;
}

}  // namespace

bool startsWithBinaryHeader(std::string_view bytes) {
  return bytes.size() >= detail::kHeaderSize &&
         detail::loadWord(bytes.data()) == detail::kHeaderWord0 &&
         detail::loadWord(bytes.data() + 4) == detail::kHeaderWord1;
}

std::optional<Fault> runJob(Command command, const Job& job) {
  try {
    ByteBuffer bytes;
    {
      InputFile input;
      if (auto fault = readInput(job, bytes, input)) return fault;
      // Input and output as one file is refused, as the programs refuse it.
      if (job.destination == Destination::file && !job.outputName.empty() &&
          input.isSameFileAs(job.outputName)) {
        return Fault(FaultKind::sameFile);
      }
    }
    switch (job.destination) {
      case Destination::file: return convertToFile(command, job, bytes);
      case Destination::standardOutput: return convertToStandardOutput(command, bytes);
      case Destination::none: {
        DiscardingSink sink;
        return convert(command, bytes, sink);
      }
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell::tool
