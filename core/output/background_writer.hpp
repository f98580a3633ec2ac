#pragma once
// Passes full buffers to a sink on a second thread, so that the system's
// copy of one buffer into a file runs while the next one is being filled.
// Only a sink that takes writes from another thread is written this way,
// and the thread starts with the first buffer that is not also the last, so
// a small output costs no thread. Where the platform has no threads, or one
// cannot be started, each buffer is written at once instead.

#include <memory>
#include <string_view>

#include "vell/stream.hpp"

namespace vell::detail {

class BackgroundWriter {
 public:
  explicit BackgroundWriter(ByteSink& sink);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  // Waits for a write under way; a buffer not yet begun is dropped.
  ~BackgroundWriter();

  // Waits for the write under way, then hands `bytes` to the sink. True when
  // they went to the second thread: they must then stay as they are until
  // the next call. `last`: nothing follows, and the call returns once they
  // are written. `failed()` once a write has failed; nothing more reaches
  // the sink then.
  bool write(std::string_view bytes, bool last);
  bool failed() const { return failed_; }

 private:
  struct Thread;
  static std::unique_ptr<Thread> startThread(ByteSink& sink);
  ByteSink& sink_;
  bool inBackground_;
  bool failed_ = false;
  std::unique_ptr<Thread> thread_;
};

}  // namespace vell::detail
