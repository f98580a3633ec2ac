/*
 * Lets the caller fill one buffer while a worker thread writes the one before. write() first waits
 * in idle() for the earlier buffer, then passes the new one through hand(), which wakes run(). The
 * flags busy, failed and stopping are guarded by one mutex, and one condition variable signals in
 * both directions. A write that fails on the worker shows up at the next write().
 */
#include "background_writer.hpp"

#include "bytes/threads.hpp"

#if VELL_THREADS
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace vell::detail {

#if VELL_THREADS

struct BackgroundWriter::Thread {
  explicit Thread(ByteSink& to) : sink(to), worker([this] { run(); }) {}
  ~Thread() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    worker.join();
  }

  // Waits until no write is under way; false once one has failed.
  bool idle() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    return !failed;
  }
  void hand(std::string_view bytes) {
    {
      const std::lock_guard lock(mutex);
      pending = bytes;
      busy = true;
    }
    changed.notify_all();
  }

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return stopping || busy; });
      if (stopping) return;
      // Unlocked, so that the caller can take the mutex during a slow write. pending keeps its
      // value meanwhile, because write() calls idle() before hand().
      lock.unlock();
      const bool written = writeCatching();
      lock.lock();
      failed = failed || !written;
      busy = false;
      changed.notify_all();
    }
  }

  // What a sink throws here has no caller to reach: it is a failed write.
  bool writeCatching() noexcept {
    try {
      return sink.write(pending);
    } catch (...) {
      return false;
    }
  }

  ByteSink& sink;
  std::mutex mutex;
  std::condition_variable changed;
  std::string_view pending;
  bool busy = false;
  bool failed = false;
  bool stopping = false;
  std::thread worker;  // last: it starts once the rest is ready
};

std::unique_ptr<BackgroundWriter::Thread> BackgroundWriter::startThread(ByteSink& sink) {
  try {
    return std::make_unique<Thread>(sink);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

#else

struct BackgroundWriter::Thread {
  bool idle() { return true; }
  void hand(std::string_view) {}
};

std::unique_ptr<BackgroundWriter::Thread> BackgroundWriter::startThread(ByteSink&) {
  return nullptr;
}

#endif

BackgroundWriter::BackgroundWriter(ByteSink& sink)
    : sink_(sink), inBackground_(sink.writesFromAnotherThread()) {}

BackgroundWriter::~BackgroundWriter() = default;

bool BackgroundWriter::write(std::string_view bytes, bool last) {
  if (thread_ && !thread_->idle()) failed_ = true;
  if (failed_) return false;
  if (!last && inBackground_ && !thread_) {
    thread_ = startThread(sink_);
    // After one failed start no other is tried: later buffers take the direct write below.
    inBackground_ = thread_ != nullptr;
  }
  if (!last && thread_) {
    thread_->hand(bytes);
    return true;
  }
  // The worker, if there is one, is idle since the wait above, so this direct write keeps the
  // buffers in order and never overlaps another.
  if (!bytes.empty() && !sink_.write(bytes)) failed_ = true;
  return false;
}

}  // namespace vell::detail
