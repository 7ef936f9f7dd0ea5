/*
 * Formats a failure message in a fixed stack buffer of kMaxJavaMessageLength plus one bytes and
 * throws it as a SqliteFailure. The two throwers differ in whether the connection's error text is
 * appended and in which code they carry.
 */
#include "dbbinding/sqlite_failure.h"

#include <cstdio>
#include <cstring>

namespace corvane {

std::string formatSqliteMessage(const char* sqliteText, const char* format, va_list arguments) {
    char message[kMaxJavaMessageLength + 1];
    // vsnprintf cuts the text to fit and ends it with a zero byte, so strlen stays inside the
    // buffer. When the buffer is full, the appended part gets one byte, which holds only the
    // terminator.
    std::vsnprintf(message, sizeof message, format, arguments);
    if (sqliteText != nullptr) {
        const std::size_t formattedLength = std::strlen(message);
        std::snprintf(message + formattedLength, sizeof message - formattedLength, " (%s)", sqliteText);
    }
    return message;
}

void throwSqliteError(sqlite3* connection, const char* format, ...) {
    const char* sqliteText = sqlite3_errmsg(connection);
    va_list arguments;
    va_start(arguments, format);
    // The argument list is used up inside formatSqliteMessage and ended before the throw.
    SqliteFailure failure{formatSqliteMessage(sqliteText, format, arguments), 0};
    va_end(arguments);
    throw failure;
}

void throwSqliteMessage(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SqliteFailure failure{formatSqliteMessage(nullptr, format, arguments), code};
    va_end(arguments);
    throw failure;
}

}  // namespace corvane
