/*
 * Tests how SQLite failures become exceptions for the binding. formatSqliteMessage builds a
 * printf-style message, appends SQLite's own text in parentheses and cuts the result to
 * kMaxJavaMessageLength. throwSqliteError takes that text from a connection, while
 * throwSqliteMessage adds none, and both throw a SqliteFailure carrying a message and a code. One
 * helper turns variadic arguments into the va_list the formatter takes, and another catches the
 * thrown failure so its fields can be compared.
 */
#include "dbbinding/sqlite_failure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "dbbinding/statement_natives.h"

namespace corvane {
namespace {

// Lets tests pass ordinary printf-style arguments to formatSqliteMessage; va_end comes only after
// the message is built because the formatter reads the list.
std::string format(const char* sqliteText, const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    std::string message = formatSqliteMessage(sqliteText, pattern, arguments);
    va_end(arguments);
    return message;
}

TEST(FormatSqliteMessage, CutsAt8191BytesWithSqliteTextInside) {
    const std::string sqliteText(20, 't');
    struct Case {
        const char* name;
        std::size_t formattedLength;
        const char* sqliteText;
        std::string expected;
    };
    // Worked numbers: 8180 formatted bytes plus " (" leave room for 9 of the 20 SQLite bytes,
    // reaching 8191 with no closing parenthesis; 8168 + 2 + 20 + 1 is exactly 8191, so all of it
    // fits; once the formatted part alone reaches 8191, neither " (" nor any SQLite text is added.
    const Case cases[] = {
        {"short", 5, "oops", std::string(5, 'm') + " (oops)"},
        {"no sqlite text", 5, nullptr, std::string(5, 'm')},
        {"appended part cut", 8180, sqliteText.c_str(), std::string(8180, 'm') + " (" + std::string(9, 't')},
        {"appended part just fits", 8168, sqliteText.c_str(),
         std::string(8168, 'm') + " (" + sqliteText + ")"},
        {"formatted part fills the limit", 8191, sqliteText.c_str(), std::string(8191, 'm')},
        {"formatted part beyond the limit", 9000, sqliteText.c_str(), std::string(8191, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string formatted(c.formattedLength, 'm');
        // Passing the text through "%s" leaves its length as the only thing that varies between
        // cases.
        const std::string message = format(c.sqliteText, "%s", formatted.c_str());
        EXPECT_EQ(message, c.expected);
        EXPECT_LE(message.size(), kMaxJavaMessageLength);
    }
}

// Percent signs inside the arguments and inside SQLite's text are copied as text; only the pattern
// itself is formatted.
TEST(FormatSqliteMessage, PercentSignsInArgumentsStayText) {
    EXPECT_EQ(format("50% (x)", "sqlite3_prepare_v2(\"%s\") failed", "SELECT '%d%s'"),
              "sqlite3_prepare_v2(\"SELECT '%d%s'\") failed (50% (x))");
}

// Each test gets its own in-memory connection, so the connection's error text comes only from that
// test's failed statement.
class ThrowSqlite : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void TearDown() override { sqlite3_close(db_); }
    sqlite3* db_ = nullptr;
};

// The failure that action threw; none when it threw nothing.
template <typename Action>
std::optional<SqliteFailure> failureThrownBy(Action action) {
    // Only SqliteFailure is caught and returned as a copy; any other exception escapes and fails
    // the test.
    try {
        action();
    } catch (const SqliteFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// The failed SELECT leaves "no such table: missing" as the connection's error text;
// throwSqliteError appends it yet reports code 0, not SQLite's result code.
TEST_F(ThrowSqlite, ErrorAppendsTheConnectionTextWithCodeZero) {
    ASSERT_NE(sqlite3_exec(db_, "SELECT * FROM missing", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto failure = failureThrownBy([&] { throwSqliteError(db_, "sqlite3_step failed"); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "sqlite3_step failed (no such table: missing)");
    EXPECT_EQ(failure->code, 0);
}

// The code is kept as given, zero and negatives included, and no connection text is appended.
TEST_F(ThrowSqlite, MessageKeepsItsCodeAndAddsNoText) {
    for (int code : {0, 5, -7}) {
        SCOPED_TRACE(code);
        const auto failure =
            failureThrownBy([&] { throwSqliteMessage(code, "sqlite3_close failed with %d", code); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->message, "sqlite3_close failed with " + std::to_string(code));
        EXPECT_EQ(failure->code, code);
    }
}

// SQLite's five type constants map to 1..5 in the order text, integer, float, blob, null; values
// outside them, such as 0 and 6, give 0.
TEST(ColumnTypeCode, BindingNumbering) {
    EXPECT_EQ(columnTypeCode(SQLITE_TEXT), 1);
    EXPECT_EQ(columnTypeCode(SQLITE_INTEGER), 2);
    EXPECT_EQ(columnTypeCode(SQLITE_FLOAT), 3);
    EXPECT_EQ(columnTypeCode(SQLITE_BLOB), 4);
    EXPECT_EQ(columnTypeCode(SQLITE_NULL), 5);
    EXPECT_EQ(columnTypeCode(0), 0);
    EXPECT_EQ(columnTypeCode(6), 0);
}

}  // namespace
}  // namespace corvane
