package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import corvane.testing.NativeLibrary;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class ConnectionNativesTest {
    @TempDir Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @ParameterizedTest(name = "flags {0}")
    @ValueSource(ints = {1, 3, 7, -1, Integer.MAX_VALUE})
    void oddFlagsCreateTheFile(int flags) throws Exception {
        Path file = directory.resolve("created.db");
        long db = NativeDb.dbOpen(file.toString(), flags);
        assertNotEquals(0, db);
        NativeDb.dbExec(db, "CREATE TABLE t(x)");
        NativeDb.dbClose(db);
        assertTrue(Files.exists(file));
    }

    @ParameterizedTest(name = "flags {0}")
    @ValueSource(ints = {0, 2, 6, -2})
    void evenFlagsOpenOnlyAnExistingFile(int flags) {
        Path file = directory.resolve("missing.db");
        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbOpen(file.toString(), flags));
        assertEquals("sqlite3_open_v2(\"" + file + "\",flags=2) failed (unable to open database file)",
                e.getMessage());
        assertEquals(0, e.getErrorCode());
        assertFalse(Files.exists(file));
    }

    /** Paths count their standard UTF-8 bytes: U+1F600 counts 4 (the VM's modified UTF-8 would count 6). */
    @ParameterizedTest(name = "{0} bytes")
    @CsvSource({"2047, ''", "2048, ''", "2047, \uD83D\uDE00", "2048, \uD83D\uDE00"})
    void pathLimitIs2047Bytes(int totalBytes, String suffix) {
        String prefix = "/nonexistent-folder/";
        int fill = totalBytes - prefix.length() - suffix.getBytes(StandardCharsets.UTF_8).length;
        String path = prefix + "p".repeat(fill) + suffix;
        assertEquals(totalBytes, path.getBytes(StandardCharsets.UTF_8).length);

        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbOpen(path, 1));
        assertEquals(0, e.getErrorCode());
        if (totalBytes <= 2047) {
            assertTrue(e.getMessage().startsWith("sqlite3_open_v2(\"" + path + "\",flags=6) failed ("),
                    e.getMessage());
        } else {
            assertEquals("File '" + path + "' is too large.", e.getMessage());
        }
    }

    @Test
    void pathOutsideTheBasicPlaneNamesTheSameFileAsJava() throws Exception {
        Path file = directory.resolve("caf\u00e9-\uD83D\uDE00.db");
        long db = NativeDb.dbOpen(file.toString(), 1);
        NativeDb.dbClose(db);
        assertTrue(Files.exists(file));
    }

    @ParameterizedTest(name = "[{0}]")
    @ValueSource(strings = {"", "   ", "-- only a comment", "/* a comment */", ";"})
    void prepareOfTextWithoutStatementGivesNoHandle(String sql) throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            assertEquals(0, NativeDb.dbPrepare(database.db, sql));
        }
    }

    @Test
    void prepareCompilesOnlyTheFirstStatement() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            assertEquals(List.of(List.of("1")), database.queryText("SELECT 1; SELECT 2, 3"));
        }
    }

    @Test
    void prepareFailureQuotesTheSql() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            SQLiteException e =
                    assertThrows(SQLiteException.class, () -> NativeDb.dbPrepare(database.db, "SELEC 1"));
            assertEquals("sqlite3_prepare_v2(\"SELEC 1\") failed (near \"SELEC\": syntax error)", e.getMessage());
            assertEquals(0, e.getErrorCode());
        }
    }

    @Test
    void execAppliesStatementsUpToTheFirstFailure() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            SQLiteException e = assertThrows(SQLiteException.class, () -> database.exec(
                    "CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO missing VALUES(2); "
                    + "INSERT INTO t VALUES(3)"));
            assertEquals("(no such table: missing)", e.getMessage());
            assertEquals(1, e.getErrorCode());
            assertEquals(List.of(List.of("1")), database.queryText("SELECT x FROM t"));
        }
    }

    @Test
    void execCarriesSqliteResultCode() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            database.exec("CREATE TABLE t(x INTEGER PRIMARY KEY); INSERT INTO t VALUES(1)");
            SQLiteException e = assertThrows(SQLiteException.class, () -> database.exec("INSERT INTO t VALUES(1)"));
            assertEquals("(UNIQUE constraint failed: t.x)", e.getMessage());
            assertEquals(19, e.getErrorCode());
        }
    }

    @Test
    void closeWithAnOpenStatementIsRefusedAndTheConnectionStaysUsable() throws Exception {
        TestDatabase database = TestDatabase.create(directory);
        database.exec("CREATE TABLE t(x)");
        long stmt = database.prepare("SELECT x FROM t");

        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbClose(database.db));
        assertEquals("sqlite3_close failed with 5", e.getMessage());
        assertEquals(5, e.getErrorCode());

        database.exec("INSERT INTO t VALUES(42)");
        assertEquals(1, NativeStmt.stmtStep(stmt));
        assertEquals(42, NativeStmt.stmtColumnInt(stmt, 0));
        NativeStmt.stmtFinalize(stmt);
        database.close();
    }

    @Test
    void autocommitFollowsTransactions() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            assertTrue(NativeDb.dbGetAutocommit(database.db));
            database.exec("BEGIN");
            assertFalse(NativeDb.dbGetAutocommit(database.db));
            database.exec("COMMIT");
            assertTrue(NativeDb.dbGetAutocommit(database.db));
        }
    }

    @Test
    void changesCountsRowsOfTheLastStatement() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            database.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1), (2), (3)");
            assertEquals(3, NativeDb.dbChanges(database.db));
            database.exec("DELETE FROM t WHERE x > 1");
            assertEquals(2, NativeDb.dbChanges(database.db));
        }
    }
}
