// The output buffer: bytes reach the sink whole and in order, written aside
// on a second thread when the sink allows it, and nothing reaches the sink
// after a write has failed.

#include "output/output_buffer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "recording_sink.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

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
    testing::RecordingSink sink({.aside = aside});
    std::string sent;
    {
      detail::OutputBuffer out(sink, 64);
      sent = fill(out);
      EXPECT_TRUE(out.finish());
    }
    EXPECT_EQ(sink.text, sent) << aside;
    ASSERT_GT(sink.writers.size(), 2u);
    std::size_t fromHere = 0;
    for (const std::thread::id writer : sink.writers)
      fromHere += writer == std::this_thread::get_id();
    // Written aside, only the last buffer is written by the caller's thread.
    EXPECT_EQ(fromHere, aside ? 1u : sink.writers.size()) << aside;
    EXPECT_EQ(sink.writers.back(), std::this_thread::get_id()) << aside;
  }
}

TEST(OutputBuffer, NothingReachesTheSinkAfterAFailedWrite) {
  for (bool aside : {false, true}) {
    for (int failAt : {1, 2, 5}) {
      testing::RecordingSink sink({.accepted = failAt - 1, .aside = aside});
      detail::OutputBuffer out(sink, 64);
      const std::string sent = fill(out);
      EXPECT_FALSE(out.finish()) << aside << " " << failAt;
      EXPECT_TRUE(out.failed());
      EXPECT_EQ(int(sink.writers.size()), failAt) << aside;
      EXPECT_EQ(sink.text, sent.substr(0, sink.text.size())) << aside;
    }
  }
}

// A sink that throws on the writer thread has no caller there to reach: its
// write fails like any other, and nothing follows it.
TEST(OutputBuffer, ASinkThatThrowsAsideIsAFailedWrite) {
  for (int failAt : {1, 2, 5}) {
    testing::RecordingSink sink({.accepted = failAt - 1, .aside = true, .throws = true});
    detail::OutputBuffer out(sink, 64);
    const std::string sent = fill(out);
    EXPECT_FALSE(out.finish()) << failAt;
    EXPECT_EQ(int(sink.writers.size()), failAt);
    EXPECT_EQ(sink.text, sent.substr(0, sink.text.size()));
  }
}

// The fault of a failed write carries the system's error from the sink, at
// the first write and at the last.
TEST(OutputBuffer, AFailedWriteCarriesTheSystemsReason) {
  std::string text = "XMLB r {\n";
  for (int i = 0; i < 200000; ++i) text += "k" + std::to_string(i) + " = v ;\n";
  text += "}\n";
  // Some 2.9 MB of output: three writes of the buffer, the last in line.
  for (int accepted : {0, 2}) {
    testing::RecordingSink sink({.accepted = accepted, .aside = true, .error = ENOSPC});
    const std::optional<Fault> fault = vell::compile(text, sink);
    ASSERT_TRUE(fault) << accepted;
    EXPECT_EQ(fault->message(), "Error: Output file could not be written");
    EXPECT_EQ(fault->systemError(), ENOSPC);
    EXPECT_EQ(fault->reason(), std::strerror(ENOSPC));
  }
}

}  // namespace
}  // namespace vell
