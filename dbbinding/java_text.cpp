#include "dbbinding/java_text.h"

#include <cstring>
#include <new>

#include "crypto/natives/java_arrays.h"
#include "crypto/natives/jni_guard.h"

namespace corvane {

std::string utf8FromJavaString(JNIEnv* env, jstring text, Utf8Form form, const char* argumentName) {
    requireNonNull(text, argumentName);
    const jsize length = env->GetStringLength(text);
    checkJavaException(env);
    std::u16string characters(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&characters[0]));
    checkJavaException(env);
    return utf16ToUtf8(characters, form);
}

jstring javaStringFromUtf8(JNIEnv* env, const char* bytes, std::size_t length) {
    const std::u16string characters = utf8ToUtf16(bytes, length);
    jstring text = env->NewString(reinterpret_cast<const jchar*>(characters.data()),
                                  static_cast<jsize>(characters.size()));
    checkJavaException(env);
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    return text;
}

namespace {

// Whether every byte is in 1 to 127: then standard UTF-8, modified UTF-8 and
// the string's characters all agree byte for byte.
bool isPlainAscii(const char* bytes, std::size_t length) {
    // Sixteen bytes at a time through a local block (vector operations), then the rest.
    unsigned char outside = 0;
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        unsigned char block[16];
        std::memcpy(block, bytes + i, sizeof block);
        for (unsigned char byte : block)
            outside = static_cast<unsigned char>(outside | (byte & 0x80) | (byte == 0));
    }
    for (; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        outside = static_cast<unsigned char>(outside | (byte & 0x80) | (byte == 0));
    }
    return outside == 0;
}

}  // namespace

jstring javaStringFromTerminatedUtf8(JNIEnv* env, const char* bytes, std::size_t length) {
    if (!isPlainAscii(bytes, length))
        return javaStringFromUtf8(env, bytes, length);
    jstring text = env->NewStringUTF(bytes);
    if (text == nullptr) {
        checkJavaException(env);
        throw std::bad_alloc();
    }
    return text;
}

// Asking the VM whether an exception is pending costs a transition into the VM,
// so it is asked only where one can be: neither the length of a string that is
// not null nor a region inside it raises one.
JavaStringUtf8::JavaStringUtf8(JNIEnv* env, jstring text, const char* argumentName) {
    requireNonNull(text, argumentName);
    const jsize length = env->GetStringLength(text);
    if (length > kShortLength) {
        converted_ = utf8FromJavaString(env, text, Utf8Form::Standard, argumentName);
        return;
    }
    jchar units[kShortLength];
    env->GetStringRegion(text, 0, length, units);
    // Narrowed and checked in one pass: eight characters at a time through local
    // blocks of fixed size (vector operations in the release build too), then the rest.
    jchar all = 0;
    jsize i = 0;
    for (; i + 8 <= length; i += 8) {
        jchar block[8];
        char narrowed[8];
        std::memcpy(block, units + i, sizeof block);
        for (int j = 0; j < 8; ++j) {
            all = static_cast<jchar>(all | block[j]);
            narrowed[j] = static_cast<char>(block[j]);
        }
        std::memcpy(plain_ + i, narrowed, sizeof narrowed);
    }
    for (; i < length; ++i) {
        all = static_cast<jchar>(all | units[i]);
        plain_[i] = static_cast<char>(units[i]);
    }
    if (all < 0x80) {
        plainLength_ = length;
        return;
    }
    converted_ = utf16ToUtf8(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(length),
                             Utf8Form::Standard);
}

}  // namespace corvane
