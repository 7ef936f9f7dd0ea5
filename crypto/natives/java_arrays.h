// Access to Java byte arrays from inside a guarded native (see jni_guard.h).
#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>

namespace corvane {

// Throws a JavaThrowRequest for java/lang/NullPointerException naming the
// argument when reference is null.
void requireNonNull(jobject reference, const char* argumentName);

// The length of array, which must not be null.
jsize javaArrayLength(JNIEnv* env, jarray array, const char* argumentName);

// Checks that [offset, offset + length) lies inside array: a null array raises
// java/lang/NullPointerException, a negative offset or length or a slice past the
// end raises java/lang/ArrayIndexOutOfBoundsException.
void checkArraySlice(JNIEnv* env, jbyteArray array, jint offset, jint length, const char* argumentName);

// How the elements of a Java array go back to the VM.
enum class ElementsRelease {
    // Mode 0: the bytes are copied back into the Java array, then the copy is freed.
    CopyBack,
    // JNI_ABORT: the copy is freed unseen. For arrays that a native only reads, so
    // that writes made meanwhile by another Java thread are not undone.
    Discard,
};

// The elements of a Java byte array (which must not be null), obtained on
// construction and released on destruction, also when the native fails.
class JavaByteArrayElements {
  public:
    // Throws JavaExceptionPending when the VM cannot hand over the elements.
    JavaByteArrayElements(JNIEnv* env, jbyteArray array, ElementsRelease release = ElementsRelease::CopyBack);
    ~JavaByteArrayElements();
    JavaByteArrayElements(const JavaByteArrayElements&) = delete;
    JavaByteArrayElements& operator=(const JavaByteArrayElements&) = delete;

    jbyte* data() const { return elements_; }
    unsigned char* bytes() const { return reinterpret_cast<unsigned char*>(elements_); }

  private:
    JNIEnv* env_;
    jbyteArray array_;
    jbyte* elements_;
    ElementsRelease release_;
};

// The elements of a Java byte array (which must not be null) in place, without
// a copy, from construction to destruction: a critical section, in which the
// native must make no JNI call and must not wait for another thread. For short
// native work over large arrays.
class CriticalByteArray {
  public:
    // Throws JavaExceptionPending when the VM cannot hand over the elements.
    CriticalByteArray(JNIEnv* env, jbyteArray array, ElementsRelease release);
    ~CriticalByteArray();
    CriticalByteArray(const CriticalByteArray&) = delete;
    CriticalByteArray& operator=(const CriticalByteArray&) = delete;

    unsigned char* bytes() const { return static_cast<unsigned char*>(elements_); }

  private:
    JNIEnv* env_;
    jbyteArray array_;
    void* elements_;
    ElementsRelease release_;
};

// An optional input array, absent when the reference is null or the array is
// empty: then no elements are obtained, bytes() is null and length() 0. Present,
// its elements are read only and released with ElementsRelease::Discard.
class OptionalByteArrayInput {
  public:
    OptionalByteArrayInput(JNIEnv* env, jbyteArray array);
    OptionalByteArrayInput(const OptionalByteArrayInput&) = delete;
    OptionalByteArrayInput& operator=(const OptionalByteArrayInput&) = delete;

    const unsigned char* bytes() const { return elements_ != nullptr ? elements_->bytes() : nullptr; }
    jsize length() const { return length_; }
    bool present() const { return length_ > 0; }

  private:
    jsize length_;
    std::unique_ptr<JavaByteArrayElements> elements_;
};

// A new Java byte array holding length bytes; throws JavaExceptionPending when the
// VM cannot make it. length must not exceed the largest Java array length.
jbyteArray newJavaByteArray(JNIEnv* env, const unsigned char* bytes, uint32_t length);

// A new Java byte array of length bytes, all 0, for the native to fill in place.
jbyteArray newEmptyJavaByteArray(JNIEnv* env, uint32_t length);

}  // namespace corvane
