#include "crypto/natives/java_exceptions.h"

#include <cstdio>

namespace corvane {

void throwRuntimeException(JNIEnv* env, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    throwRuntimeExceptionV(env, format, arguments);
    va_end(arguments);
}

void throwRuntimeExceptionV(JNIEnv* env, const char* format, va_list arguments) {
    char message[kMaxJavaMessageLength + 1];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (env->ExceptionCheck()) {
        return;
    }
    // Each step stops at the first failure, leaving the VM's own error pending.
    jclass exceptionClass = env->FindClass("java/lang/RuntimeException");
    if (env->ExceptionCheck() || exceptionClass == nullptr) {
        return;
    }
    jstring text = env->NewStringUTF(message);
    if (env->ExceptionCheck()) {
        return;
    }
    jmethodID constructor = env->GetMethodID(exceptionClass, "<init>", "(Ljava/lang/String;)V");
    if (env->ExceptionCheck() || constructor == nullptr) {
        return;
    }
    jobject exception = env->NewObject(exceptionClass, constructor, text);
    if (env->ExceptionCheck() || exception == nullptr) {
        return;
    }
    env->Throw(static_cast<jthrowable>(exception));
}

void raiseJavaException(JNIEnv* env, const char* className, const char* message) {
    if (env->ExceptionCheck()) {
        return;
    }
    jclass exceptionClass = env->FindClass(className);
    if (env->ExceptionCheck() || exceptionClass == nullptr) {
        return;
    }
    env->ThrowNew(exceptionClass, message);
}

}  // namespace corvane
