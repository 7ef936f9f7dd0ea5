// NativeStmt: preparing aside (NativeDb.dbPrepare), everything done with a statement.
#include "dbbinding/statement_natives.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "crypto/natives/java_arrays.h"
#include "dbbinding/database_guard.h"
#include "dbbinding/java_text.h"
#include "dbbinding/native_handles.h"
#include "dbbinding/sqlite_failure.h"

namespace corvane {
namespace {

// A heap copy of size bytes (from bytes, unless null) for SQLite to keep: bound
// with std::free as its destructor, SQLite frees it when it no longer needs it,
// also when the bind fails. For the caller this is SQLITE_TRANSIENT, with one
// copy less and without SQLite's allocator, whose statistics take a global lock
// on every allocation and release.
void* handedOverCopy(const void* bytes, std::size_t size) {
    void* copy = std::malloc(size);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    if (bytes != nullptr) {
        std::memcpy(copy, bytes, size);
    }
    return copy;
}

// Raises message with the error text of the statement's connection when result is not SQLITE_OK.
void checkResult(sqlite3_stmt* statement, int result, const char* message) {
    if (result != SQLITE_OK) {
        throwSqliteError(sqlite3_db_handle(statement), "%s", message);
    }
}

}  // namespace

jint columnTypeCode(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_TEXT:
            return kTypeCodeText;
        case SQLITE_INTEGER:
            return kTypeCodeInteger;
        case SQLITE_FLOAT:
            return kTypeCodeFloat;
        case SQLITE_BLOB:
            return kTypeCodeBlob;
        case SQLITE_NULL:
            return kTypeCodeNull;
        default:
            return 0;
    }
}

void JNICALL stmtReset(JNIEnv* env, jclass, jlong statement) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        // After a failed step SQLite reports that failure again here.
        checkResult(stmt, sqlite3_reset(stmt), "sqlite3_reset failed");
    });
}

void JNICALL stmtClearBindings(JNIEnv* env, jclass, jlong statement) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_clear_bindings(stmt), "sqlite3_clear_bindings failed");
    });
}

jint JNICALL stmtBindParameterCount(JNIEnv* env, jclass, jlong statement) {
    return guardDatabaseNative(env, jint{0},
                               [&] { return jint{sqlite3_bind_parameter_count(statementFrom(statement))}; });
}

jint JNICALL stmtColumnCount(JNIEnv* env, jclass, jlong statement) {
    return guardDatabaseNative(env, jint{0},
                               [&] { return jint{sqlite3_column_count(statementFrom(statement))}; });
}

void JNICALL stmtFinalize(JNIEnv* env, jclass, jlong statement) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        // The statement is gone after the call whatever its result, so its connection is taken first.
        sqlite3* db = sqlite3_db_handle(stmt);
        if (sqlite3_finalize(stmt) != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_finalize failed");
        }
    });
}

void JNICALL stmtBindZeroblob(JNIEnv* env, jclass, jlong statement, jint index, jint length) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_bind_zeroblob(stmt, index, length), "sqlite3_bind_zeroblob failed");
    });
}

void JNICALL stmtBindInt(JNIEnv* env, jclass, jlong statement, jint index, jint value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_bind_int(stmt, index, value), "sqlite3_bind_int failed");
    });
}

void JNICALL stmtBindLong(JNIEnv* env, jclass, jlong statement, jint index, jlong value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_bind_int64(stmt, index, value), "sqlite3_bind_int64 failed");
    });
}

void JNICALL stmtBindDouble(JNIEnv* env, jclass, jlong statement, jint index, jdouble value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_bind_double(stmt, index, value), "sqlite3_bind_double failed");
    });
}

void JNICALL stmtBindNull(JNIEnv* env, jclass, jlong statement, jint index) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        checkResult(stmt, sqlite3_bind_null(stmt, index), "sqlite3_bind_null failed");
    });
}

// A null or empty string binds SQL NULL; SQLite keeps a copy of the text.
void JNICALL stmtBindText(JNIEnv* env, jclass, jlong statement, jint index, jstring value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        int result = SQLITE_OK;
        if (value == nullptr) {
            result = sqlite3_bind_null(stmt, index);
        } else {
            const JavaStringUtf8 text(env, value, "value");
            result =
                text.size() == 0
                    ? sqlite3_bind_null(stmt, index)
                    : sqlite3_bind_text64(stmt, index,
                                          static_cast<const char*>(handedOverCopy(text.data(), text.size())),
                                          text.size(), std::free, SQLITE_UTF8);
        }
        checkResult(stmt, result, "sqlite3_bind_text/null failed");
    });
}

