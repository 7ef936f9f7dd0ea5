// The thirteen native methods of the Java class NativeDb: SQLite connections and
// incremental blob I/O. Each converts its arguments, makes its SQLite call and
// raises a failure as the binding's SQLiteException (sqlite_failure.h).
// The second argument (the Java class) is never used.
#pragma once

#include <jni.h>

#include <cstddef>

namespace corvane {

// Longest database path, in bytes of its standard UTF-8 form.
constexpr std::size_t kMaxPathBytes = 2047;

jlong JNICALL dbOpen(JNIEnv* env, jclass, jstring path, jint flags);
void JNICALL dbClose(JNIEnv* env, jclass, jlong connection);
jlong JNICALL blobOpen(JNIEnv* env, jclass, jlong connection, jstring table, jstring column, jlong rowid);
void JNICALL blobClose(JNIEnv* env, jclass, jlong connection, jlong blob);
jboolean JNICALL dbGetAutocommit(JNIEnv* env, jclass, jlong connection);
jlong JNICALL blobBytes(JNIEnv* env, jclass, jlong blob);
void JNICALL blobWriteByte(JNIEnv* env, jclass, jlong connection, jlong blob, jint offset, jint value);
void JNICALL blobWriteBytes(JNIEnv* env, jclass, jlong connection, jlong blob, jint blobOffset,
                            jbyteArray data, jint dataOffset, jint length);
jint JNICALL blobReadByte(JNIEnv* env, jclass, jlong connection, jlong blob, jint offset);
void JNICALL blobReadBytes(JNIEnv* env, jclass, jlong connection, jlong blob, jint blobOffset,
                           jbyteArray data, jint dataOffset, jint length);
void JNICALL dbExec(JNIEnv* env, jclass, jlong connection, jstring sql);
jint JNICALL dbChanges(JNIEnv* env, jclass, jlong connection);
jlong JNICALL dbPrepare(JNIEnv* env, jclass, jlong connection, jstring sql);

}  // namespace corvane
