// Native entry points of the phone's host activity: load hooks, coin grants, share reports, the highest
// level, and envelopes from the host's bridge. Each hands its work to HostBridge, which keeps game state
// on the main thread.
#include <jni.h>

#include <memory>
#include <string>

#include "JniSupport.h"
#include "JniTransport.h"
#include "engine/Log.h"
#include "services/HostBridge.h"

using namespace lumora_jni;

namespace {

// The bridge's own native method for envelopes from the host, registered on the bridge class at load.
constexpr const char* kHostCallMethod = "sendMessageToGame";

void JNICALL hostCall(JNIEnv* env, jclass, jstring json) {
  std::string text;
  if (!readArgument(env, json, kHostCallMethod, "the envelope", text)) return;
  HostBridge::runOnMainThread([text] { HostBridge::receiveFromHost(text); });
}

void registerHostCall(JNIEnv* env) {
  const std::string path = bridgeClassPath();
  jclass bridge = env->FindClass(path.c_str());
  if (clearException(env, "finding the bridge class") || !bridge) return;
  const JNINativeMethod method{const_cast<char*>(kHostCallMethod), const_cast<char*>("(Ljava/lang/String;)V"),
                               reinterpret_cast<void*>(&hostCall)};
  if (env->RegisterNatives(bridge, &method, 1) != JNI_OK) {
    env->ExceptionClear();  // a bridge without the method simply sends no envelopes
    LOG_INFO("jni: %s declares no native %s; host envelopes are off", path.c_str(), kHostCallMethod);
  }
  env->DeleteLocalRef(bridge);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  setJavaMachine(vm);
  JNIEnv* env = currentEnv();
  if (!env) return JNI_ERR;
  auto transport = std::make_unique<JniTransport>();
  transport->resolve(env);  // now, while the application's class loader is at hand; retried when sending
  HostBridge::setTransport(std::move(transport));
  registerHostCall(env);
  LOG_INFO("jni: library loaded");
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
  HostBridge::setTransport(nullptr);
  HostBridge::clearMainThread();
  setJavaMachine(nullptr);
}

JNIEXPORT void JNICALL Java_org_orvalen_game_MainActivity_awardApkCoins(JNIEnv* env, jobject, jstring apkkey,
                                                                        jint apkcoins) {
  std::string key;
  if (!readArgument(env, apkkey, "awardApkCoins", "the key", key)) return;
  HostBridge::awardApkCoins(key, apkcoins);
}

JNIEXPORT void JNICALL Java_org_orvalen_game_MainActivity_addCoins(JNIEnv*, jobject, jint coins) {
  HostBridge::addCoins(coins);
}

JNIEXPORT void JNICALL Java_org_orvalen_game_MainActivity_onShareStart(JNIEnv*, jobject) {
  HostBridge::shareStarted();
}

JNIEXPORT void JNICALL Java_org_orvalen_game_MainActivity_onShareComplete(JNIEnv* env, jobject, jint platform,
                                                                          jint err, jstring des) {
  // The outcome counts even when its description is unreadable.
  std::string description;
  readArgument(env, des, "onShareComplete", "the description", description);
  HostBridge::shareCompleted(platform, err, description);
}

JNIEXPORT void JNICALL Java_org_orvalen_game_MainActivity_onActCreate(JNIEnv*, jobject) {
  HostBridge::activityCreated();
}

JNIEXPORT jint JNICALL Java_org_orvalen_game_MainActivity_getMaxLevel(JNIEnv*, jobject) {
  return HostBridge::maxLevel();
}

}  // extern "C"
