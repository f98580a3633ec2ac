#include "text_in_turns.hpp"

#include <memory>
#include <string_view>

#include "bytes/threads.hpp"
#include "output/output_buffer.hpp"
#include "text_writer.hpp"

#if VELL_THREADS
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace vell::detail {

#ifndef VELL_TURNS_FROM
#define VELL_TURNS_FROM (std::size_t{1} << 20)
#endif

#if VELL_THREADS

bool writingInTurnsPays(const BinaryFile& file, const ByteSink& sink) {
  return sink.writesFromAnotherThread() && file.file.size() >= VELL_TURNS_FROM &&
         std::thread::hardware_concurrency() > 1;
}

namespace {

// Which chunk goes to the sink next, shared by the two threads. Only the
// thread whose turn it is writes, so the sink is never written from two
// threads at once.
class Turns {
 public:
  explicit Turns(ByteSink& sink) : sink_(sink) {}

  // Writes bytes of chunk `chunk` once every chunk before it is done. False
  // once a write has failed or writing has been given up.
  bool write(std::uint64_t chunk, std::string_view bytes) {
    if (!waitFor(chunk)) return false;
    if (sink_.write(bytes)) return true;
    const std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
    return false;
  }
  // Chunk `chunk` is done once every chunk before it is: the next one's turn.
  void done(std::uint64_t chunk) {
    if (!waitFor(chunk)) return;
    const std::lock_guard lock(mutex_);
    next_ = chunk + 1;
    changed_.notify_all();
  }
  // A thread is leaving on an exception: the other waits for nothing more.
  void giveUp() {
    const std::lock_guard lock(mutex_);
    givenUp_ = true;
    changed_.notify_all();
  }
  bool failed() {
    const std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  bool waitFor(std::uint64_t chunk) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == chunk || failed_ || givenUp_; });
    return !failed_ && !givenUp_;
  }

  ByteSink& sink_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t next_ = 0;
  bool failed_ = false;
  bool givenUp_ = false;
};

// A thread's way to the sink: the bytes of the chunk it is formatting.
class ChunkSink final : public ByteSink {
 public:
  explicit ChunkSink(Turns& turns) : turns_(turns) {}
  bool write(std::string_view bytes) override { return turns_.write(chunk, bytes); }
  std::uint64_t chunk = 0;

 private:
  Turns& turns_;
};

// Tells a text writer of the groups and closing lines of every other chunk.
// A chunk ends where the walk reaches a record in the next `chunkBytes` of
// the file; the walk tells of a group once it has reached the end of the
// group's records, and of closing lines right after a group.
class EveryOtherChunk final : public GroupVisitor {
 public:
  EveryOtherChunk(const BinaryFile& file, Turns& turns, unsigned parity, std::uint32_t chunkBytes)
      : sink_(turns),
        out_(sink_),
        writer_(textWriter(file, out_)),
        turns_(turns),
        parity_(parity),
        chunkBytes_(chunkBytes) {}

  void group(const WalkedGroup& group, std::size_t depth) override {
    reach(group.recordsEnd / chunkBytes_);
    if (ours()) writer_->group(group, depth);
  }
  void closed(std::uint32_t id, std::size_t depth, std::uint32_t end, bool bySibling) override {
    if (ours()) writer_->closed(id, depth, end, bySibling);
  }
  // The walk is over: the last chunk is done.
  void finish() {
    if (ours()) endChunk();
  }

 private:
  bool ours() const { return sink_.chunk % 2 == parity_; }

  void reach(std::uint32_t area) {
    if (area == area_) return;
    if (ours()) endChunk();
    area_ = area;
    ++sink_.chunk;
  }
  void endChunk() {
    out_.finish();
    turns_.done(sink_.chunk);
  }

  ChunkSink sink_;
  OutputBuffer out_;
  std::unique_ptr<GroupVisitor> writer_;
  Turns& turns_;
  const unsigned parity_;
  const std::uint32_t chunkBytes_;
  std::uint32_t area_ = 0;  // the chunk's place in the file, in chunkBytes
};

std::optional<Fault> walkInTurns(const BinaryFile& file, Turns& turns, unsigned parity,
                                 std::uint32_t chunkBytes) {
  EveryOtherChunk chunks(file, turns, parity, chunkBytes);
  std::optional<Fault> fault = walkBinaryFile(file, chunks);
  chunks.finish();
  return fault;
}

}  // namespace

std::optional<Fault> writeTextSourceInTurns(const BinaryFile& file, ByteSink& sink,
                                            std::uint32_t chunkBytes) {
  Turns turns(sink);
  std::exception_ptr secondFailed;
  std::thread second;
  try {
    second = std::thread([&] {
      try {
        walkInTurns(file, turns, 1, chunkBytes);
      } catch (...) {
        secondFailed = std::current_exception();
        turns.giveUp();
      }
    });
  } catch (const std::system_error&) {
    // No second thread: this one writes the whole text.
    return writeTextSourceTo(file, sink);
  }
  std::optional<Fault> fault;
  try {
    fault = walkInTurns(file, turns, 0, chunkBytes);
  } catch (...) {
    turns.giveUp();
    second.join();
    throw;
  }
  second.join();
  if (secondFailed) std::rethrow_exception(secondFailed);
  // Both walks found the same fault, if any.
  if (fault) return fault;
  if (turns.failed()) return sink.writeFault();
  return std::nullopt;
}

#else

bool writingInTurnsPays(const BinaryFile&, const ByteSink&) { return false; }

std::optional<Fault> writeTextSourceInTurns(const BinaryFile& file, ByteSink& sink, std::uint32_t) {
  return writeTextSourceTo(file, sink);
}

#endif

}  // namespace vell::detail
