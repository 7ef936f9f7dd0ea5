package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

class StatementNativesTest {
    @TempDir Path directory;
    private TestDatabase database;

    @BeforeEach
    void open() throws Exception {
        database = TestDatabase.create(directory);
        database.exec("CREATE TABLE t(v)");
    }

    @AfterEach
    void close() throws Exception {
        database.close();
    }

    /** Inserts one value through the bind, then reads the stored row back. */
    private long insertAndSelect(Binder binder) throws Exception {
        long insert = database.prepare("INSERT INTO t VALUES(?)");
        binder.bind(insert, 1);
        assertEquals(0, NativeStmt.stmtStep(insert));
        NativeStmt.stmtFinalize(insert);
        long select = database.prepare("SELECT v FROM t");
        assertEquals(1, NativeStmt.stmtStep(select));
        return select;
    }

    interface Binder {
        void bind(long stmt, int index) throws SQLiteException;
    }

    @Test
    void emptyStringAndEmptyArrayBindNull() throws Exception {
        Binder[] binders = {
            (stmt, index) -> NativeStmt.stmtBindText(stmt, index, ""),
            (stmt, index) -> NativeStmt.stmtBindText(stmt, index, null),
            (stmt, index) -> NativeStmt.stmtBindBytes(stmt, index, new byte[0]),
            (stmt, index) -> NativeStmt.stmtBindBytes(stmt, index, null),
        };
        for (Binder binder : binders) {
            long select = insertAndSelect(binder);
            assertEquals(NativeStmt.TYPE_NULL, NativeStmt.stmtColumnType(select, 0));
            assertNull(NativeStmt.stmtColumnText(select, 0));
            assertNull(NativeStmt.stmtColumnBytes(select, 0));
            NativeStmt.stmtFinalize(select);
            database.exec("DELETE FROM t");
        }
    }

    /** Short arrays are bound from a copy on the native stack, longer ones from a copy that SQLite takes over. */
    @ParameterizedTest(name = "{0} bytes")
    @ValueSource(ints = {1, 1024, 1025, 100_000})
    void boundBytesOfEveryLengthReadBackAndTheArrayStaysAsItWas(int length) throws Exception {
        byte[] value = new byte[length];
        for (int i = 0; i < length; i++) {
            value[i] = (byte) (i * 7 + 1);
        }
        byte[] original = value.clone();
        long select = insertAndSelect((stmt, index) -> NativeStmt.stmtBindBytes(stmt, index, value));
        assertArrayEquals(original, NativeStmt.stmtColumnBytes(select, 0));
        assertArrayEquals(original, value);
        NativeStmt.stmtFinalize(select);
    }

    @Test
    void valuesRoundTripWithTheirTypeCodes() throws Exception {
        long insert = database.prepare("INSERT INTO t VALUES(?)");
        assertEquals(1, NativeStmt.stmtBindParameterCount(insert));
        Binder[] binders = {
            (stmt, index) -> NativeStmt.stmtBindText(stmt, index, "text \u00e9\u20ac"),
            (stmt, index) -> NativeStmt.stmtBindInt(stmt, index, Integer.MIN_VALUE),
            (stmt, index) -> NativeStmt.stmtBindLong(stmt, index, Long.MAX_VALUE),
            (stmt, index) -> NativeStmt.stmtBindDouble(stmt, index, -2.5),
            (stmt, index) -> NativeStmt.stmtBindBytes(stmt, index, new byte[] {0, -1, 7}),
            (stmt, index) -> NativeStmt.stmtBindZeroblob(stmt, index, 3),
            (stmt, index) -> NativeStmt.stmtBindNull(stmt, index),
        };
        for (Binder binder : binders) {
            binder.bind(insert, 1);
            assertEquals(0, NativeStmt.stmtStep(insert));
            NativeStmt.stmtReset(insert);
            NativeStmt.stmtClearBindings(insert);
        }
        assertEquals(0, NativeStmt.stmtStep(insert));  // cleared bindings insert NULL
        NativeStmt.stmtFinalize(insert);

        long select = database.prepare("SELECT v FROM t ORDER BY rowid");
        assertEquals(1, NativeStmt.stmtColumnCount(select));
        assertEquals("v", NativeStmt.stmtColumnName(select, 0));
        int[] expectedTypes = {1, 2, 2, 3, 4, 4, 5, 5};
        int row = 0;
        while (NativeStmt.stmtStep(select) == 1) {
            assertEquals(expectedTypes[row], NativeStmt.stmtColumnType(select, 0), "row " + row);
            switch (row) {
                case 0 -> assertEquals("text \u00e9\u20ac", NativeStmt.stmtColumnText(select, 0));
                case 1 -> assertEquals(Integer.MIN_VALUE, NativeStmt.stmtColumnInt(select, 0));
                case 2 -> assertEquals(Long.MAX_VALUE, NativeStmt.stmtColumnLong(select, 0));
                case 3 -> assertEquals(-2.5, NativeStmt.stmtColumnDouble(select, 0));
                case 4 -> assertArrayEquals(new byte[] {0, -1, 7}, NativeStmt.stmtColumnBytes(select, 0));
                case 5 -> assertArrayEquals(new byte[3], NativeStmt.stmtColumnBytes(select, 0));
                default -> assertNull(NativeStmt.stmtColumnBytes(select, 0));
            }
            row++;
        }
        assertEquals(expectedTypes.length, row);
        NativeStmt.stmtFinalize(select);
    }

