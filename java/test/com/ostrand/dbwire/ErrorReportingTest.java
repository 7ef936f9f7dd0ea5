package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.file.Path;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Messages are cut at 8,191 bytes, SQLite's text included. */
class ErrorReportingTest {
    private static final int LIMIT = 8191;
    private static final String PREFIX = "sqlite3_prepare_v2(\"";
    private static final String SUFFIX = "\") failed";

    @TempDir Path directory;
    private TestDatabase database;

    @BeforeEach
    void open() throws Exception {
        database = TestDatabase.create(directory);
    }

    @AfterEach
    void close() throws Exception {
        database.close();
    }

    private String failingSqlOfLength(int length) {
        String start = "SELECT * FROM ";
        return start + "m".repeat(length - start.length());
    }

    @Test
    void longSqlIsCutAndLosesSqliteText() {
        String sql = failingSqlOfLength(9000);
        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbPrepare(database.db, sql));
        assertEquals((PREFIX + sql).substring(0, LIMIT), e.getMessage());
        assertEquals(0, e.getErrorCode());
    }

    @Test
    void formattedPartOf8180BytesKeepsTheStartOfSqliteText() {
        String sql = failingSqlOfLength(8180 - PREFIX.length() - SUFFIX.length());
        String formatted = PREFIX + sql + SUFFIX;
        assertEquals(8180, formatted.length());
        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbPrepare(database.db, sql));
        String sqliteText = "no such table: " + sql.substring("SELECT * FROM ".length());
        assertEquals((formatted + " (" + sqliteText).substring(0, LIMIT), e.getMessage());
    }

    @Test
    void formattedPartExactlyAtTheLimitGetsNothingAppended() {
        String sql = failingSqlOfLength(LIMIT - PREFIX.length() - SUFFIX.length());
        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbPrepare(database.db, sql));
        assertEquals(PREFIX + sql + SUFFIX, e.getMessage());
    }
}
