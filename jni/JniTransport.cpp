// JniTransport: one static call per envelope; a Java exception is logged and cleared, never left pending.
#include "JniTransport.h"

#include <algorithm>

#include "JniSupport.h"
#include "engine/Log.h"
#include "services/AppConfig.h"

namespace lumora_jni {

std::string bridgeClassPath() {
  std::string path = AppConfig::getInstance().bridgeClass();
  std::replace(path.begin(), path.end(), '.', '/');
  return path;
}

JniTransport::~JniTransport() {
  if (!m_class) return;
  // At unload the machine may already be gone; a global reference then dies with it.
  JavaVM* vm = javaMachine();
  JNIEnv* env = nullptr;
  if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) env->DeleteGlobalRef(m_class);
}

bool JniTransport::resolve(JNIEnv* env) {
  if (m_class) return true;
  const std::string path = bridgeClassPath();
  jclass local = env->FindClass(path.c_str());
  if (clearException(env, "finding the bridge class") || !local) {
    LOG_ERROR("jni: bridge class %s not found", path.c_str());
    return false;
  }
  jmethodID receive = env->GetStaticMethodID(local, kReceiveMethod, kReceiveSignature);
  if (clearException(env, "finding the bridge's receiver") || !receive) {
    LOG_ERROR("jni: %s has no static %s%s", path.c_str(), kReceiveMethod, kReceiveSignature);
    env->DeleteLocalRef(local);
    return false;
  }
  m_class = static_cast<jclass>(env->NewGlobalRef(local));
  m_receive = receive;
  env->DeleteLocalRef(local);
  return m_class != nullptr;
}

void JniTransport::deliver(const std::string& envelope) {
  JNIEnv* env = currentEnv();
  if (!env || !resolve(env)) {
    LOG_ERROR("jni: host message lost, no bridge: %s", envelope.c_str());
    return;
  }
  // The envelope is ASCII (non-ASCII is escaped), so modified UTF-8 reads it exactly.
  jstring text = env->NewStringUTF(envelope.c_str());
  if (clearException(env, "making the envelope string") || !text) return;
  env->CallStaticVoidMethod(m_class, m_receive, text);
  clearException(env, "the host received a message");
  env->DeleteLocalRef(text);
}

}  // namespace lumora_jni
