/*
 * Turns a SqliteFailure into one pending Java exception. The message is decoded from UTF-8 to
 * UTF-16, and the binding's exception is built through JNI one step at a time. If any step fails,
 * its pending error is cleared and the fallback class is thrown instead, with the message
 * re-encoded as modified UTF-8, the form ThrowNew takes. If native memory runs out during either
 * conversion, an OutOfMemoryError is raised instead.
 */
#include "dbbinding/java_sqlite_exception.h"

#include <new>
#include <string>

#include "dbbinding/utf8_text.h"

namespace corvane {
namespace {

// Raises the binding's own exception; false when a step failed, with its error pending.
bool raiseBindingException(JNIEnv* env, const std::u16string& message, int code) {
    jclass exceptionClass = env->FindClass(kSqliteExceptionClass);
    // Each step checks both for a pending exception and for a null result, because the next JNI
    // call must not run while an error is pending.
    if (env->ExceptionCheck() || exceptionClass == nullptr) {
        return false;
    }
    jstring text =
        env->NewString(reinterpret_cast<const jchar*>(message.data()), static_cast<jsize>(message.size()));
    if (env->ExceptionCheck() || text == nullptr) {
        return false;
    }
    jmethodID constructor = env->GetMethodID(exceptionClass, "<init>", kSqliteExceptionConstructor);
    if (env->ExceptionCheck() || constructor == nullptr) {
        return false;
    }
    jobject exception = env->NewObject(exceptionClass, constructor, text, static_cast<jint>(code));
    if (env->ExceptionCheck() || exception == nullptr) {
        return false;
    }
    env->Throw(static_cast<jthrowable>(exception));
    return true;
}

void raiseFallbackException(JNIEnv* env, const std::string& modifiedUtf8Message) {
    jclass fallbackClass = env->FindClass(kSqliteExceptionFallbackClass);
    if (env->ExceptionCheck() || fallbackClass == nullptr) {
        return;
    }
    env->ThrowNew(fallbackClass, modifiedUtf8Message.c_str());
}

}  // namespace

void throwSqliteException(JNIEnv* env, const SqliteFailure& failure) noexcept {
    // Keeps the pending exception, because building another one would need JNI calls that are not
    // allowed while one is pending.
    if (env->ExceptionCheck()) {
        return;
    }
    try {
        const std::u16string message = utf8ToUtf16(failure.message);
        if (raiseBindingException(env, message, failure.code)) {
            return;
        }
        // Drops whatever the failed step left pending, so the fallback is the only exception that
        // reaches Java.
        env->ExceptionClear();
        raiseFallbackException(env, utf16ToUtf8(message, Utf8Form::JavaModified));
    } catch (const std::bad_alloc&) {
        // Drops anything pending when the allocation failed, so the OutOfMemoryError is raised
        // alone.
        env->ExceptionClear();
        jclass errorClass = env->FindClass("java/lang/OutOfMemoryError");
        if (!env->ExceptionCheck() && errorClass != nullptr) {
            env->ThrowNew(errorClass, "Native memory exhausted while reporting a database failure");
        }
    }
}

}  // namespace corvane
