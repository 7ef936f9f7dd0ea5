#include "crypto/natives/java_arrays.h"

#include <new>
#include <string>

#include "crypto/natives/jni_guard.h"

namespace corvane {

void requireNonNull(jobject reference, const char* argumentName) {
    if (reference == nullptr) {
        throw JavaThrowRequest{"java/lang/NullPointerException", std::string(argumentName) + " is null"};
    }
}

jsize javaArrayLength(JNIEnv* env, jarray array, const char* argumentName) {
    requireNonNull(array, argumentName);
    const jsize length = env->GetArrayLength(array);
    checkJavaException(env);
    return length;
}

void checkArraySlice(JNIEnv* env, jbyteArray array, jint offset, jint length, const char* argumentName) {
    const jsize arrayLength = javaArrayLength(env, array, argumentName);
    if (offset < 0 || length < 0 || offset > arrayLength - length) {
        throw JavaThrowRequest{"java/lang/ArrayIndexOutOfBoundsException",
                               std::string(argumentName) + " slice at offset " + std::to_string(offset) +
                                   " of length " + std::to_string(length) +
                                   " lies outside an array of length " + std::to_string(arrayLength)};
    }
}

JavaByteArrayElements::JavaByteArrayElements(JNIEnv* env, jbyteArray array)
    : env_(env), array_(array), elements_(env->GetByteArrayElements(array, nullptr)) {
    const bool exceptionPending = env->ExceptionCheck();
    if (elements_ == nullptr) {
        if (exceptionPending) {
            throw JavaExceptionPending{};
        }
        throw std::bad_alloc();
    }
}

JavaByteArrayElements::~JavaByteArrayElements() {
    env_->ReleaseByteArrayElements(array_, elements_, 0);
}

}  // namespace corvane
