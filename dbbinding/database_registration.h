// Registration of the database natives with the Java VM.
#pragma once

#include <jni.h>

namespace corvane {

// Gives NativeDb its 13 natives and NativeStmt its 20, one RegisterNatives call per
// class, on the main thread at start-up, after switching SQLite's URI file names
// off for the process where SQLite still allows it (before its first use). Either
// registers all 33 or ends the process: a SQLite library without serialized
// threading, a missing class or a refused registration writes one line to the
// standard error stream and aborts.
void registerDatabaseNatives(JNIEnv* env);

}  // namespace corvane
