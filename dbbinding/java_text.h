// Java strings in and out of the database natives, in the UTF-8 forms of utf8_text.h.
// For use inside a guarded native (crypto/natives/jni_guard.h).
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

#include "dbbinding/utf8_text.h"

namespace corvane {

// The string's characters in the given UTF-8 form; a null string raises
// java/lang/NullPointerException naming the argument.
std::string utf8FromJavaString(JNIEnv* env, jstring text, Utf8Form form, const char* argumentName);

// A new Java string decoded from UTF-8 bytes (utf8ToUtf16).
jstring javaStringFromUtf8(JNIEnv* env, const char* bytes, std::size_t length);

// The same for bytes followed by a NUL byte (bytes[length] is 0), as SQLite hands
// its text over: plain ASCII goes to the VM as it stands, without a conversion.
jstring javaStringFromTerminatedUtf8(JNIEnv* env, const char* bytes, std::size_t length);

// A Java string's characters in standard UTF-8 (utf8FromJavaString with
// Utf8Form::Standard). A short plain-ASCII string, the usual bound value, is
// held in place without a heap allocation or a conversion.
class JavaStringUtf8 {
  public:
    // A null string raises java/lang/NullPointerException naming the argument.
    JavaStringUtf8(JNIEnv* env, jstring text, const char* argumentName);
    JavaStringUtf8(const JavaStringUtf8&) = delete;
    JavaStringUtf8& operator=(const JavaStringUtf8&) = delete;

    const char* data() const { return plainLength_ >= 0 ? plain_ : converted_.data(); }
    std::size_t size() const {
        return plainLength_ >= 0 ? static_cast<std::size_t>(plainLength_) : converted_.size();
    }

  private:
    static constexpr jsize kShortLength = 256;
    char plain_[kShortLength];
    // The number of characters in plain_, or -1 when converted_ holds the text.
    jsize plainLength_ = -1;
    std::string converted_;
};

}  // namespace corvane
