// Registering a Java class's natives from stored (scrambled) names: the class is
// looked up, each native's signature and name are unscrambled just before use and
// appended to a fixed table, and the class receives them with one RegisterNatives call.
#pragma once

#include <jni.h>

#include <cstddef>

#include "crypto/natives/native_method_table.h"
#include "crypto/string_scrambler.h"

namespace corvane {

struct StoredNative {
    StoredName& name;
    StoredName& signature;
    void* function;
};

template <typename Function>
void* nativeFunction(Function* function) {
    return reinterpret_cast<void*>(function);
}

// The class of the stored name. Not found: "Unable to find class <name>" on the
// standard error stream, and the process aborts.
jclass findClassOrAbort(JNIEnv* env, StoredName& storedClassName);

// RegisterNatives of every entry in table; returns its result. A failure leaves the
// class's natives unregistered (or some of them); the VM's error is described on the
// standard error stream and cleared, so that the caller may go on making JNI calls.
jint registerTableOrClear(JNIEnv* env, jclass javaClass, const NativeMethodTable& table);

// Appends the natives to table in their order and registers them with the class
// of storedClassName (findClassOrAbort) in one call; returns RegisterNatives' result.
template <std::size_t Count>
jint registerStoredNatives(JNIEnv* env, NativeMethodTable& table, StoredName& storedClassName,
                           const StoredNative (&natives)[Count]) {
    jclass javaClass = findClassOrAbort(env, storedClassName);
    table.rewind();
    for (const StoredNative& native : natives) {
        const char* signature = plainName(native.signature);
        const char* name = plainName(native.name);
        appendNativeMethod(table, name, signature, native.function);
    }
    return registerTableOrClear(env, javaClass, table);
}

}  // namespace corvane
