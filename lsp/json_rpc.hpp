#pragma once
// JSON-RPC 2.0 as the language server protocol uses it: requests answered
// by id, notifications answered by nothing, and every fault of a message
// (a body that is no JSON, a request without a method, a method nobody
// serves, parameters of the wrong shape) answered with its error code
// instead of ending the server.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::lsp {

using Json = nlohmann::json;

namespace error {
inline constexpr int parseError = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internalError = -32603;
inline constexpr int serverNotInitialized = -32002;
}  // namespace error

struct RpcError {
  int code;
  std::string message;
};

// The messages the server sends, in order, as JSON bodies.
class Outbox {
 public:
  void respond(const Json& id, Json result);
  void fail(const Json& id, const RpcError& error);
  void notify(std::string_view method, Json params);
  std::vector<std::string> take() { return std::move(messages_); }

 private:
  void send(const Json& message);
  std::vector<std::string> messages_;
};

class Dispatcher {
 public:
  // A handler throws RpcError for a fault it names; nlohmann's exceptions
  // (a parameter missing or of the wrong type) answer invalidParams.
  using RequestHandler = std::function<Json(const Json& params, Outbox& out)>;
  // A notification's handler may take what it needs out of its parameters.
  using NotificationHandler = std::function<void(Json& params, Outbox& out)>;
  // Asked before each message is handled: an error refuses a request (a
  // refused notification is dropped).
  using Gate = std::function<std::optional<RpcError>(const std::string& method, bool isRequest)>;

  void onRequest(std::string method, RequestHandler handler);
  void onNotification(std::string method, NotificationHandler handler);
  void setGate(Gate gate) { gate_ = std::move(gate); }
  // Run before each request that passed the gate is handled.
  void setBeforeRequest(std::function<void(Outbox& out)> hook) { beforeRequest_ = std::move(hook); }

  // Handles one message body; whatever it needs to send goes to `out`.
  void handle(std::string_view body, Outbox& out) const;

 private:
  void dispatch(Json& message, Outbox& out) const;

  std::map<std::string, RequestHandler, std::less<>> requests_;
  std::map<std::string, NotificationHandler, std::less<>> notifications_;
  Gate gate_;
  std::function<void(Outbox& out)> beforeRequest_;
};

// Deeper JSON than this is refused before it is parsed.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when the body's arrays and objects nest no deeper than kMaxJsonDepth.
bool nestsWithinLimit(std::string_view body);

// A JSON text for output: bytes that are no UTF-8 are replaced, not thrown at.
std::string dumpJson(const Json& value);

}  // namespace vell::lsp
