// Native handles: the address of a SQLite object held whole in a Java long.
// Handle 0 names no object and is refused with java/lang/NullPointerException;
// any other value is taken as a live object of the right kind, as the Java side
// guarantees.
#pragma once

#include <jni.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "crypto/natives/jni_guard.h"

namespace corvane {

template <typename Object>
jlong toHandle(Object* object) {
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(object));
}

template <typename Object>
Object* fromHandle(jlong handle, const char* kind) {
    if (handle == 0) {
        throw JavaThrowRequest{"java/lang/NullPointerException", std::string(kind) + " handle is 0"};
    }
    return reinterpret_cast<Object*>(static_cast<std::intptr_t>(handle));
}

inline sqlite3* connectionFrom(jlong handle) {
    return fromHandle<sqlite3>(handle, "connection");
}
inline sqlite3_stmt* statementFrom(jlong handle) {
    return fromHandle<sqlite3_stmt>(handle, "statement");
}
inline sqlite3_blob* blobFrom(jlong handle) {
    return fromHandle<sqlite3_blob>(handle, "blob");
}

}  // namespace corvane
