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

}  // namespace corvane
