// The guard of every database native (crypto/natives/jni_guard.h), raising a
// SqliteFailure as the binding's SQLiteException.
#pragma once

#include <jni.h>

#include <utility>

#include "crypto/natives/jni_guard.h"

namespace corvane {

// Called inside the guard's handler: raises the failure being handled.
void reportDatabaseFailure(JNIEnv* env) noexcept;

template <typename Result, typename Work>
Result guardDatabaseNative(JNIEnv* env, Result failureResult, Work&& work) noexcept {
    return guardNative(env, failureResult, std::forward<Work>(work), reportDatabaseFailure);
}

template <typename Work>
void guardVoidDatabaseNative(JNIEnv* env, Work&& work) noexcept {
    guardVoidNative(env, std::forward<Work>(work), reportDatabaseFailure);
}

}  // namespace corvane
