#include "language_server.hpp"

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
  Server server;
  StreamSource source(in);
  for (;;) {
    const Frame next = readFrame(source);
    if (next.status == Frame::Status::end) break;
    if (next.status == Frame::Status::malformed) {
      Outbox outbox;
      outbox.fail(nullptr, {error::parseError, "malformed frame: " + next.problem});
      for (const std::string& body : outbox.take()) send(out, body);
    } else {
      for (const std::string& body : server.handle(next.body)) send(out, body);
    }
    std::fflush(out);
    if (server.exited()) return server.exitStatus();
  }
  // The input closed without `exit`.
  return 1;
}

}  // namespace vell::lsp
