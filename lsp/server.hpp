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

  // Handles one message body; the bodies to send, in order. An opened or
  // changed document is not checked here: its diagnostics wait for
  // settle(), so that changes that come in a burst are checked once. A
  // request sends them first, so that its answer follows them.
  std::vector<std::string> handle(std::string_view body);

  // The diagnostics of every document opened or changed since they were
  // last sent, each checked once; called when no message is waiting.
  std::vector<std::string> settle();

  const DocumentStore& documents() const { return documents_; }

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
  void publishPending(Outbox& out);
  void markPending(const std::string& uri);

  Dispatcher dispatcher_;
  DocumentStore documents_;
  // Documents opened or changed whose diagnostics are not sent yet, in order.
  std::vector<std::string> pending_;
  PositionUnits units_ = PositionUnits::utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace vell::lsp
