// The guard of the transport and crypto natives (jni_guard.h): a failure of the
// program's own (an OSTKIT exception) becomes java/lang/RuntimeException with its
// message, or is swallowed where the native answers with a null result alone.
#pragma once

#include <jni.h>

#include <utility>

#include "crypto/natives/jni_guard.h"

namespace corvane {

// The message reported when a failure carries no text of its own.
constexpr char kUnknownCauseMessage[] = "sorry - don't know the cause";

// Called inside the guard's handler: raises java/lang/RuntimeException with the
// message of the failure being handled (an OSTKIT::Exception), else with that of
// the calling thread's current exception, else with kUnknownCauseMessage.
void raiseProgramFailure(JNIEnv* env) noexcept;

// Called inside the guard's handler: raises nothing; the native's failure result alone reports it.
void ignoreProgramFailure(JNIEnv* env) noexcept;

template <typename Result, typename Work>
Result guardCryptoNative(JNIEnv* env, Result failureResult, Work&& work) noexcept {
    return guardNative(env, failureResult, std::forward<Work>(work), raiseProgramFailure);
}

template <typename Work>
void guardVoidCryptoNative(JNIEnv* env, Work&& work) noexcept {
    guardVoidNative(env, std::forward<Work>(work), raiseProgramFailure);
}

}  // namespace corvane
