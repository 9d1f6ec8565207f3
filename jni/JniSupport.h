// JniSupport: the Java machine the library was loaded into, per-thread environments and safe strings.
#pragma once

#include <jni.h>

#include <string>

namespace lumora_jni {

// The machine given to the load hook; null before it and after the unload hook.
JavaVM* javaMachine();
void setJavaMachine(JavaVM* vm);

// This thread's environment, attaching a thread the machine does not know (it is detached when the
// thread ends). Null, logged, when there is no machine or attaching fails.
JNIEnv* currentEnv();

enum class StringRead { Ok, Null, Invalid };

// Reads a Java string as UTF-8 from its UTF-16 text, so characters beyond the 16-bit plane come out
// right. A null reference reads as Null and a lone surrogate as Invalid; out is then empty.
StringRead readString(JNIEnv* env, jstring text, std::string& out);

// Reads a string argument of an entry point; logs "<entry>: <what> is ..." and gives false when it is
// null or not valid text.
bool readArgument(JNIEnv* env, jstring text, const char* entry, const char* what, std::string& out);

// Clears a pending Java exception, logging it with where it came from; true when there was one.
bool clearException(JNIEnv* env, const char* where);

}  // namespace lumora_jni
