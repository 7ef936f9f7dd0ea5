// Entry point of libcorvanenatives.so: the program's natives for a Java VM that
// loads them as a library (System.loadLibrary("corvanenatives")) instead of
// through the program's own start-up. Classes are looked up with the class
// loader of the class that loads the library.
#include <jni.h>

#include "launcher/native_registration.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) {
        return JNI_ERR;
    }
    corvane::registerAllNatives(env);
    return JNI_VERSION_1_2;
}