// A null or empty array binds SQL NULL; SQLite keeps a copy of the bytes.
void JNICALL stmtBindBytes(JNIEnv* env, jclass, jlong statement, jint index, jbyteArray value) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        const jsize length = value == nullptr ? 0 : javaArrayLength(env, value, "value");
        int result = SQLITE_OK;
        if (length == 0) {
            result = sqlite3_bind_null(stmt, index);
        } else {
            // The copy that SQLite keeps comes straight from the array, with no round
            // trip of the elements. The whole array: the region raises nothing.
            void* bytes = handedOverCopy(nullptr, static_cast<std::size_t>(length));
            env->GetByteArrayRegion(value, 0, length, static_cast<jbyte*>(bytes));
            result = sqlite3_bind_blob64(stmt, index, bytes, static_cast<sqlite3_uint64>(length), std::free);
        }
        checkResult(stmt, result, "sqlite3_bind_bytes/null failed");
    });
}

// The column readers pass SQLite's answer on unchanged: for an index beyond the
// last column or a statement without a current row that is 0, 0.0 or no value.

jint JNICALL stmtColumnInt(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jint{0},
                               [&] { return jint{sqlite3_column_int(statementFrom(statement), column)}; });
}

jlong JNICALL stmtColumnLong(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jlong{0},
                               [&] { return jlong{sqlite3_column_int64(statementFrom(statement), column)}; });
}

jdouble JNICALL stmtColumnDouble(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(
        env, jdouble{0}, [&] { return jdouble{sqlite3_column_double(statementFrom(statement), column)}; });
}

jstring JNICALL stmtColumnName(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jstring{nullptr}, [&]() -> jstring {
        const char* name = sqlite3_column_name(statementFrom(statement), column);
        if (name == nullptr) {
            return nullptr;
        }
        return javaStringFromTerminatedUtf8(env, name, std::strlen(name));
    });
}

jstring JNICALL stmtColumnText(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jstring{nullptr}, [&]() -> jstring {
        sqlite3_stmt* stmt = statementFrom(statement);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        if (text == nullptr) {
            return nullptr;
        }
        // Counted after the text was fetched, so that the count is that of the UTF-8 form.
        const int length = sqlite3_column_bytes(stmt, column);
        return javaStringFromTerminatedUtf8(env, text, static_cast<std::size_t>(length));
    });
}

jbyteArray JNICALL stmtColumnBytes(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jbyteArray{nullptr}, [&]() -> jbyteArray {
        sqlite3_stmt* stmt = statementFrom(statement);
        const void* bytes = sqlite3_column_blob(stmt, column);
        // Counted after the bytes were fetched, so that the count is that of the form just fetched.
        const int length = sqlite3_column_bytes(stmt, column);
        if (bytes == nullptr || length == 0) {
            return nullptr;
        }
        return newJavaByteArray(env, static_cast<const unsigned char*>(bytes), static_cast<uint32_t>(length));
    });
}

jint JNICALL stmtColumnType(JNIEnv* env, jclass, jlong statement, jint column) {
    return guardDatabaseNative(env, jint{0}, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        const int sqliteType = sqlite3_column_type(stmt, column);
        const jint code = columnTypeCode(sqliteType);
        if (code == 0) {
            throwSqliteError(sqlite3_db_handle(stmt), "sqlite3_column_type(%d) returned unknown type: %d",
                             column, sqliteType);
        }
        return code;
    });
}

jint JNICALL stmtStep(JNIEnv* env, jclass, jlong statement) {
    return guardDatabaseNative(env, jint{0}, [&] {
        sqlite3_stmt* stmt = statementFrom(statement);
        // No busy handler is installed anywhere, so a locked database fails at once.
        const int result = sqlite3_step(stmt);
        if (result == SQLITE_ROW) {
            return jint{1};
        }
        if (result != SQLITE_DONE) {
            throwSqliteError(sqlite3_db_handle(stmt), "sqlite3_step failed");
        }
        return jint{0};
    });
}

}  // namespace corvane
