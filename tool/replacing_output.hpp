#pragma once
// An output file that changes only when a whole conversion has succeeded.
// The bytes go to a new file beside it, which is put in its place by one
// rename at the end; after a failure the temporary file is removed and a file
// that already had the name is left exactly as it was. Devices and pipes
// (/dev/null, a named pipe) are written in place instead: they cannot be
// replaced and hold nothing to keep. A symbolic link is followed to the file
// it points at, which is replaced; a link that leads to no file, or round in
// a loop, is refused.
//
// On Linux the new file has no name while it is written (O_TMPFILE, where
// the file system has it), so that nothing is left of it when `vell` is
// killed or the power is cut: at the end it gets the output's name directly
// when that is free, or otherwise a temporary name, which is renamed over the
// output at once. Elsewhere it has a temporary name from the start.
//
// The new file is synced to disk before it gets the output's name and the
// folder after, so that after a power cut the name holds the old file or the
// whole new one; while a temporary name exists, a `vell` stopped by a signal
// removes it.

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
  bool dropsWrittenOnFault() const override { return way_ != Way::inPlace; }
  bool writesFromAnotherThread() const override { return true; }
  Fault writeFault() const override { return writeFaultOf(osError_); }
  // Puts the written bytes in place: outputNotWritten when that failed, and
  // then nothing has changed.
  std::optional<Fault> commit();
  // Drops what was written; the output name is left as it was.
  void abandon();
  // What the last failure was, in the system's words where it gave any;
  // empty when nothing is known.
  std::string reason() const;

 private:
  enum class Way {
    inPlace,  // a device or a pipe
    unnamed,  // a file without a name until it is complete
    named,    // a file with a temporary name from the start
  };

  std::optional<Fault> openNamed();
  // Gives the complete unnamed file the output's name, or a temporary one
  // when that is taken. False with osError_ set.
  bool nameUnnamedFile();

  std::FILE* file_ = nullptr;
  Way way_ = Way::inPlace;
  std::string targetName_;
  std::string temporaryName_;    // the new file's name beside the output, while it has one
  bool linkedAsTarget_ = false;  // the unnamed file took the output's free name
  bool failed_ = false;
  bool danglingLink_ = false;  // the output is a symbolic link that leads to no file
  int osError_ = 0;
};

}  // namespace vell::tool
