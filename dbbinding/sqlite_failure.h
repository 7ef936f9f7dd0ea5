// The failures of the database natives. A native reports a failure by calling
// throwSqliteError or throwSqliteMessage, which throw a SqliteFailure inside the
// native's guard; the guard raises it in Java as the binding's SQLiteException
// once the native has released what it holds (java_sqlite_exception.h).
#pragma once

#include <sqlite3.h>

#include <cstdarg>
#include <string>

#include "crypto/natives/java_exceptions.h"

namespace corvane {

struct SqliteFailure {
    std::string message;  // UTF-8, at most kMaxJavaMessageLength bytes
    int code;
};

// Formats the message into at most kMaxJavaMessageLength bytes; when sqliteText
// is given, appends " (<sqliteText>)" within the same limit. A formatted part that
// already fills the limit gets nothing appended.
std::string formatSqliteMessage(const char* sqliteText, const char* format, va_list arguments);

// Throws a failure with code 0 whose message is followed by the connection's
// current error text (sqlite3_errmsg), read at once on the calling thread.
[[noreturn]] void throwSqliteError(sqlite3* connection, const char* format, ...) CORVANE_PRINTF(2, 3);

// Throws a failure with the given code and the formatted message alone.
[[noreturn]] void throwSqliteMessage(int code, const char* format, ...) CORVANE_PRINTF(2, 3);

}  // namespace corvane
