// The output buffer: bytes reach the sink whole and in order, written aside
// on a second thread when the sink allows it, and nothing reaches the sink
// after a write has failed.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "output/byte_sink.hpp"
#include "output/output_buffer.hpp"

namespace vell {
namespace {

// Keeps what it is sent and which thread sent it; write number `failAt`
// (counted from 1) fails.
class RecordingSink final : public detail::ByteSink {
 public:
  explicit RecordingSink(bool aside, int failAt = 0) : aside_(aside), failAt_(failAt) {}
  bool write(std::string_view bytes) override {
    writers.push_back(std::this_thread::get_id());
    if (int(writers.size()) == failAt_) return false;
    text.append(bytes);
    return true;
  }
  bool writesFromAnotherThread() const override { return aside_; }
  std::string text;
  std::vector<std::thread::id> writers;

 private:
  bool aside_;
  int failAt_;
};

// Pieces of every length up to past the buffer's capacity, in place and
// through `write`.
std::string fill(detail::OutputBuffer& out) {
  std::string sent;
  for (int i = 0; i < 400; ++i) {
    const std::string piece(std::size_t(i % 90), char('a' + i % 26));
    if (char* at = out.room(piece.size())) {
      std::copy(piece.begin(), piece.end(), at);
      out.advance(at + piece.size());
    } else {
      out.write(piece);
    }
    sent += piece;
  }
  return sent;
}

TEST(OutputBuffer, BytesArriveInOrderWrittenAsideWhereTheSinkAllowsIt) {
  for (bool aside : {false, true}) {
    RecordingSink sink(aside);
    std::string sent;
    {
      detail::OutputBuffer out(sink, 64);
      sent = fill(out);
      EXPECT_TRUE(out.finish());
    }
    EXPECT_EQ(sink.text, sent) << aside;
    ASSERT_GT(sink.writers.size(), 2u);
    std::size_t fromHere = 0;
    for (const std::thread::id writer : sink.writers) fromHere += writer == std::this_thread::get_id();
    // Written aside, only the last buffer is written by the caller's thread.
    EXPECT_EQ(fromHere, aside ? 1u : sink.writers.size()) << aside;
    EXPECT_EQ(sink.writers.back(), std::this_thread::get_id()) << aside;
  }
}

TEST(OutputBuffer, NothingReachesTheSinkAfterAFailedWrite) {
  for (bool aside : {false, true}) {
    for (int failAt : {1, 2, 5}) {
      RecordingSink sink(aside, failAt);
      detail::OutputBuffer out(sink, 64);
      const std::string sent = fill(out);
      EXPECT_FALSE(out.finish()) << aside << " " << failAt;
      EXPECT_TRUE(out.failed());
      EXPECT_EQ(int(sink.writers.size()), failAt) << aside;
      EXPECT_EQ(sink.text, sent.substr(0, sink.text.size())) << aside;
    }
  }
}

}  // namespace
}  // namespace vell
