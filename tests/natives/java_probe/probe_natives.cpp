// libcorvaneprobe.so: the C++ API of the crypto layer, reached from the Java tests
// directly (not through the program's natives), so that the tests can check the
// natives against it; and throwRuntimeException, so that its message limit can be
// watched from Java. The natives are found by the VM under their JNI names.
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto/key_certificate.h"
#include "crypto/master_key.h"
#include "crypto/natives/java_exceptions.h"
#include "support/byte_buffer.h"
#include "support/byte_span.h"
#include "support/exception.h"

namespace {

// The bytes of a Java array; present() is false for null.
class ArrayCopy {
  public:
    // Copies the array's contents at construction, so later calls work on this private copy; for a
    // null array nothing is read from the VM and present_ stays false.
    ArrayCopy(JNIEnv* env, jbyteArray array) : present_(array != nullptr) {
        if (present_) {
            bytes_.resize(static_cast<std::size_t>(env->GetArrayLength(array)));
            env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes_.size()),
                                    reinterpret_cast<jbyte*>(bytes_.data()));
        }
    }
    bool present() const { return present_; }
    // A valid pointer even for an empty or null array.
    const unsigned char* data() const { return bytes_.empty() ? kEmpty : bytes_.data(); }
    // Null for a null array.
    const unsigned char* optional() const { return present_ ? data() : nullptr; }
    int length() const { return static_cast<int>(bytes_.size()); }

  private:
    // Handed out by data() in place of the vector's pointer when the vector is empty, so a
    // zero-length input never arrives as null.
    static constexpr unsigned char kEmpty[1] = {0};
    bool present_;
    std::vector<unsigned char> bytes_;
};

// When NewByteArray fails it returns null with a Java exception pending, and that null goes back
// to the caller unchanged, so the exception reaches the Java side.
jbyteArray toJava(JNIEnv* env, const unsigned char* bytes, uint32_t length) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
    if (array != nullptr) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(length), reinterpret_cast<const jbyte*>(bytes));
    }
    return array;
}

// Called only inside the catch blocks below, so currentException is asked while the failure is
// being handled; the Java IllegalStateException carries its message, or "unknown failure" when
// there is none.
void throwFailure(JNIEnv* env) {
    const OSTKIT::Exception* failure = OSTKIT::currentException();
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"),
                  failure != nullptr ? failure->getMessage() : "unknown failure");
}

// A null salt array comes in as a null pointer with length 0, while an empty secret still gets a
// valid pointer.
std::unique_ptr<corvane::MasterKey> keyOf(const ArrayCopy& secret, const ArrayCopy& salt) {
    return std::make_unique<corvane::MasterKey>(secret.data(), secret.length(), salt.optional(),
                                                salt.length());
}

}  // namespace

