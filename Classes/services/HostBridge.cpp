// HostBridge: the message envelope (jansson), the transport in use and the answer handlers.
#include "services/HostBridge.h"

#include <jansson.h>

#include <utility>

#include "engine/JsonPtr.h"
#include "engine/Log.h"
#include "services/HostTransport.h"

namespace {

// Null until setTransport is called; sendMessage treats that as having no host.
std::unique_ptr<HostTransport>& transportSlot() {
  static std::unique_ptr<HostTransport> transport;
  return transport;
}

std::map<std::string, HostBridge::Handler>& handlers() {
  static std::map<std::string, HostBridge::Handler> table;
  return table;
}

// A JSON string of text, or null when text is not valid UTF-8.
json_t* jsonText(const std::string& text) { return json_stringn(text.data(), text.size()); }

}  // namespace

// On failure error is filled and out is left as it was. Everything built so far hangs on root and
// is released with it on each return.
bool HostBridge::encodeEnvelope(const HostMessage& message, std::string& out, std::string& error) {
  if (message.name.empty()) {
    error = "a message needs a name";
    return false;
  }
  engine::JsonPtr root(json_object());
  json_t* name = jsonText(message.name);
  if (!name) {
    error = "message name is not valid UTF-8";
    return false;
  }
  json_object_set_new(root.get(), kNameKey, name);
  // Absent and empty parameters are encoded differently: nullopt writes no params member, an empty
  // map writes an empty object.
  if (message.params) {
    json_t* params = json_object();
    // root takes ownership of params here, before it is filled, so the early return below needs no
    // cleanup. The raw pointer stays usable while root lives.
    json_object_set_new(root.get(), kParamsKey, params);
    for (const auto& [key, value] : *message.params) {
      // The _new setter takes over text even when it fails, so there is nothing to release in
      // either case.
      json_t* text = jsonText(value);
      // json_object_setn refuses a key that is not valid UTF-8.
      if (!text || json_object_setn_new(params, key.data(), key.size(), text) != 0) {
        error = "parameter \"" + key + "\" of " + message.name + " is not valid UTF-8";
        return false;
      }
    }
  }
  char* dumped = json_dumps(root.get(), JSON_COMPACT | JSON_ENSURE_ASCII | JSON_PRESERVE_ORDER);
  if (!dumped) {
    error = "the envelope could not be written";
    return false;
  }
  out.assign(dumped);
  // json_dumps returns allocated memory that the caller must free, hence the copy into out first.
  free(dumped);
  return true;
}

bool HostBridge::decodeEnvelope(const std::string& json, HostMessage& out, std::string& error) {
  const engine::JsonPtr root = engine::parseJsonObject(json, JSON_REJECT_DUPLICATES, error);
  if (!root) return false;
  json_t* name = json_object_get(root.get(), kNameKey);
  // json_is_string is false for null, so this one test also covers a missing name.
  if (!json_is_string(name) || json_string_length(name) == 0) {
    error = std::string("\"") + kNameKey + "\" is missing, empty or not a string";
    return false;
  }
  // Decoded into a local and moved to out only at the end, so a message rejected halfway leaves
  // the caller's object untouched.
  HostMessage message;
  message.name.assign(json_string_value(name), json_string_length(name));
  json_t* params = json_object_get(root.get(), kParamsKey);
  // A missing params member and an explicit null both leave the message without parameters.
  if (params && !json_is_null(params)) {
    if (!json_is_object(params)) {
      error = std::string("\"") + kParamsKey + "\" is not an object";
      return false;
    }
    HostParams pairs;
    const char* key;
    size_t keyLength;
    json_t* value;
    json_object_keylen_foreach(params, key, keyLength, value) {
      if (!json_is_string(value)) {
        error = "parameter \"" + std::string(key, keyLength) + "\" is not a string";
        return false;
      }
      pairs[std::string(key, keyLength)] = std::string(json_string_value(value), json_string_length(value));
    }
    message.params = std::move(pairs);
  }
  out = std::move(message);
  return true;
}

bool HostBridge::sendMessage(const std::string& name) { return sendMessage(HostMessage{name, std::nullopt}); }

bool HostBridge::sendMessage(const std::string& name, const HostParams& params) {
  return sendMessage(HostMessage{name, params});
}

// False means only that the envelope could not be built. Having no transport still counts as
// success, and deliver reports nothing back, so true does not prove that a host acted on the
// message.
bool HostBridge::sendMessage(const HostMessage& message) {
  std::string envelope, error;
  if (!encodeEnvelope(message, envelope, error)) {
    LOG_ERROR("host message not sent: %s", error.c_str());
    return false;
  }
  HostTransport* transport = getTransport();
  if (!transport) {
    LOG_INFO("no host to receive %s", envelope.c_str());
    return true;
  }
  LOG_DEBUG("to host: %s", envelope.c_str());
  transport->deliver(envelope);
  return true;
}

std::unique_ptr<HostTransport> HostBridge::setTransport(std::unique_ptr<HostTransport> transport) {
  // Installs the new transport and hands over the old one; if the caller ignores the result, the
  // old one is destroyed.
  return std::exchange(transportSlot(), std::move(transport));
}

HostTransport* HostBridge::getTransport() { return transportSlot().get(); }

void HostBridge::registerHandler(const std::string& name, Handler handler) {
  // An empty function removes the entry, so no stored handler is ever empty and receiveFromHost
  // can call what it finds without testing it.
  if (handler) {
    handlers()[name] = std::move(handler);
  } else {
    handlers().erase(name);
  }
}

bool HostBridge::receiveFromHost(const std::string& json) {
  HostMessage message;
  std::string error;
  if (!decodeEnvelope(json, message, error)) {
    LOG_ERROR("host call ignored: %s", error.c_str());
    return false;
  }
  // find is used because operator[] would insert an empty handler for an unknown name.
  auto found = handlers().find(message.name);
  if (found == handlers().end()) {
    LOG_DEBUG("host call %s has no handler", message.name.c_str());
    return true;
  }
  // A copy, so a handler may replace itself while it runs.
  const Handler handler = found->second;
  // Handlers get an empty map when the message had no parameters, so they cannot tell that case
  // from an empty object.
  handler(message.params.value_or(HostParams{}));
  return true;
}
