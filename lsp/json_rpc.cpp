/*
 * Parses JSON-RPC messages, routes them to registered handlers and queues the replies as text.
 * Dispatcher::handle checks the nesting on the raw bytes, parses the body, and passes the value to
 * dispatch, which validates it, asks the gate and runs the handler. Handlers and dispatch write to
 * the same Outbox, so the order of their calls is the order of the queued messages. Requests are
 * answered with a result or an error, while a notification's failure stays silent.
 */
#include "json_rpc.hpp"

#include <new>

namespace vell::lsp {

namespace {

// Builds the parsed value as nlohmann's own builder does, but moves each
// string out of the lexer instead of copying it: a document's whole text
// then exists twice while its message is parsed (the body and the value),
// not three times.
class MovingBuilder {
 public:
  explicit MovingBuilder(Json& root) : root_(root) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
  bool string(Json::string_t& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(Json::string_t& name) {
    // The member is made at once, as null, and its address kept for the value that the parser
    // reports next. A repeated key finds the same member, so the last value wins.
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // Returning false makes sax_parse fail, which parseMoving turns into a discarded value.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Stores a value where the parser stands: as the root when no container is open, at the end of
  // an open array, or in the member that key() chose last. Returns the stored value's address,
  // which open() needs.
  Json* put(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    if (open_.back()->is_array()) {
      open_.back()->push_back(std::move(value));
      return &open_.back()->back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool place(Json value) {
    put(std::move(value));
    return true;
  }
  bool open(Json container) {
    // The pointer is to the container in its final place, so children are built straight into the
    // tree.
    open_.push_back(put(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  // The containers being filled, outermost first. The pointers stay valid because only the
  // innermost one grows; an outer array takes its next element after the inner container is
  // closed.
  std::vector<Json*> open_;
  Json* member_ = nullptr;
};

// The body as JSON; discarded when it is none.
Json parseMoving(std::string_view body) {
  Json value;
  MovingBuilder builder(value);
  // Discarded differs from null, which is itself valid JSON. Whatever was built before the error
  // is dropped.
  if (!Json::sax_parse(body.begin(), body.end(), &builder)) return Json(Json::value_t::discarded);
  return value;
}

}  // namespace

std::string dumpJson(const Json& value) {
  // An indent of -1 writes everything on one line. The replace handler puts U+FFFD for invalid
  // UTF-8, where the default would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Scans the bytes before parsing, so a message that nests too deeply is never built. Brackets
// inside strings do not count: {"a":"[["} reaches depth 1. Whether brackets match in kind is left
// to the parser.
bool nestsWithinLimit(std::string_view body) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        // Passes over the escaped byte, so that \" does not end the string. A backslash at the
        // very end merely ends the loop.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // A depth of exactly kMaxJsonDepth passes; one more is refused.
      if (++depth > kMaxJsonDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

void Outbox::send(const Json& message) { messages_.push_back(dumpJson(message)); }

void Outbox::respond(const Json& id, Json result) {
  send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Outbox::fail(const Json& id, const RpcError& error) {
  send(Json{{"jsonrpc", "2.0"},
            {"id", id},
            {"error", Json{{"code", error.code}, {"message", error.message}}}});
}

void Outbox::notify(std::string_view method, Json params) {
  send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Dispatcher::onRequest(std::string method, RequestHandler handler) {
  requests_[std::move(method)] = std::move(handler);
}

void Dispatcher::onNotification(std::string method, NotificationHandler handler) {
  notifications_[std::move(method)] = std::move(handler);
}

void Dispatcher::handle(std::string_view body, Outbox& out) const {
  if (!nestsWithinLimit(body)) {
    // The id is null, since none has been read yet.
    out.fail(nullptr, {error::parseError, "the message nests deeper than " +
                                              std::to_string(kMaxJsonDepth) + " levels"});
    return;
  }
  Json message = parseMoving(body);
  if (message.is_discarded()) {
    out.fail(nullptr, {error::parseError, "the message is not JSON"});
    return;
  }
  dispatch(message, out);
}

void Dispatcher::dispatch(Json& message, Outbox& out) const {
  if (!message.is_object()) {
    out.fail(nullptr, {error::invalidRequest, "a message is one JSON object"});
    return;
  }
  const auto idAt = message.find("id");
  // Kept apart from the id's value: an explicit null id is refused below, while an absent one
  // marks a notification.
  const bool hasId = idAt != message.end();
  const Json id = hasId ? *idAt : Json(nullptr);
  const auto methodAt = message.find("method");
  if (methodAt == message.end()) {
    // A response to a request of ours (none is sent), or nothing at all.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    out.fail(id, {error::invalidRequest, "the message has no method"});
    return;
  }
  if (!methodAt->is_string() || (hasId && !id.is_number_integer() && !id.is_string())) {
    // A usable id is echoed even when the method is wrong, so the client can match the error to
    // its request.
    out.fail(hasId && (id.is_number_integer() || id.is_string()) ? id : Json(nullptr),
             {error::invalidRequest, "the method must be a text and the id a number or a text"});
    return;
  }
  const std::string& method = methodAt->get_ref<const std::string&>();
  const auto paramsAt = message.find("params");
  // Moved, not copied: a document's whole text may be in it.
  Json params = paramsAt != message.end() ? std::move(*paramsAt) : Json::object();
  if (gate_) {
    // Asked before any handler or hook runs. A refused notification is dropped without a word.
    if (std::optional<RpcError> refused = gate_(method, hasId)) {
      if (hasId) out.fail(id, *refused);
      return;
    }
  }
  try {
    // Runs before the lookup, so for unknown methods too, and what it queues goes out ahead of the
    // response.
    if (hasId && beforeRequest_) beforeRequest_(out);
    if (hasId) {
      const auto handler = requests_.find(method);
      if (handler == requests_.end()) {
        out.fail(id, {error::methodNotFound, "no method " + method});
        return;
      }
      // The response is queued after the handler returns, so a handler that throws gets an error
      // in its place.
      Json result = handler->second(params, out);
      out.respond(id, std::move(result));
    } else {
      const auto handler = notifications_.find(method);
      if (handler != notifications_.end()) handler->second(params, out);
    }
  } catch (const RpcError& refused) {
    if (hasId) out.fail(id, refused);
  } catch (const Json::exception& wrong) {
    // Must precede the std::exception clause, from which nlohmann's exceptions derive. A missing
    // key read with at() in a handler ends up here.
    if (hasId) out.fail(id, {error::invalidParams, std::string("parameters: ") + wrong.what()});
  } catch (const std::bad_alloc&) {
    if (hasId) out.fail(id, {error::internalError, "out of memory"});
  } catch (const std::exception& wrong) {
    if (hasId) out.fail(id, {error::internalError, wrong.what()});
  }
}

}  // namespace vell::lsp
