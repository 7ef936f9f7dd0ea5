// The SQLite that the build links (Debian's on Linux, the one that
// scripts/windows_libs.sh builds for Windows) has what the binding relies on.
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(LinkedSqlite, HasTheOptionsThatTheBindingReliesOn) {
    // Serialized threading: any Java thread may use a connection at any time.
    EXPECT_EQ(sqlite3_threadsafe(), 1);
    EXPECT_TRUE(sqlite3_compileoption_used("THREADSAFE=1"));
    EXPECT_TRUE(sqlite3_compileoption_used("ENABLE_COLUMN_METADATA"));
    // Temporary tables and indices in files unless a connection asks otherwise.
    EXPECT_TRUE(sqlite3_compileoption_used("TEMP_STORE=1"));
    EXPECT_EQ(SQLITE_VERSION_NUMBER, sqlite3_libversion_number());
}

}  // namespace
