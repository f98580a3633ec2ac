#include "language_server.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "framing.hpp"
#include "json_rpc.hpp"
#include "server.hpp"

namespace vell::lsp {

namespace {

void send(std::FILE* out, const std::string& body) {
  const std::string framed = frame(body);
  std::fwrite(framed.data(), 1, framed.size(), out);
}

}  // namespace

int runLanguageServer(std::FILE* in, std::FILE* out) {
#if defined(__GLIBC__)
  // A document's text, a frame's body and a check's tables are large and
  // short-lived: each is given back when freed. glibc's own policy would
  // raise these limits as such blocks come and go, and keep tens of
  // megabytes it no longer needs in use for as long as the server runs.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
  Server server;
#ifdef _WIN32
  DescriptorSource source(_fileno(in));
#else
  DescriptorSource source(fileno(in));
#endif
  FrameReader frames(source);
  for (;;) {
    {
      const Frame next = frames.next();
      if (next.status == Frame::Status::end) break;
      if (next.status == Frame::Status::malformed) {
        Outbox outbox;
        outbox.fail(nullptr, {error::parseError, "malformed frame: " + next.problem});
        for (const std::string& body : outbox.take()) send(out, body);
      } else {
        for (const std::string& body : server.handle(next.body)) send(out, body);
      }
    }
    if (server.exited()) {
      std::fflush(out);
      return server.exitStatus();
    }
    // Changes already waiting are applied before any document is checked again.
    if (!source.ready()) {
      for (const std::string& body : server.settle()) send(out, body);
      std::fflush(out);
    }
  }
  // The input closed without `exit`: what is pending is still sent.
  for (const std::string& body : server.settle()) send(out, body);
  std::fflush(out);
  return 1;
}

}  // namespace vell::lsp
