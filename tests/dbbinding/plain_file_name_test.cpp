#include "dbbinding/plain_file_name.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace corvane {
namespace {

// Opens name as the binding does, but with SQLite's URI parsing forced on for
// this call, as when another library turned URI names on for the process.
// Returns SQLite's result of creating a table through the connection.
int createTableWithUrisOn(const std::string& name) {
    sqlite3* connection = nullptr;
    int result = sqlite3_open_v2(plainFileName(name).c_str(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(connection, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    return result;
}

TEST(PlainFileName, UriLikeNamesOpenTheFileOfThatNameWritable) {
    const TempFolder folder;
    std::filesystem::current_path(folder.path());
    const char* names[] = {"file:u.db?mode=ro", "file:i.db?immutable=1", "file:v.db?vfs=unix-none",
                           "file:rel.db"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(createTableWithUrisOn(name), SQLITE_OK);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / name));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "rel.db"));
}

TEST(PlainFileName, OtherPathsPassUnchanged) {
    const char* paths[] = {"", "a.db", "/tmp/file:x.db", "File:x.db", "fil", ":memory:"};
    for (const char* path : paths)
        EXPECT_EQ(plainFileName(path), path);
}

}  // namespace
}  // namespace corvane
