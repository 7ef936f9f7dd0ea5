#include "crypto/natives/shred_native.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "crypto/file_shredder.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/java_arrays.h"
#include "crypto/natives/java_file_name.h"

namespace corvane {
namespace {

// The VM handed out no characters for the path and raised nothing.
struct PathCharactersUnavailable {};

// The characters of a Java string as modified UTF-8, released on every way out.
class JavaStringUtfChars {
  public:
    JavaStringUtfChars(JNIEnv* env, jstring text)
        : env_(env), text_(text), chars_(env->GetStringUTFChars(text, nullptr)) {
        if (chars_ == nullptr) {
            if (env->ExceptionCheck()) {
                throw JavaExceptionPending{};
            }
            throw PathCharactersUnavailable{};
        }
    }
    ~JavaStringUtfChars() { env_->ReleaseStringUTFChars(text_, chars_); }
    JavaStringUtfChars(const JavaStringUtfChars&) = delete;
    JavaStringUtfChars& operator=(const JavaStringUtfChars&) = delete;

    const char* chars() const { return chars_; }

  private:
    JNIEnv* env_;
    jstring text_;
    const char* chars_;
};

std::string fileNameFrom(JNIEnv* env, jstring path) {
    requireNonNull(path, "path");
    const JavaStringUtfChars chars(env, path);
    return fileNameFromModifiedUtf8(chars.chars(), std::strlen(chars.chars()));
}

jmethodID notifyPercentDoneOf(JNIEnv* env, jclass listenerClass, jobject listener) {
    requireNonNull(listenerClass, "listenerClass");
    // A method of one class must not be called on an object of another.
    const jboolean isInstance = env->IsInstanceOf(listener, listenerClass);
    checkJavaException(env);
    if (isInstance == JNI_FALSE) {
        throw JavaThrowRequest{"java/lang/IllegalArgumentException",
                               "listener is not an instance of listenerClass"};
    }
    // A class without the method leaves the VM's NoSuchMethodError pending.
    const jmethodID method = env->GetMethodID(listenerClass, "notifyPercentDone", "(I)Z");
    checkJavaException(env);
    return method;
}

}  // namespace

int notifyShredProgress(void* user, int percent) {
    const auto* context = static_cast<const ShredProgressContext*>(user);
    const jboolean goOn = context->env->CallBooleanMethod(context->listener, context->notifyPercentDone,
                                                          static_cast<jint>(percent));
    if (context->env->ExceptionCheck()) {
        return 0;
    }
    return goOn != JNI_FALSE ? 1 : 0;
}

}  // namespace corvane

extern "C" JNIEXPORT jint JNICALL Java_com_qovra_commons_crypt_SecureTransportManager_shred(
    JNIEnv* env, jclass, jstring path, jint passes, jclass listenerClass, jobject listener) {
    using namespace corvane;
    return guardNative(
        env, kShredNotStarted,
        [&] {
            ShredProgressContext context{env, listener, nullptr};
            ShredProgressCallback progress = nullptr;
            if (listener != nullptr) {
                context.notifyPercentDone = notifyPercentDoneOf(env, listenerClass, listener);
                progress = notifyShredProgress;
            }
            const std::string fileName = fileNameFrom(env, path);
            // A negative pass count is taken as the unsigned count of its bits.
            const int result = shredFile(fileName.c_str(), static_cast<uint32_t>(passes), progress, &context);
            return static_cast<jint>(-result);
        },
        ignoreProgramFailure);
}
