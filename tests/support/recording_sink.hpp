#pragma once
// A sink for tests: keeps what it is sent and which thread sent each write,
// and fails every write after the first `accepted`. It can say that its
// owner drops its bytes after a fault, and that it takes writes from
// another thread.

#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "output/byte_sink.hpp"

namespace vell::testing {

class RecordingSink final : public detail::ByteSink {
 public:
  struct Options {
    int accepted = std::numeric_limits<int>::max();
    bool dropsOnFault = false;
    bool aside = false;
  };
  RecordingSink() = default;
  explicit RecordingSink(Options options) : options_(options) {}

  bool write(std::string_view bytes) override {
    writers.push_back(std::this_thread::get_id());
    if (calls() > options_.accepted) return false;
    text.append(bytes);
    return true;
  }
  bool dropsWrittenOnFault() const override { return options_.dropsOnFault; }
  bool writesFromAnotherThread() const override { return options_.aside; }

  int calls() const { return int(writers.size()); }
  std::string text;
  std::vector<std::thread::id> writers;

 private:
  Options options_;
};

}  // namespace vell::testing
