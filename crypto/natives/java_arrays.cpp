/*
 * Reads, releases and creates Java byte arrays inside guardNative's work. Failures are thrown, not
 * returned: JavaThrowRequest for bad arguments, JavaExceptionPending when the VM left an error,
 * and std::bad_alloc when it failed without one. The element holders take the array in their
 * constructors and give it back in their destructors. An exception thrown after construction
 * therefore still releases it.
 */
#include "crypto/natives/java_arrays.h"

#include <cstdint>
#include <new>
#include <string>

#include "crypto/natives/jni_guard.h"

namespace corvane {

void requireNonNull(jobject reference, const char* argumentName) {
    if (reference == nullptr) {
        // The name is copied into the message here, so argumentName need only live until the
        // throw.
        throw JavaThrowRequest{"java/lang/NullPointerException", std::string(argumentName) + " is null"};
    }
}

jsize javaArrayLength(JNIEnv* env, jarray array, const char* argumentName) {
    requireNonNull(array, argumentName);
    // The length of an array that is not null raises nothing (no check, which costs a VM transition).
    return env->GetArrayLength(array);
}

void checkArraySlice(JNIEnv* env, jbyteArray array, jint offset, jint length, const char* argumentName) {
    const jsize arrayLength = javaArrayLength(env, array, argumentName);
    // Because length is not negative, arrayLength - length cannot overflow, where offset + length
    // could wrap. For example, an array of 10 with offset 8 and length 3 gives 8 > 7 and is
    // refused. Offset 10 with length 0 passes as an empty slice at the end.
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
        // A null pointer with an exception pending keeps the VM's error. Without one, it is
        // reported as memory exhaustion.
        if (exceptionPending) {
            throw JavaExceptionPending{};
        }
        throw std::bad_alloc();
    }
}

JavaByteArrayElements::~JavaByteArrayElements() {
    env_->ReleaseByteArrayElements(array_, elements_, release_ == ElementsRelease::Discard ? JNI_ABORT : 0);
}

CriticalByteArray::CriticalByteArray(JNIEnv* env, jbyteArray array, ElementsRelease release)
    : env_(env), array_(array), elements_(env->GetPrimitiveArrayCritical(array, nullptr)), release_(release) {
    if (elements_ == nullptr) {
        // This throws JavaExceptionPending if the VM left an error. Otherwise control falls
        // through to bad_alloc.
        checkJavaException(env);
        throw std::bad_alloc();
    }
}

CriticalByteArray::~CriticalByteArray() {
    env_->ReleasePrimitiveArrayCritical(array_, elements_,
                                        release_ == ElementsRelease::Discard ? JNI_ABORT : 0);
}

OptionalByteArrayInput::OptionalByteArrayInput(JNIEnv* env, jbyteArray array)
    : length_(array == nullptr ? 0 : env->GetArrayLength(array)) {
    if (length_ > 0) {
        elements_ = std::make_unique<JavaByteArrayElements>(env, array, ElementsRelease::Discard);
    }
}

jbyteArray newEmptyJavaByteArray(JNIEnv* env, uint32_t length) {
    // jsize is a signed 32-bit count. For example, 0x80000000 bytes is refused here, before the
    // cast below would make it negative.
    if (length > static_cast<uint32_t>(INT32_MAX)) {
        throw JavaThrowRequest{"java/lang/OutOfMemoryError", "a result of " + std::to_string(length) +
                                                                 " bytes exceeds the largest Java array"};
    }
    jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
    if (array == nullptr) {
        checkJavaException(env);
        throw std::bad_alloc();
    }
    return array;
}

jbyteArray newJavaByteArray(JNIEnv* env, const unsigned char* bytes, uint32_t length) {
    jbyteArray array = newEmptyJavaByteArray(env, length);
    const jsize javaLength = static_cast<jsize>(length);
    // The copy is skipped for an empty result, where bytes may be null.
    if (javaLength > 0) {
        // The whole of a new array: the region raises nothing.
        env->SetByteArrayRegion(array, 0, javaLength, reinterpret_cast<const jbyte*>(bytes));
    }
    return array;
}

}  // namespace corvane
