// JniSupport: machine pointer, thread attachment and UTF-16 to UTF-8 reading of Java strings.
#include "JniSupport.h"

#include <atomic>
#include <vector>

#include "engine/Log.h"

namespace lumora_jni {
namespace {

// Gives native code an environment for whichever thread it runs on and turns Java strings into
// UTF-8. The machine pointer is set once by the load hook and read from many threads, hence
// atomic. currentEnv() builds on it, and a thread it had to attach is remembered in a thread-local
// that detaches it at exit. Text flows from readArgument() through readString(), and
// clearException() keeps a failed Java call from spoiling the next one.
std::atomic<JavaVM*> g_machine{nullptr};

// Detaches, at thread exit, a thread that currentEnv() attached.
struct Attachment {
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
// Stays null on threads Java already knew, so those are never detached from here.
thread_local Attachment t_attachment;

// Writes one code point in one to four bytes, the lead byte telling the length: 0x20AC becomes E2
// 82 AC. Surrogates must be paired or refused before this call, as it does not check for them.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool isHigh(jchar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(jchar c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

JavaVM* javaMachine() { return g_machine; }

void setJavaMachine(JavaVM* vm) { g_machine = vm; }

JNIEnv* currentEnv() {
  // One read of the shared pointer, so the null test and the calls below use the same value.
  JavaVM* vm = g_machine;
  if (!vm) {
    LOG_ERROR("jni: no Java machine");
    return nullptr;
  }
  JNIEnv* env = nullptr;
  const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (state == JNI_OK) return env;
  if (state == JNI_EDETACHED && vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    t_attachment.vm = vm;
    return env;
  }
  LOG_ERROR("jni: this thread cannot reach the Java machine");
  return nullptr;
}

StringRead readString(JNIEnv* env, jstring text, std::string& out) {
  out.clear();
  if (!text) return StringRead::Null;
  const jsize length = env->GetStringLength(text);
  std::vector<jchar> units(static_cast<size_t>(length));
  if (length > 0) env->GetStringRegion(text, 0, length, units.data());
  if (clearException(env, "reading a string")) return StringRead::Invalid;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const jchar unit = units[i];
    if (isHigh(unit) && i + 1 < units.size() && isLow(units[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      appendUtf8(out, 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (isHigh(unit) || isLow(unit)) {
      // Drops what was already converted, so the caller never sees half a text.
      out.clear();
      return StringRead::Invalid;
    } else {
      appendUtf8(out, unit);
    }
  }
  return StringRead::Ok;
}

bool readArgument(JNIEnv* env, jstring text, const char* entry, const char* what, std::string& out) {
  switch (readString(env, text, out)) {
    case StringRead::Ok: return true;
    case StringRead::Null: LOG_ERROR("%s: %s is a null string", entry, what); return false;
    case StringRead::Invalid: LOG_ERROR("%s: %s is not valid text (a lone surrogate)", entry, what); return false;
  }
  return false;
}

bool clearException(JNIEnv* env, const char* where) {
  if (!env->ExceptionCheck()) return false;
  LOG_ERROR("jni: Java exception while %s", where);
  // Described before it is cleared, as there is nothing left to print afterwards.
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

}  // namespace lumora_jni
