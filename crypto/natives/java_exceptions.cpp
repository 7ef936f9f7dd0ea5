#include "crypto/natives/java_exceptions.h"

#include <cstdio>

namespace corvane {
namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The number of bytes of the (modified) UTF-8 sequence that lead begins.
std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// Whether the three bytes encode a high surrogate, U+D800 to U+DBFF (ED A0..AF xx).
bool isHighSurrogate(const unsigned char* bytes) {
    return bytes[0] == 0xED && (bytes[1] & 0xF0) == 0xA0 && isContinuationByte(bytes[2]);
}

}  // namespace

std::size_t cutMessageLength(const char* message, std::size_t length) {
    if (length <= kMaxJavaMessageLength) {
        return length;
    }
    // Cut at the limit, then drop a character whose bytes the cut would split,
    // so that the VM is never handed a broken sequence.
    std::size_t cut = kMaxJavaMessageLength;
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && isContinuationByte(static_cast<unsigned char>(message[lead - 1]))) {
        --lead;
    }
    if (lead > 0 && !isContinuationByte(static_cast<unsigned char>(message[lead - 1]))) {
        const std::size_t leadIndex = lead - 1;
        if (leadIndex + sequenceLength(static_cast<unsigned char>(message[leadIndex])) > cut) {
            cut = leadIndex;
        }
    }
    // A character outside the Basic Multilingual Plane is two surrogates in modified
    // UTF-8; a first half left alone at the end goes too.
    if (cut >= 3 && isHighSurrogate(reinterpret_cast<const unsigned char*>(message) + cut - 3)) {
        cut -= 3;
    }
    return cut;
}

void throwRuntimeException(JNIEnv* env, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    throwRuntimeExceptionV(env, format, arguments);
    va_end(arguments);
}

void throwRuntimeExceptionV(JNIEnv* env, const char* format, va_list arguments) {
    char message[kMaxJavaMessageLength + 1];
    const int formatted = std::vsnprintf(message, sizeof message, format, arguments);
    const std::size_t length = formatted < 0 ? 0 : static_cast<std::size_t>(formatted);
    message[cutMessageLength(message, length)] = '\0';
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
