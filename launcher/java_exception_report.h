// Pending Java exceptions on the main thread, dealt with before the next JNI call.
#pragma once

#include <jni.h>

namespace corvane {

// When an exception is pending, writes its description (class, message and
// stack trace) to the standard error stream and clears it.
void describeAndClearJavaException(JNIEnv* env);

// When an exception is pending, clears it without a word (for lookups whose
// failure is expected and reported otherwise).
void clearJavaException(JNIEnv* env);

}  // namespace corvane
