// The one shape of every native method: convert the Java arguments, do the work
// inside a region that catches everything, let the destructors release what was
// obtained, then turn the failure into the Java exception or the failure result
// that the native promises. No C++ exception ever crosses into the VM.
//
//     return guardNative(env, jlong{0}, [&] { ...work...; return handle; }, reportOwnFailure);
//
// Inside the work, a failure is reported by throwing:
// - JavaExceptionPending: a JNI call has left a Java exception pending; nothing is added.
// - JavaThrowRequest: raise an exception of a Java platform class with a message.
// - std::bad_alloc: raised as java/lang/OutOfMemoryError.
// - anything else: handed to reportOwnFailure(env), which is called inside the
//   handler and may rethrow with `throw;` to tell the failures of its caller apart.
#pragma once

#include <jni.h>

#include <new>
#include <string>
#include <utility>

#include "crypto/natives/java_exceptions.h"

namespace corvane {

struct JavaExceptionPending {};

struct JavaThrowRequest {
    const char* className;  // a Java platform class, e.g. "java/lang/NullPointerException"
    std::string message;    // modified UTF-8
};

// Throws JavaExceptionPending when the last JNI call left a Java exception pending.
inline void checkJavaException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        throw JavaExceptionPending{};
    }
}

namespace detail {

// Called from inside a catch-all handler: raises the Java form of the failure being handled.
template <typename ReportOwnFailure>
void reportNativeFailure(JNIEnv* env, ReportOwnFailure& reportOwnFailure) noexcept {
    try {
        throw;
    } catch (const JavaExceptionPending&) {
    } catch (const JavaThrowRequest& request) {
        raiseJavaException(env, request.className, request.message.c_str());
    } catch (const std::bad_alloc&) {
        raiseJavaException(env, "java/lang/OutOfMemoryError", "Native memory exhausted");
    } catch (...) {
        reportOwnFailure(env);
    }
}

}  // namespace detail

template <typename Result, typename Work, typename ReportOwnFailure>
Result guardNative(JNIEnv* env, Result failureResult, Work&& work,
                   ReportOwnFailure&& reportOwnFailure) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        detail::reportNativeFailure(env, reportOwnFailure);
    }
    return failureResult;
}

template <typename Work, typename ReportOwnFailure>
void guardVoidNative(JNIEnv* env, Work&& work, ReportOwnFailure&& reportOwnFailure) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        detail::reportNativeFailure(env, reportOwnFailure);
    }
}

}  // namespace corvane
