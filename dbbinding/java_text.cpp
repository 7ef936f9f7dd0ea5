#include "dbbinding/java_text.h"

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

}  // namespace corvane