    @Test
    void typeCodesAndReadsBeyondTheLastColumn() throws Exception {
        long select = database.prepare("SELECT 'a', 1, 1.5, X'01', NULL, 42, X''");
        assertEquals(1, NativeStmt.stmtStep(select));
        for (int column = 0; column < 5; column++) {
            assertEquals(column + 1, NativeStmt.stmtColumnType(select, column));
        }
        assertArrayEquals("42".getBytes(StandardCharsets.US_ASCII), NativeStmt.stmtColumnBytes(select, 5));
        assertNull(NativeStmt.stmtColumnBytes(select, 6));

        assertEquals(NativeStmt.TYPE_NULL, NativeStmt.stmtColumnType(select, 7));
        assertNull(NativeStmt.stmtColumnName(select, 7));
        assertNull(NativeStmt.stmtColumnText(select, 7));
        assertNull(NativeStmt.stmtColumnBytes(select, 7));
        assertEquals(0, NativeStmt.stmtColumnInt(select, 7));
        assertEquals(0L, NativeStmt.stmtColumnLong(select, 7));
        assertEquals(0.0, NativeStmt.stmtColumnDouble(select, 7));
        assertEquals(0, NativeStmt.stmtStep(select));
        NativeStmt.stmtFinalize(select);
    }

    static Stream<Arguments> binds() {
        return Stream.of(
                Arguments.of("sqlite3_bind_int failed", (Binder) (s, i) -> NativeStmt.stmtBindInt(s, i, 1)),
                Arguments.of("sqlite3_bind_int64 failed", (Binder) (s, i) -> NativeStmt.stmtBindLong(s, i, 1)),
                Arguments.of("sqlite3_bind_double failed", (Binder) (s, i) -> NativeStmt.stmtBindDouble(s, i, 1)),
                Arguments.of("sqlite3_bind_null failed", (Binder) (s, i) -> NativeStmt.stmtBindNull(s, i)),
                Arguments.of("sqlite3_bind_zeroblob failed",
                        (Binder) (s, i) -> NativeStmt.stmtBindZeroblob(s, i, 1)),
                Arguments.of("sqlite3_bind_text/null failed",
                        (Binder) (s, i) -> NativeStmt.stmtBindText(s, i, "x")),
                Arguments.of("sqlite3_bind_text/null failed",
                        (Binder) (s, i) -> NativeStmt.stmtBindText(s, i, "")),
                Arguments.of("sqlite3_bind_bytes/null failed",
                        (Binder) (s, i) -> NativeStmt.stmtBindBytes(s, i, new byte[] {1})),
                Arguments.of("sqlite3_bind_bytes/null failed",
                        (Binder) (s, i) -> NativeStmt.stmtBindBytes(s, i, null)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("binds")
    void bindOutsideTheParametersFails(String message, Binder binder) throws Exception {
        long stmt = database.prepare("SELECT ?, ?");
        assertEquals(2, NativeStmt.stmtBindParameterCount(stmt));
        for (int index : new int[] {0, 3}) {
            SQLiteException e = assertThrows(SQLiteException.class, () -> binder.bind(stmt, index));
            assertEquals(message + " (column index out of range)", e.getMessage());
            assertEquals(0, e.getErrorCode());
        }
        NativeStmt.stmtFinalize(stmt);
    }

    @Test
    void constraintFailureOnStepIsReportedAgainOnReset() throws Exception {
        database.exec("CREATE TABLE u(id INTEGER PRIMARY KEY); INSERT INTO u VALUES(1)");
        long insert = database.prepare("INSERT INTO u VALUES(1)");
        SQLiteException step = assertThrows(SQLiteException.class, () -> NativeStmt.stmtStep(insert));
        assertEquals("sqlite3_step failed (UNIQUE constraint failed: u.id)", step.getMessage());
        assertEquals(0, step.getErrorCode());
        SQLiteException reset = assertThrows(SQLiteException.class, () -> NativeStmt.stmtReset(insert));
        assertEquals("sqlite3_reset failed (UNIQUE constraint failed: u.id)", reset.getMessage());
        NativeStmt.stmtFinalize(insert);

        long again = database.prepare("INSERT INTO u VALUES(1)");
        assertThrows(SQLiteException.class, () -> NativeStmt.stmtStep(again));
        SQLiteException finalize = assertThrows(SQLiteException.class, () -> NativeStmt.stmtFinalize(again));
        assertEquals("sqlite3_finalize failed (UNIQUE constraint failed: u.id)", finalize.getMessage());
        assertEquals(List.of(List.of("1")), database.queryText("SELECT id FROM u"));
    }

    /** Far above one step's time, far below any wait for a lock to be given up. */
    private static final Duration AT_ONCE = Duration.ofMillis(1000);

    @Test
    void stepOnALockedDatabaseFailsAtOnce() throws Exception {
        try (TestDatabase other = database.reopen()) {
            long insert = other.prepare("INSERT INTO t VALUES(1)");
            database.exec("BEGIN EXCLUSIVE");
            long start = System.nanoTime();
            SQLiteException e = assertThrows(SQLiteException.class, () -> NativeStmt.stmtStep(insert));
            Duration waited = Duration.ofNanos(System.nanoTime() - start);
            assertTrue(waited.compareTo(AT_ONCE) < 0, "the step waited " + waited.toMillis() + " ms");
            assertEquals("sqlite3_step failed (database is locked)", e.getMessage());
            assertEquals(0, e.getErrorCode());
            database.exec("COMMIT");
            assertThrows(SQLiteException.class, () -> NativeStmt.stmtReset(insert));
            assertEquals(0, NativeStmt.stmtStep(insert));
            NativeStmt.stmtFinalize(insert);
        }
        assertEquals(1, database.queryLong("SELECT count(*) FROM t"));
    }
}
