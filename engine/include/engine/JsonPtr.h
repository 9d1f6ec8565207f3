// JsonPtr: owns one jansson reference and gives it back when it goes out of scope.
#pragma once

#include <jansson.h>

#include <memory>

namespace engine {

// Lets go of one reference; a null value is nothing to let go.
struct JsonDecref {
  void operator()(json_t* value) const { json_decref(value); }
};

// A JSON value held by one reference (json_loadb, json_object(), json_incref ...).
using JsonPtr = std::unique_ptr<json_t, JsonDecref>;

}  // namespace engine
