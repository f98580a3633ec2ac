// Fuzz target: the language server's framing and JSON-RPC layer. Any bytes
// on its input are read frame by frame without a crash or a hang, and every
// message the server sends back is one JSON-RPC object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks.hpp"
#include "framing.hpp"
#include "json_rpc.hpp"
#include "server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell::lsp;
  using vell::fuzzing::require;
  MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  Server server;
  // Each frame takes at least one byte, so this ends.
  for (std::size_t frames = 0; frames <= size; ++frames) {
    const Frame next = readFrame(source);
    if (next.status == Frame::Status::end) break;
    if (next.status == Frame::Status::malformed) {
      require(!next.problem.empty(), "a malformed frame without its problem");
      continue;
    }
    for (const std::string& body : server.handle(next.body)) {
      const Json sent = Json::parse(body, nullptr, false);
      require(sent.is_object() && sent.value("jsonrpc", "") == "2.0",
              "the server sent something other than a JSON-RPC object");
      require(sent.contains("method") || sent.contains("id"), "a message with neither method nor id");
    }
    if (server.exited()) break;
  }
  return 0;
}
