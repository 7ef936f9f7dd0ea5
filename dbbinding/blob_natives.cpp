// NativeDb: SQLite's incremental blob I/O. The connection handle that Java passes
// beside the blob serves only to read SQLite's error text.
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>

#include "crypto/natives/java_arrays.h"
#include "dbbinding/connection_natives.h"
#include "dbbinding/database_guard.h"
#include "dbbinding/java_text.h"
#include "dbbinding/native_handles.h"
#include "dbbinding/sqlite_failure.h"

namespace corvane {
namespace {

// Blobs are opened in the connection's main database, for reading and writing.
constexpr const char* kMainDatabase = "main";
constexpr int kReadWrite = 1;

}  // namespace

jlong JNICALL blobOpen(JNIEnv* env, jclass, jlong connection, jstring table, jstring column, jlong rowid) {
    return guardDatabaseNative(env, jlong{0}, [&] {
        sqlite3* db = connectionFrom(connection);
        const std::string tableName =
            utf8FromJavaString(env, table, Utf8Form::StandardWithoutZeroBytes, "table");
        const std::string columnName =
            utf8FromJavaString(env, column, Utf8Form::StandardWithoutZeroBytes, "column");
        sqlite3_blob* blob = nullptr;
        const int result = sqlite3_blob_open(db, kMainDatabase, tableName.c_str(), columnName.c_str(), rowid,
                                             kReadWrite, &blob);
        if (result != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_create(%s, %s) failed", tableName.c_str(), columnName.c_str());
        }
        return toHandle(blob);
    });
}

void JNICALL blobClose(JNIEnv* env, jclass, jlong connection, jlong blob) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3* db = connectionFrom(connection);
        // SQLite closes the blob whatever the result.
        if (sqlite3_blob_close(blobFrom(blob)) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_close failed");
        }
    });
}

jlong JNICALL blobBytes(JNIEnv* env, jclass, jlong blob) {
    return guardDatabaseNative(env, jlong{0}, [&] { return jlong{sqlite3_blob_bytes(blobFrom(blob))}; });
}

void JNICALL blobWriteByte(JNIEnv* env, jclass, jlong connection, jlong blob, jint offset, jint value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3* db = connectionFrom(connection);
        const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
        if (sqlite3_blob_write(blobFrom(blob), &byte, 1, offset) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_write failed");
        }
    });
}

jint JNICALL blobReadByte(JNIEnv* env, jclass, jlong connection, jlong blob, jint offset) {
    return guardDatabaseNative(env, jint{0}, [&] {
        sqlite3* db = connectionFrom(connection);
        unsigned char byte = 0;
        if (sqlite3_blob_read(blobFrom(blob), &byte, 1, offset) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_read failed");
        }
        return jint{byte};
    });
}

// SQLite itself refuses a negative blob offset or length and any range past the
// blob's end, and then transfers nothing; the Java slice is checked here.
void JNICALL blobWriteBytes(JNIEnv* env, jclass, jlong connection, jlong blob, jint blobOffset,
                            jbyteArray data, jint dataOffset, jint length) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3* db = connectionFrom(connection);
        sqlite3_blob* target = blobFrom(blob);
        checkArraySlice(env, data, dataOffset, length, "data");
        // A copy of the slice alone: no round trip of the whole array, which would
        // also write back over what other threads store in it meanwhile.
        const std::unique_ptr<jbyte[]> bytes(new jbyte[static_cast<std::size_t>(length)]);
        env->GetByteArrayRegion(data, dataOffset, length, bytes.get());  // inside the array: raises nothing
        if (sqlite3_blob_write(target, bytes.get(), length, blobOffset) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_write failed");
        }
    });
}

void JNICALL blobReadBytes(JNIEnv* env, jclass, jlong connection, jlong blob, jint blobOffset,
                           jbyteArray data, jint dataOffset, jint length) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3* db = connectionFrom(connection);
        sqlite3_blob* source = blobFrom(blob);
        checkArraySlice(env, data, dataOffset, length, "data");
        // Read into a buffer of the slice's size, then into the slice alone; a
        // failed read leaves the array as it was.
        const std::unique_ptr<jbyte[]> bytes(new jbyte[static_cast<std::size_t>(length)]);
        if (sqlite3_blob_read(source, bytes.get(), length, blobOffset) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_blob_read failed");
        }
        env->SetByteArrayRegion(data, dataOffset, length, bytes.get());  // inside the array: raises nothing
    });
}

}  // namespace corvane
