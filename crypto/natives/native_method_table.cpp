/*
 * Fills a NativeMethodTable entry by entry and hands the entries to RegisterNatives, either one at
 * a time as they are added or all at once at the end.
 */
#include "crypto/natives/native_method_table.h"

#include <cstdio>
#include <cstdlib>

namespace corvane {

void appendNativeMethod(NativeMethodTable& table, const char* name, const char* signature, void* function) {
    // Without an environment the entry is only stored and the cursor advances.
    addNativeMethod(nullptr, nullptr, table, name, signature, function);
}

void addNativeMethod(JNIEnv* env, jclass javaClass, NativeMethodTable& table, const char* name,
                     const char* signature, void* function) {
    // The check comes before the write, so the last slot is usable: a 4-entry table takes four
    // entries.
    if (table.count() >= static_cast<int>(table.capacity())) {
        std::fprintf(stderr, "Native method table is full (%zu entries) at %s%s\n", table.capacity(), name,
                     signature);
        std::abort();
    }
    // JNINativeMethod declares its texts non-const; RegisterNatives only reads them.
    *table.cursor_ = JNINativeMethod{const_cast<char*>(name), const_cast<char*>(signature), function};
    if (env == nullptr) {
        ++table.cursor_;
        return;
    }
    // The cursor stays put, so the next entry overwrites this one, which is already registered.
    if (env->RegisterNatives(javaClass, table.cursor_, 1) < 0) {
        std::fprintf(stderr, "Failed to add %s%s\n", name, signature);
        std::abort();
    }
}

jint registerNativeMethods(JNIEnv* env, jclass javaClass, const NativeMethodTable& table) {
    return env->RegisterNatives(javaClass, table.entries(), table.count());
}

}  // namespace corvane
