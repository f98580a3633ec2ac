#pragma once
// The FILE a job converts, read with the operating system's error kept for
// the fault line. Its first bytes are read ahead, so that the kind of file
// is known before any output is opened; every read after gives them again.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_buffer.hpp"
#include "platform/file_bytes.hpp"
#include "vell/stream.hpp"

namespace vell::tool {

class JobInput final : public ByteSource {
 public:
  JobInput() = default;
  JobInput(const JobInput&) = delete;
  JobInput& operator=(const JobInput&) = delete;
  ~JobInput() override;

  bool open(const std::string& name);
  void adoptStandardInput();
  // Reads the first bytes ahead (fewer when the file is shorter). False on a
  // read error, as for a folder.
  bool readAhead();
  std::string_view head() const { return {head_, headSize_}; }

  std::optional<std::size_t> read(char* into, std::size_t room) override;
  std::uint64_t sizeHint() const override;
  // Everything, the bytes read ahead included: a file that can seek is
  // mapped (its pages, not a copy), a pipe read into a buffer. Valid as long
  // as this input; nothing on a read error.
  std::optional<std::string_view> readAll();
  bool isSameFileAs(const std::string& name) const;
  // The system's reason for the last failure; empty when it gave none.
  const std::string& reason() const { return reason_; }

 private:
  // Enough for detect() to give the verdict the whole file gets: it looks at
  // the first line up to this long.
  static constexpr std::size_t kHeadBytes = 4096;
  std::FILE* file_ = nullptr;
  bool owned_ = true;
  char head_[kHeadBytes] = {};
  std::size_t headSize_ = 0;
  std::size_t headServed_ = 0;
  long long start_ = -1;  // where reading began, for a file that can seek
  std::string reason_;
  FileBytes mapped_;
  ByteBuffer buffer_;
};

}  // namespace vell::tool
