package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import corvane.testing.NativeLibrary;
import java.nio.file.Path;
import java.sql.SQLException;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Run on a class path without SQLiteException: every failure then arrives as exactly one
 * java.sql.SQLException with the same message.
 */
@Tag("without-sqlite-exception")
class FallbackExceptionTest {
    @TempDir Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
        assertThrows(ClassNotFoundException.class, () -> Class.forName("com.ostrand.dbwire.SQLiteException"));
    }

    @Test
    void failuresArriveAsSqlException() throws Exception {
        Path missing = directory.resolve("missing.db");
        Exception open = assertThrows(Exception.class, () -> NativeDb.dbOpen(missing.toString(), 0));
        assertEquals(SQLException.class, open.getClass());
        assertEquals("sqlite3_open_v2(\"" + missing + "\",flags=2) failed (unable to open database file)",
                open.getMessage());

        long db = NativeDb.dbOpen(directory.resolve("test.db").toString(), 1);
        Exception exec = assertThrows(Exception.class, () -> NativeDb.dbExec(db, "INSERT INTO missing VALUES(1)"));
        assertEquals(SQLException.class, exec.getClass());
        assertEquals("(no such table: missing)", exec.getMessage());
        assertEquals(0, ((SQLException) exec).getErrorCode());
        NativeDb.dbClose(db);
    }
}
