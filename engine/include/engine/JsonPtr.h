// JsonPtr: owns one jansson reference and gives it back when it goes out of scope.
#pragma once

#include <jansson.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Lets go of one reference; a null value is nothing to let go.
struct JsonDecref {
  void operator()(json_t* value) const { json_decref(value); }
};

// A JSON value held by one reference (json_loadb, json_object(), json_incref ...).
using JsonPtr = std::unique_ptr<json_t, JsonDecref>;

// Reads `text` as one JSON object with jansson's decoding `flags` (JSON_REJECT_DUPLICATES ...); null,
// with the reason in `error` ("not JSON: ..." or "not a JSON object"), when it is not one.
inline JsonPtr parseJsonObject(std::string_view text, size_t flags, std::string& error) {
  json_error_t parseError;
  JsonPtr root(json_loadb(text.data(), text.size(), flags, &parseError));
  if (!root) {
    error = std::string("not JSON: ") + parseError.text;
    return nullptr;
  }
  if (!json_is_object(root.get())) {
    error = "not a JSON object";
    return nullptr;
  }
  return root;
}

}  // namespace engine
