/*
 * Wires the protocol's methods to one object's state and turns each incoming body into the bodies
 * sent back. Opening or changing a document stores the text and queues its URI in pending_; the
 * diagnostics are computed later by publishPending(), which runs ahead of an accepted request or
 * from settle(). The gate reads the flags that the initialize and shutdown handlers set, so no
 * document reaches the store before units_ is chosen.
 */
#include "server.hpp"

#include <algorithm>

#include "features.hpp"
#include "vell/version.hpp"

namespace vell::lsp {

namespace {

// The reference points into `params`, so it lasts no longer than the message. A missing key or a
// URI that is no string throws nlohmann's exception, which answers a request with invalidParams.
const std::string& uriOf(const Json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

// The client's offer of byte positions (general.positionEncodings).
bool offersUtf8(const Json& params) {
  // Each level is checked for presence and type before the next is read, so a client that leaves
  // one out gets UTF-16 instead of an error.
  const auto capabilities = params.find("capabilities");
  if (capabilities == params.end() || !capabilities->is_object()) return false;
  const auto general = capabilities->find("general");
  if (general == capabilities->end() || !general->is_object()) return false;
  const auto encodings = general->find("positionEncodings");
  if (encodings == general->end() || !encodings->is_array()) return false;
  for (const Json& encoding : *encodings) {
    if (encoding == "utf-8") return true;
  }
  return false;
}

}  // namespace

// The handlers capture `this`, so the object must stay where it was built.
Server::Server() {
  dispatcher_.setGate([this](const std::string& method, bool isRequest) -> std::optional<RpcError> {
    // exit passes in every state, even before initialize. After shutdown only requests are
    // refused: a didClose still gets through.
    if (method == "exit") return std::nullopt;
    if (!initialized_ && method != "initialize") {
      return RpcError{error::serverNotInitialized, "the server is not initialized yet"};
    }
    if (initialized_ && method == "initialize") {
      return RpcError{error::invalidRequest, "the server is initialized already"};
    }
    if (shutdown_ && isRequest) return RpcError{error::invalidRequest, "the server is shut down"};
    return std::nullopt;
  });
  dispatcher_.setBeforeRequest([this](Outbox& out) { publishPending(out); });
  registerLifecycle();
  registerDocuments();
  registerFeatures();
}

std::vector<std::string> Server::handle(std::string_view body) {
  Outbox out;
  dispatcher_.handle(body, out);
  return out.take();
}

std::vector<std::string> Server::settle() {
  Outbox out;
  publishPending(out);
  return out.take();
}

void Server::publishPending(Outbox& out) {
  // Taken in the order of marking; clear() follows because a moved-from vector's contents are
  // unspecified.
  std::vector<std::string> uris = std::move(pending_);
  pending_.clear();
  for (const std::string& uri : uris) publish(uri, out);
}

void Server::registerLifecycle() {
  dispatcher_.onRequest("initialize", [this](const Json& params, Outbox&) {
    // Checked before anything is set, so after a refusal the client can still send a proper
    // initialize.
    if (!params.is_object()) throw RpcError{error::invalidParams, "initialize takes an object"};
    units_ = offersUtf8(params) ? PositionUnits::utf8 : PositionUnits::utf16;
    initialized_ = true;
    // The encoding named here must match units_, since the client counts characters by it.
    return Json{{"capabilities",
                 Json{{"positionEncoding", units_ == PositionUnits::utf8 ? "utf-8" : "utf-16"},
                      {"textDocumentSync", Json{{"openClose", true}, {"change", 2}}},
                      {"documentFormattingProvider", true},
                      {"codeActionProvider",
                       Json{{"codeActionKinds", Json::array({"quickfix", "source.fixAll.vell"})}}},
                      {"documentSymbolProvider", true},
                      {"foldingRangeProvider", true},
                      {"hoverProvider", true}}},
                {"serverInfo", Json{{"name", "vell"}, {"version", kVersionText}}}};
  });
  dispatcher_.onNotification("initialized", [](const Json&, Outbox&) {});
  dispatcher_.onRequest("shutdown", [this](const Json&, Outbox&) {
    shutdown_ = true;
    return Json(nullptr);
  });
  dispatcher_.onNotification("exit", [this](const Json&, Outbox&) { exited_ = true; });
}

void Server::registerDocuments() {
  dispatcher_.onNotification("textDocument/didOpen", [this](Json& params, Outbox&) {
    Json& item = params.at("textDocument");
    const std::string& uri = item.at("uri").get_ref<const std::string&>();
    const std::int64_t version = item.value("version", std::int64_t(0));
    // The text is taken out of the message, not copied: it may be most of the memory in use.
    auto& text = item.at("text").get_ref<std::string&>();
    // `uri` refers to another member of the message, so moving the text out leaves it valid for
    // markPending().
    documents_.open(uri, std::move(text), version);
    markPending(uri);
  });
  dispatcher_.onNotification("textDocument/didChange", [this](const Json& params, Outbox&) {
    const std::string& uri = uriOf(params);
    // All changes are converted before the store sees the first, so one malformed entry leaves the
    // document as it was.
    std::vector<TextChange> changes;
    for (const Json& change : params.at("contentChanges")) changes.push_back(changeFrom(change));
    const std::int64_t version = params.at("textDocument").value("version", std::int64_t(0));
    if (documents_.change(uri, changes, version, units_)) markPending(uri);
  });
  dispatcher_.onNotification("textDocument/didClose", [this](const Json& params, Outbox& out) {
    const std::string& uri = uriOf(params);
    documents_.close(uri);
    // A document closed before its check leaves the queue, and the empty list clears what the
    // client still shows for it.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), uri), pending_.end());
    out.notify("textDocument/publishDiagnostics",
               Json{{"uri", uri}, {"diagnostics", Json::array()}});
  });
}

void Server::registerFeatures() {
  dispatcher_.onRequest("textDocument/formatting", [this](const Json& params, Outbox& out) {
    // Without edits the request still succeeds, with an empty list; the reason in `refusal` goes
    // out as a separate message.
    std::string refusal;
    std::optional<Json> edits = formattingEdits(document(params), units_, refusal);
    if (edits) return std::move(*edits);
    out.notify("window/showMessage", Json{{"type", 2}, {"message", refusal}});
    return Json::array();
  });
  dispatcher_.onRequest("textDocument/codeAction", [this](const Json& params, Outbox&) {
    return codeActions(uriOf(params), document(params), units_, params);
  });
  dispatcher_.onRequest("textDocument/documentSymbol", [this](const Json& params, Outbox&) {
    return documentSymbols(document(params), units_);
  });
  dispatcher_.onRequest("textDocument/foldingRange", [this](const Json& params, Outbox&) {
    return foldingRanges(document(params));
  });
  dispatcher_.onRequest("textDocument/hover", [this](const Json& params, Outbox&) {
    return hover(document(params), units_, positionFrom(params.at("position")));
  });
}

// A request must be answered, so an unknown URI is an error here, where publish() just skips it.
const Document& Server::document(const Json& params) const {
  const Document* found = documents_.find(uriOf(params));
  if (!found) throw RpcError{error::invalidParams, "the document is not open: " + uriOf(params)};
  return *found;
}

void Server::markPending(const std::string& uri) {
  // Each URI is queued once and keeps its first place: changes to a, b and a again publish a, then
  // b.
  if (std::find(pending_.begin(), pending_.end(), uri) == pending_.end()) pending_.push_back(uri);
}

void Server::publish(const std::string& uri, Outbox& out) const {
  const Document* found = documents_.find(uri);
  if (!found) return;
  out.notify("textDocument/publishDiagnostics", Json{{"uri", uri},
                                                     {"version", found->version},
                                                     {"diagnostics", diagnostics(*found, units_)}});
}

}  // namespace vell::lsp
