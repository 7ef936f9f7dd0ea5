// NativeDb: opening, closing and using a connection.
#include "dbbinding/connection_natives.h"

#include <sqlite3.h>

#include <memory>
#include <string>

#include "dbbinding/database_guard.h"
#include "dbbinding/java_text.h"
#include "dbbinding/native_handles.h"
#include "dbbinding/plain_file_name.h"
#include "dbbinding/sqlite_failure.h"

namespace corvane {
namespace {

// Bit 0 of the Java flags asks for the file to be created; the other bits are ignored.
constexpr jint kCreateFlag = 1;

struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using OpenedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct SqliteFree {
    void operator()(char* text) const { sqlite3_free(text); }
};
using SqliteText = std::unique_ptr<char, SqliteFree>;

}  // namespace

jlong JNICALL dbOpen(JNIEnv* env, jclass, jstring path, jint flags) {
    return guardDatabaseNative(env, jlong{0}, [&] {
        const std::string fileName =
            utf8FromJavaString(env, path, Utf8Form::StandardWithoutZeroBytes, "path");
        if (fileName.size() > kMaxPathBytes) {
            throwSqliteMessage(0, "File '%s' is too large.", fileName.c_str());
        }
        const int sqliteFlags = SQLITE_OPEN_READWRITE | ((flags & kCreateFlag) != 0 ? SQLITE_OPEN_CREATE : 0);
        sqlite3* opened = nullptr;
        const int result = sqlite3_open_v2(plainFileName(fileName).c_str(), &opened, sqliteFlags, nullptr);
        // A failed open still hands back a connection (for its error text); it is closed on the way out.
        OpenedConnection connection(opened);
        if (result != SQLITE_OK) {
            throwSqliteError(opened, "sqlite3_open_v2(\"%s\",flags=%d) failed", fileName.c_str(),
                             sqliteFlags);
        }
        return toHandle(connection.release());
    });
}

void JNICALL dbClose(JNIEnv* env, jclass, jlong connection) {
    guardVoidDatabaseNative(env, [&] {
        // SQLite refuses, and the connection stays open, while statements or blobs of it are open.
        const int result = sqlite3_close(connectionFrom(connection));
        if (result != SQLITE_OK) {
            throwSqliteMessage(result, "sqlite3_close failed with %d", result);
        }
    });
}

jboolean JNICALL dbGetAutocommit(JNIEnv* env, jclass, jlong connection) {
    return guardDatabaseNative(env, jboolean{JNI_FALSE}, [&] {
        return sqlite3_get_autocommit(connectionFrom(connection)) != 0 ? jboolean{JNI_TRUE}
                                                                       : jboolean{JNI_FALSE};
    });
}

void JNICALL dbExec(JNIEnv* env, jclass, jlong connection, jstring sql) {
    guardVoidDatabaseNative(env, [&] {
        sqlite3* db = connectionFrom(connection);
        const std::string text = utf8FromJavaString(env, sql, Utf8Form::StandardWithoutZeroBytes, "sql");
        char* errorText = nullptr;
        // Runs the statements one after the other up to the first failure; rows are discarded.
        const int result = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &errorText);
        const SqliteText error(errorText);
        if (result != SQLITE_OK) {
            // SQLite hands back no text only when it runs out of memory; its generic text stands in.
            throwSqliteMessage(result, "(%s)", error != nullptr ? error.get() : sqlite3_errstr(result));
        }
    });
}

jint JNICALL dbChanges(JNIEnv* env, jclass, jlong connection) {
    return guardDatabaseNative(env, jint{0},
                               [&] { return jint{sqlite3_changes(connectionFrom(connection))}; });
}

jlong JNICALL dbPrepare(JNIEnv* env, jclass, jlong connection, jstring sql) {
    return guardDatabaseNative(env, jlong{0}, [&] {
        sqlite3* db = connectionFrom(connection);
        const std::string text = utf8FromJavaString(env, sql, Utf8Form::StandardWithoutZeroBytes, "sql");
        sqlite3_stmt* statement = nullptr;
        // Only the first statement of the text is compiled; the rest is ignored. A text
        // without a statement (empty, blanks, comments) gives no statement and no failure.
        const int result = sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr);
        if (result != SQLITE_OK) {
            throwSqliteError(db, "sqlite3_prepare_v2(\"%s\") failed", text.c_str());
        }
        return toHandle(statement);
    });
}

}  // namespace corvane
