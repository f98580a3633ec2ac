#pragma once
// The language server's state and its methods: the lifecycle (initialize,
// shutdown, exit), the open documents and the features, wired to the
// JSON-RPC dispatcher. Each message body in gives the bodies to send out.

#include <string>
#include <string_view>
#include <vector>

#include "documents.hpp"
#include "json_rpc.hpp"

namespace vell::lsp {

class Server {
 public:
  Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handles one message body; the bodies to send, in order.
  std::vector<std::string> handle(std::string_view body);

  // After `exit`: the server is done, with this exit status (0 when
  // `shutdown` came first).
  bool exited() const { return exited_; }
  int exitStatus() const { return shutdown_ ? 0 : 1; }

 private:
  void registerLifecycle();
  void registerDocuments();
  void registerFeatures();
  const Document& document(const Json& params) const;
  void publish(const std::string& uri, Outbox& out) const;

  Dispatcher dispatcher_;
  DocumentStore documents_;
  PositionUnits units_ = PositionUnits::utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace vell::lsp
