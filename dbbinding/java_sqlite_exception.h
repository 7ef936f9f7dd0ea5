// Raising a database failure in Java as the binding's SQLiteException.
#pragma once

#include <jni.h>

#include "dbbinding/sqlite_failure.h"

namespace corvane {

// The binding's exception class and its (message, code) constructor.
constexpr const char* kSqliteExceptionClass = "com/ostrand/dbwire/SQLiteException";
constexpr const char* kSqliteExceptionConstructor = "(Ljava/lang/String;I)V";
// Thrown with the message alone when the binding's class cannot be built.
constexpr const char* kSqliteExceptionFallbackClass = "java/sql/SQLException";

// Raises com/ostrand/dbwire/SQLiteException(message, code). The class and its
// constructor are looked up on every call. When the exception cannot be built,
// whatever the failed step left pending is cleared and java/sql/SQLException is
// raised with the same message instead, so the Java caller receives exactly one
// exception. A Java exception already pending on entry is kept.
void throwSqliteException(JNIEnv* env, const SqliteFailure& failure) noexcept;

}  // namespace corvane
