/* The machine-dependent part of the Java Native Interface for Windows, which
   jni.h includes: how natives are exported and called, and the integer types
   whose widths the interface fixes. Only the Windows build puts this folder on
   the include path. */
#ifndef CORVANE_JNI_MD_H
#define CORVANE_JNI_MD_H

#include <stdint.h>

/* A native that the VM finds by name is exported from its module. */
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)

/* The VM calls natives, and natives call the JNI function table, with the
   standard calling convention of the Windows API (the callee pops its
   arguments on x86; x64 has one convention and ignores it). */
#define JNICALL __stdcall

/* Java's int (32-bit), long (64-bit) and byte (8-bit), all signed. */
typedef int32_t jint;
typedef int64_t jlong;
typedef int8_t jbyte;

#endif /* CORVANE_JNI_MD_H */
