#pragma once
// A sink for tests: keeps what it is sent and which thread sent each write,
// and fails every write after the first `accepted` (returning false with the
// C library's `error`, or throwing). It can say that its owner drops its
// bytes after a fault, and that it takes writes from another thread.

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vell/stream.hpp"

namespace vell::testing {

class RecordingSink final : public ByteSink {
 public:
  struct Options {
    int accepted = std::numeric_limits<int>::max();
    bool dropsOnFault = false;
    bool aside = false;
    bool throws = false;  // a failing write throws instead of returning false
    int error = 0;        // errno of a failing write
  };
  RecordingSink() = default;
  explicit RecordingSink(Options options) : options_(options) {}

  bool write(std::string_view bytes) override {
    writers.push_back(std::this_thread::get_id());
    if (calls() > options_.accepted) {
      if (options_.throws) throw std::runtime_error("the sink broke");
      return false;
    }
    text.append(bytes);
    return true;
  }
  bool dropsWrittenOnFault() const override { return options_.dropsOnFault; }
  bool writesFromAnotherThread() const override { return options_.aside; }
  Fault writeFault() const override { return writeFaultOf(options_.error); }

  int calls() const { return int(writers.size()); }
  std::string text;
  std::vector<std::thread::id> writers;

 private:
  Options options_;
};

}  // namespace vell::testing
