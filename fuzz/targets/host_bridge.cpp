// Fuzz target: an envelope from the host application, decoded, dispatched and written back; and,
// when it names one of the host's native calls, that call made with its parameters as the host
// would pass them ("key", "coins", "platform", "err", "des").
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "services/HostBridge.h"

namespace {

// A parameter as the native call receives it: a 32-bit integer (the host passes jint).
int intParam(const HostParams& params, const char* key) {
  const auto it = params.find(key);
  if (it == params.end()) return 0;
  return static_cast<int>(static_cast<uint32_t>(std::strtoull(it->second.c_str(), nullptr, 10)));
}

std::string textParam(const HostParams& params, const char* key) {
  const auto it = params.find(key);
  return it == params.end() ? "" : it->second;
}

void makeNativeCall(const HostMessage& message) {
  const HostParams params = message.params.value_or(HostParams{});
  if (message.name == "awardApkCoins") {
    HostBridge::awardApkCoins(textParam(params, "key"), intParam(params, "coins"));
    HostBridge::isApkRewardPaid(textParam(params, "key"));
  } else if (message.name == "addCoins") {
    HostBridge::addCoins(intParam(params, "coins"));
  } else if (message.name == "onShareComplete") {
    HostBridge::shareCompleted(intParam(params, "platform"), intParam(params, "err"), textParam(params, "des"));
  } else if (message.name == "onShareStart") {
    HostBridge::shareStarted();
  } else if (message.name == "onActCreate") {
    HostBridge::activityCreated();
  } else if (message.name == "getMaxLevel") {
    HostBridge::maxLevel();
  }
}

}  // namespace

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  HostBridge::markMainThread();
  const std::string json = fuzzsupport::textOf(data, size);
  HostBridge::receiveFromHost(json);
  HostMessage message;
  std::string error;
  if (!HostBridge::decodeEnvelope(json, message, error)) return 0;
  std::string encoded;
  HostBridge::encodeEnvelope(message, encoded, error);
  makeNativeCall(message);
  return 0;
}
