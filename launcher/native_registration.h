// The native registration phase of start-up.
#pragma once

#include <jni.h>

namespace corvane {

// Gives the application's native classes their natives, on the main thread,
// after the Java VM has started and before any application code runs. The
// database classes come first. Returns once every class is registered; a fatal
// registration failure ends the process inside the registering function.
void registerAllNatives(JNIEnv* env);

}  // namespace corvane
