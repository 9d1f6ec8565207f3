// The Java harness's probe library: reaches the game state inside lumora-jni for the harness's checks.
#include <jni.h>

#include <map>
#include <memory>
#include <string>

#include "JniSupport.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "services/HostBridge.h"
#include "services/ShareCallback.h"

namespace {

// Gives Java tests a window on native state: they create share listeners by id, send and watch
// host messages, and read or set game data. A listener writes what it hears into a record kept
// apart from it under the same id, so the record outlives the listener. Host message counts live
// in a separate table by message name. All of this state is file-wide and carries over from one
// call to the next.
struct Heard {
  int times = 0;
  int err = 0;
  std::string des;
};

// What every listener heard, kept by id so a freed listener's record can still be read.
std::map<jlong, Heard> g_heard;
// Filled by the handlers that watchHostCall registers; a name nobody has counted yet reads as 0.
std::map<std::string, int> g_hostCalls;
jlong g_nextId = 1;

// Holds just its id and no results, so deleting it loses nothing a test still wants to read.
class ProbeListener : public ShareCallback {
 public:
  explicit ProbeListener(jlong id) : m_id(id) {}
  // The count adds up while err and des keep the latest call: two calls with err 5 and then 0
  // leave times 2 and err 0.
  void onUmShared(int err, const char* des) override {
    Heard& heard = g_heard[m_id];
    ++heard.times;
    heard.err = err;
    heard.des = des;
  }

 private:
  jlong m_id;
};

std::map<jlong, std::unique_ptr<ProbeListener>> g_listeners;

// Drops the read's status, unlike lastDesIs, which needs it.
std::string text(JNIEnv* env, jstring value) {
  std::string out;
  lumora_jni::readString(env, value, out);
  return out;
}

}  // namespace

extern "C" {

// Without its own load hook the machine would find lumora-jni's through this library and run it twice.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_4; }

// Ids count up and are not reused, so a new listener cannot overwrite the record of a freed one.
JNIEXPORT jlong JNICALL Java_org_orvalen_game_ShareProbe_createListener(JNIEnv*, jclass) {
  const jlong id = g_nextId++;
  g_heard[id] = Heard{};
  g_listeners[id] = std::make_unique<ProbeListener>(id);
  return id;
}

// Erasing an unknown or already freed id does nothing, and the record in g_heard stays.
JNIEXPORT void JNICALL Java_org_orvalen_game_ShareProbe_destroyListener(JNIEnv*, jclass, jlong id) {
  g_listeners.erase(id);
}

JNIEXPORT jint JNICALL Java_org_orvalen_game_ShareProbe_timesHeard(JNIEnv*, jclass, jlong id) {
  return g_heard[id].times;
}

JNIEXPORT jint JNICALL Java_org_orvalen_game_ShareProbe_lastErr(JNIEnv*, jclass, jlong id) { return g_heard[id].err; }

JNIEXPORT jboolean JNICALL Java_org_orvalen_game_ShareProbe_lastDesIs(JNIEnv* env, jclass, jlong id,
                                                                       jstring expected) {
  // Read the way the library reads its arguments, so characters beyond the 16-bit plane compare right.
  std::string want;
  // A failed read answers false, so a half-read string is not compared.
  if (lumora_jni::readString(env, expected, want) != lumora_jni::StringRead::Ok) return JNI_FALSE;
  return g_heard[id].des == want ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_orvalen_game_ShareProbe_sendMessage(JNIEnv* env, jclass, jstring name, jstring key,
                                                                    jstring value) {
  // A null key picks the call without parameters; otherwise one key and value pair is sent.
  if (!key) {
    HostBridge::sendMessage(text(env, name));
  } else {
    HostBridge::sendMessage(text(env, name), HostParams{{text(env, key), text(env, value)}});
  }
}

JNIEXPORT void JNICALL Java_org_orvalen_game_ShareProbe_watchHostCall(JNIEnv* env, jclass, jstring name) {
  const std::string watched = text(env, name);
  // The name is captured by copy because the handler runs after this call's local string is gone.
  HostBridge::registerHandler(watched, [watched](const HostParams&) { ++g_hostCalls[watched]; });
}

JNIEXPORT jint JNICALL Java_org_orvalen_game_ShareProbe_hostCallsSeen(JNIEnv* env, jclass, jstring name) {
  return g_hostCalls[text(env, name)];
}

JNIEXPORT jint JNICALL Java_org_orvalen_game_ShareProbe_coins(JNIEnv*, jclass) {
  return GameData::getInstance()->getCoinsCount();
}

JNIEXPORT void JNICALL Java_org_orvalen_game_ShareProbe_setMaxLevel(JNIEnv*, jclass, jint level) {
  GameData::getInstance()->setMaxLevel(level);
}

JNIEXPORT void JNICALL Java_org_orvalen_game_ShareProbe_setLives(JNIEnv*, jclass, jint lives) {
  GameData::getInstance()->setLifeCount(lives);
}

JNIEXPORT jboolean JNICALL Java_org_orvalen_game_ShareProbe_musicOn(JNIEnv*, jclass) {
  return GameData::getInstance()->isMusicOn() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_orvalen_game_ShareProbe_storedFlag(JNIEnv* env, jclass, jstring key) {
  // The default is false, so a missing key and a stored false look the same here.
  return engine::SettingsStore::getInstance().getBoolForKey(text(env, key), false) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
