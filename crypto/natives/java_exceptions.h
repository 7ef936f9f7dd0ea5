// Raising Java exceptions from native code. Each function leaves exactly one Java
// exception pending when it returns: the one it raised, or, when the VM could not
// build it, the error that the failed JNI call left. A Java exception already
// pending on entry is kept and nothing is added.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstddef>

#define CORVANE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace corvane {

// Longest exception message; longer texts are cut here.
constexpr std::size_t kMaxJavaMessageLength = 8191;

// Raises java/lang/RuntimeException with the formatted message, handed to the VM
// as modified UTF-8 and cut to at most kMaxJavaMessageLength bytes (fewer when the
// cut would split a character: that character is dropped whole).
void throwRuntimeException(JNIEnv* env, const char* format, ...) CORVANE_PRINTF(2, 3);
void throwRuntimeExceptionV(JNIEnv* env, const char* format, va_list arguments);

// Raises an exception of the Java platform class className (a "java/lang/..." path)
// through its message constructor; message is modified UTF-8.
// The length to which a formatted message of length bytes is cut: length itself up
// to kMaxJavaMessageLength, else that limit less the bytes of a character that the
// limit would split. Only the bytes before the limit are looked at.
std::size_t cutMessageLength(const char* message, std::size_t length);

void raiseJavaException(JNIEnv* env, const char* className, const char* message);

}  // namespace corvane
