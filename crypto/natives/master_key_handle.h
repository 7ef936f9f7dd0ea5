// Master keys cross to Java as native handles: the key's whole address in a
// Java long (a 64-bit build's addresses do not fit 32 bits). Handle 0 names no
// key; any other value is taken as a live key, as the Java side guarantees.
#pragma once

#include <jni.h>

#include <cstdint>

#include "crypto/master_key.h"
#include "crypto/natives/jni_guard.h"

namespace corvane {

inline jlong masterKeyHandle(MasterKey* key) {
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(key));
}

// The key of a handle, or null for handle 0.
inline MasterKey* masterKeyOrNull(jlong handle) {
    return reinterpret_cast<MasterKey*>(static_cast<std::intptr_t>(handle));
}

// The key of a handle; handle 0 raises java/lang/NullPointerException.
inline const MasterKey& masterKeyFrom(jlong handle) {
    const MasterKey* key = masterKeyOrNull(handle);
    if (key == nullptr) {
        throw JavaThrowRequest{"java/lang/NullPointerException", "key handle is 0"};
    }
    return *key;
}

}  // namespace corvane
