// The twenty native methods of the Java class NativeStmt: prepared statements.
// A failure raises the binding's SQLiteException with code 0 and the error text
// of the statement's own connection. The second argument (the Java class) is never used.
#pragma once

#include <jni.h>

namespace corvane {

// The binding's column type codes, which differ from SQLite's for the first three types.
constexpr jint kTypeCodeText = 1;
constexpr jint kTypeCodeInteger = 2;
constexpr jint kTypeCodeFloat = 3;
constexpr jint kTypeCodeBlob = 4;
constexpr jint kTypeCodeNull = 5;

// The binding's type code of a SQLite fundamental type, or 0 for an unknown one.
jint columnTypeCode(int sqliteType);

void JNICALL stmtReset(JNIEnv* env, jclass, jlong statement);
void JNICALL stmtClearBindings(JNIEnv* env, jclass, jlong statement);
jint JNICALL stmtBindParameterCount(JNIEnv* env, jclass, jlong statement);
jint JNICALL stmtColumnCount(JNIEnv* env, jclass, jlong statement);
void JNICALL stmtFinalize(JNIEnv* env, jclass, jlong statement);
void JNICALL stmtBindZeroblob(JNIEnv* env, jclass, jlong statement, jint index, jint length);
void JNICALL stmtBindInt(JNIEnv* env, jclass, jlong statement, jint index, jint value);
void JNICALL stmtBindLong(JNIEnv* env, jclass, jlong statement, jint index, jlong value);
void JNICALL stmtBindDouble(JNIEnv* env, jclass, jlong statement, jint index, jdouble value);
void JNICALL stmtBindText(JNIEnv* env, jclass, jlong statement, jint index, jstring value);
void JNICALL stmtBindNull(JNIEnv* env, jclass, jlong statement, jint index);
void JNICALL stmtBindBytes(JNIEnv* env, jclass, jlong statement, jint index, jbyteArray value);
jint JNICALL stmtColumnInt(JNIEnv* env, jclass, jlong statement, jint column);
jstring JNICALL stmtColumnName(JNIEnv* env, jclass, jlong statement, jint column);
jstring JNICALL stmtColumnText(JNIEnv* env, jclass, jlong statement, jint column);
jbyteArray JNICALL stmtColumnBytes(JNIEnv* env, jclass, jlong statement, jint column);
jint JNICALL stmtColumnType(JNIEnv* env, jclass, jlong statement, jint column);
jlong JNICALL stmtColumnLong(JNIEnv* env, jclass, jlong statement, jint column);
jdouble JNICALL stmtColumnDouble(JNIEnv* env, jclass, jlong statement, jint column);
jint JNICALL stmtStep(JNIEnv* env, jclass, jlong statement);

}  // namespace corvane
