// Fuzz target: the language server's framing and JSON-RPC layer. Any bytes
// on its input are read frame by frame without a crash or a hang, and every
// message the server sends back is one JSON-RPC object.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "checks.hpp"
#include "framing.hpp"
#include "json_rpc.hpp"
#include "server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell::lsp;
  using vell::fuzzing::require;
  MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  FrameReader reader(source);
  Server server;
  // Each frame takes at least one byte, so this ends.
  for (std::size_t frames = 0; frames <= size; ++frames) {
    const Frame next = reader.next();
    if (next.status == Frame::Status::end) break;
    if (next.status == Frame::Status::malformed) {
      require(!next.problem.empty(), "a malformed frame without its problem");
      continue;
    }
    std::vector<std::string> sent = server.handle(next.body);
    if (!source.ready()) {
      for (std::string& body : server.settle()) sent.push_back(std::move(body));
    }
    for (const std::string& body : sent) {
      const Json message = Json::parse(body, nullptr, false);
      require(message.is_object() && message.value("jsonrpc", "") == "2.0",
              "the server sent something other than a JSON-RPC object");
      require(message.contains("method") || message.contains("id"),
              "a message with neither method nor id");
    }
    if (server.exited()) break;
  }
  return 0;
}
