// Access to Java byte arrays from inside a guarded native (see jni_guard.h).
#pragma once

#include <jni.h>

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

// The elements of a Java byte array, obtained on construction and released in
// copy-back mode (mode 0) on destruction, also when the native fails.
class JavaByteArrayElements {
  public:
    // Throws JavaExceptionPending when the VM cannot hand over the elements.
    JavaByteArrayElements(JNIEnv* env, jbyteArray array);
    ~JavaByteArrayElements();
    JavaByteArrayElements(const JavaByteArrayElements&) = delete;
    JavaByteArrayElements& operator=(const JavaByteArrayElements&) = delete;

    jbyte* data() const { return elements_; }

  private:
    JNIEnv* env_;
    jbyteArray array_;
    jbyte* elements_;
};

}  // namespace corvane
