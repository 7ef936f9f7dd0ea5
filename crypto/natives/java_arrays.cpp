#include "crypto/natives/java_arrays.h"

#include <cstdint>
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

JavaByteArrayElements::JavaByteArrayElements(JNIEnv* env, jbyteArray array, ElementsRelease release)
    : env_(env), array_(array), elements_(env->GetByteArrayElements(array, nullptr)), release_(release) {
    const bool exceptionPending = env->ExceptionCheck();
    if (elements_ == nullptr) {
        if (exceptionPending) {
            throw JavaExceptionPending{};
        }
        throw std::bad_alloc();
    }
}

JavaByteArrayElements::~JavaByteArrayElements() {
    env_->ReleaseByteArrayElements(array_, elements_, release_ == ElementsRelease::Discard ? JNI_ABORT : 0);
}

OptionalByteArrayInput::OptionalByteArrayInput(JNIEnv* env, jbyteArray array)
    : length_(array == nullptr ? 0 : env->GetArrayLength(array)) {
    checkJavaException(env);
    if (length_ > 0) {
        elements_ = std::make_unique<JavaByteArrayElements>(env, array, ElementsRelease::Discard);
    }
}

jbyteArray newJavaByteArray(JNIEnv* env, const unsigned char* bytes, uint32_t length) {
    if (length > static_cast<uint32_t>(INT32_MAX)) {
        throw JavaThrowRequest{"java/lang/OutOfMemoryError", "a result of " + std::to_string(length) +
                                                                 " bytes exceeds the largest Java array"};
    }
    const jsize javaLength = static_cast<jsize>(length);
    jbyteArray array = env->NewByteArray(javaLength);
    checkJavaException(env);
    if (array == nullptr) {
        throw std::bad_alloc();
    }
    if (javaLength > 0) {
        env->SetByteArrayRegion(array, 0, javaLength, reinterpret_cast<const jbyte*>(bytes));
        checkJavaException(env);
    }
    return array;
}

}  // namespace corvane