extern "C" {

JNIEXPORT jbyteArray JNICALL Java_corvane_testing_NativeProbe_encryptTransport(JNIEnv* env, jclass,
                                                                               jbyteArray data,
                                                                               jbyteArray extra) {
    const ArrayCopy plain(env, data);
    const ArrayCopy extraBytes(env, extra);
    // The span is made in every case but passed only when extra has bytes, so a null extra array
    // and an empty one both mean no extra data.
    const OSTKIT::ByteSpan span{extraBytes.data(), static_cast<uint32_t>(extraBytes.length())};
    try {
        OSTKIT::ByteBuffer out(64);
        corvane::g_keyCertificate.encrypt(plain.data(), static_cast<uint32_t>(plain.length()), &out,
                                          extraBytes.length() > 0 ? &span : nullptr);
        return toJava(env, out.data(), out.length());
    } catch (...) {
        throwFailure(env);
        return nullptr;
    }
}

JNIEXPORT jbyteArray JNICALL Java_corvane_testing_NativeProbe_decryptTransport(JNIEnv* env, jclass,
                                                                               jbyteArray message,
                                                                               jbyteArray extra) {
    const ArrayCopy messageBytes(env, message);
    const ArrayCopy extraBytes(env, extra);
    const OSTKIT::ByteSpan span{extraBytes.data(), static_cast<uint32_t>(extraBytes.length())};
    try {
        OSTKIT::ByteBuffer out(64);
        const int padCount = corvane::g_keyCertificate.decrypt(
            messageBytes.data(), static_cast<uint32_t>(messageBytes.length()), &out,
            extraBytes.length() > 0 ? &span : nullptr);
        // decrypt reports how many pad bytes end the output, and only the bytes before them are
        // returned: 48 decrypted bytes with a pad count of 5 give a 43-byte array.
        return toJava(env, out.data(), out.length() - static_cast<uint32_t>(padCount));
    } catch (...) {
        throwFailure(env);
        return nullptr;
    }
}

JNIEXPORT jbyteArray JNICALL Java_corvane_testing_NativeProbe_digest(JNIEnv* env, jclass, jbyteArray secret,
                                                                     jbyteArray keySalt, jbyteArray data,
                                                                     jbyteArray digestSalt, jint length) {
    const ArrayCopy secretBytes(env, secret);
    const ArrayCopy keySaltBytes(env, keySalt);
    const ArrayCopy dataBytes(env, data);
    const ArrayCopy digestSaltBytes(env, digestSalt);
    // One byte more than asked for is allocated, but only length bytes go back to Java.
    std::vector<unsigned char> out(static_cast<std::size_t>(length) + 1);
    // The key lives only as a temporary: the unique_ptr that keyOf returns is destroyed at the end
    // of this statement, after digest has written into out.
    keyOf(secretBytes, keySaltBytes)
        ->digest(dataBytes.data(), dataBytes.length(), digestSaltBytes.optional(), digestSaltBytes.length(),
                 out.data(), static_cast<uint32_t>(length));
    return toJava(env, out.data(), static_cast<uint32_t>(length));
}

// A null ivSource is passed as a null pointer; an empty one as a valid pointer of length 0.
JNIEXPORT jbyteArray JNICALL Java_corvane_testing_NativeProbe_encryptContainer(
    JNIEnv* env, jclass, jbyteArray secret, jbyteArray keySalt, jbyteArray data, jbyteArray ivSource) {
    const ArrayCopy secretBytes(env, secret);
    const ArrayCopy keySaltBytes(env, keySalt);
    const ArrayCopy dataBytes(env, data);
    const ArrayCopy ivSourceBytes(env, ivSource);
    try {
        OSTKIT::ByteBuffer out(64);
        keyOf(secretBytes, keySaltBytes)
            ->encryptWithTable(dataBytes.data(), dataBytes.length(), ivSourceBytes.optional(),
                               ivSourceBytes.length(), &out);
        return toJava(env, out.data(), out.length());
    } catch (...) {
        throwFailure(env);
        return nullptr;
    }
}

// Returns every byte the buffer holds after decryptWithTable; any failure the key raises becomes
// an IllegalStateException.
JNIEXPORT jbyteArray JNICALL Java_corvane_testing_NativeProbe_decryptContainer(
    JNIEnv* env, jclass, jbyteArray secret, jbyteArray keySalt, jbyteArray container, jbyteArray ivSource) {
    const ArrayCopy secretBytes(env, secret);
    const ArrayCopy keySaltBytes(env, keySalt);
    const ArrayCopy containerBytes(env, container);
    const ArrayCopy ivSourceBytes(env, ivSource);
    try {
        OSTKIT::ByteBuffer out(64);
        keyOf(secretBytes, keySaltBytes)
            ->decryptWithTable(containerBytes.data(), containerBytes.length(), ivSourceBytes.optional(),
                               ivSourceBytes.length(), &out);
        return toJava(env, out.data(), out.length());
    } catch (...) {
        throwFailure(env);
        return nullptr;
    }
}

JNIEXPORT void JNICALL Java_corvane_testing_NativeProbe_throwRuntimeException(JNIEnv* env, jclass,
                                                                              jstring message) {
    // When the VM cannot give the characters, JNI already has an exception pending, so returning
    // is enough.
    const char* text = env->GetStringUTFChars(message, nullptr);
    if (text == nullptr) {
        return;
    }
    // Copied, terminator included, so the JNI string is released before the exception is thrown.
    const std::vector<char> copy(text, text + std::strlen(text) + 1);
    env->ReleaseStringUTFChars(message, text);
    // Passing the text through "%s" keeps any percent signs in it from being read as format
    // directives.
    corvane::throwRuntimeException(env, "%s", copy.data());
}

}  // extern "C"
