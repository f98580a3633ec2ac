#pragma once
// Where a conversion's output goes: a file, a string in memory, a pipe.

#include <string>
#include <string_view>

namespace vell::detail {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be taken; nothing more is sent then.
  virtual bool write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace vell::detail
