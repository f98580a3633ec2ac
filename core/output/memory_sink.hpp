#pragma once
// The library's own sinks, beside the public ones of vell/stream.hpp.

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace vell::detail {

// Writes the output into memory the caller provides once the output's size
// is known. Bytes beyond that size are refused.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(OutputMemory& memory) : memory_(memory) {}
  bool write(std::string_view bytes) override {
    if (bytes.size() > left_) return false;
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
    left_ -= bytes.size();
    return true;
  }
  bool wantsSize() const override { return true; }
  void expect(std::uint64_t bytes) override {
    at_ = memory_.take(bytes);
    if (at_ == nullptr) throw std::bad_alloc();
    left_ = bytes;
  }

 private:
  OutputMemory& memory_;
  char* at_ = nullptr;
  std::uint64_t left_ = 0;
};

}  // namespace vell::detail
