#pragma once
// The opening steps both sequences share: the input is opened and tried,
// refused when it is the output file itself, and only then is the output
// created or emptied. A missing or unreadable input therefore leaves the
// output untouched.

#include <optional>
#include <string>

#include "vell/fault.hpp"
#include "vell/files.hpp"

namespace vell {

inline std::optional<Fault> openInputAndOutput(const std::string& inputName,
                                               const std::string& outputName, InputFile& input,
                                               OutputFile& output) {
  if (!input.open(inputName) || !input.readAhead()) return Fault(FaultKind::inputNotOpened);
  // Opening the output would empty the input before it was converted.
  if (input.isSameFileAs(outputName)) return Fault(FaultKind::sameFile);
  if (!output.open(outputName)) return Fault(FaultKind::outputNotOpened);
  return std::nullopt;
}

// After the conversion: a fault that came after the output was opened leaves
// it empty; a failed close is a failed write.
inline std::optional<Fault> closeOutput(std::optional<Fault> fault, OutputFile& output) {
  if (!fault && !output.close()) fault = output.writeFault();
  if (fault) output.discardContents();
  return fault;
}

}  // namespace vell
