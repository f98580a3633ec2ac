#pragma once
// An output file that changes only when a whole conversion has succeeded.
// The bytes go to a new file beside it, which is put in its place by one
// rename at the end; after a failure the temporary file is removed and a file
// that already had the name is left exactly as it was. Devices and pipes
// (/dev/null, a named pipe) are written in place instead: they cannot be
// replaced and hold nothing to keep.
//
// The temporary file is synced to disk before the rename and the folder
// after it, so that after a power cut the name holds the old file or the
// whole new one; while it exists, a `vell` stopped by a signal removes it.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "vell/fault.hpp"
#include "vell/stream.hpp"

namespace vell::tool {

class ReplacingOutput final : public ByteSink {
 public:
  ReplacingOutput() = default;
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;
  // Abandons the output unless it was committed.
  ~ReplacingOutput() override;

  // Gets ready to write `name`: outputNotOpened when it cannot be written.
  std::optional<Fault> open(const std::string& name);
  bool write(std::string_view bytes) override;
  // A file written beside its name is removed after a fault; a device or a
  // pipe keeps what it got.
  bool dropsWrittenOnFault() const override { return !temporaryName_.empty(); }
  bool writesFromAnotherThread() const override { return true; }
  Fault writeFault() const override { return writeFaultOf(osError_); }
  // Puts the written bytes in place: outputNotWritten when that failed, and
  // then nothing has changed.
  std::optional<Fault> commit();
  // Drops what was written; the output name is left as it was.
  void abandon();
  // The errno value of the last failure, 0 when the system gave none.
  int osError() const { return osError_; }

 private:
  std::FILE* file_ = nullptr;
  std::string targetName_;
  std::string temporaryName_;  // empty when writing in place
  bool failed_ = false;
  int osError_ = 0;
};

}  // namespace vell::tool
