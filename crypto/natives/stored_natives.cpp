#include "crypto/natives/stored_natives.h"

#include <cstdio>
#include <cstdlib>

namespace corvane {

jclass findClassOrAbort(JNIEnv* env, StoredName& storedClassName) {
    const char* className = plainName(storedClassName);
    jclass javaClass = env->FindClass(className);
    if (env->ExceptionCheck() || javaClass == nullptr) {
        std::fprintf(stderr, "Unable to find class %s\n", className);
        std::abort();
    }
    return javaClass;
}

jint registerTableOrClear(JNIEnv* env, jclass javaClass, const NativeMethodTable& table) {
    const jint result = registerNativeMethods(env, javaClass, table);
    if (result < 0 && env->ExceptionCheck()) {
        // The application meets the VM's own error when it calls a missing native;
        // the error of the registration itself is described on the standard error
        // stream (so the refusal is not silent) and must not stay pending.
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    return result;
}

}  // namespace corvane
