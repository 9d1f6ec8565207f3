// JniTransport: hands the game's message envelopes to the static "RecieveCppMessage" of the host's
// bridge class, whose class path is a setting.
#pragma once

#include <jni.h>

#include <string>

#include "services/HostTransport.h"

namespace lumora_jni {

// The bridge class path in JNI form ("org/orvalen/game/AppBridge"); dots in the setting become slashes.
std::string bridgeClassPath();

class JniTransport : public HostTransport {
 public:
  // The host's receiving method, spelled as the host spells it.
  static constexpr const char* kReceiveMethod = "RecieveCppMessage";
  static constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";

  ~JniTransport() override;
  // Looks the bridge class up through env (a thread with the application's class loader, e.g. the load
  // hook's) and keeps it; false, logged, when the class or its method is missing.
  bool resolve(JNIEnv* env);
  void deliver(const std::string& envelope) override;

 private:
  jclass m_class = nullptr;  // a global reference
  jmethodID m_receive = nullptr;
};

}  // namespace lumora_jni
