#include "launcher/java_exception_report.h"

namespace corvane {

void describeAndClearJavaException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();  // prints to the standard error stream and clears
        env->ExceptionClear();
    }
}

void clearJavaException(JNIEnv* env) {
    if (env->ExceptionCheck())
        env->ExceptionClear();
}

}  // namespace corvane
