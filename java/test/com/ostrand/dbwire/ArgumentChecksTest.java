package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.file.Path;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/** Null references, slices outside their array and handles of 0 are refused before anything is touched. */
class ArgumentChecksTest {
    @TempDir Path directory;
    private TestDatabase database;
    private long blob;

    @BeforeEach
    void open() throws Exception {
        database = TestDatabase.create(directory);
        database.exec("CREATE TABLE b(id INTEGER PRIMARY KEY, data BLOB); INSERT INTO b VALUES(1, X'01020304')");
        blob = NativeDb.blobOpen(database.db, "b", "data", 1);
    }

    @AfterEach
    void close() throws Exception {
        NativeDb.blobClose(database.db, blob);
        database.close();
    }

    @Test
    void nullReferencesRaiseNullPointerException() throws Exception {
        long db = database.db;
        long stmt = database.prepare("SELECT ?");
        try {
            Executable[] calls = {
                () -> NativeDb.dbOpen(null, 1),
                () -> NativeDb.dbExec(db, null),
                () -> NativeDb.dbPrepare(db, null),
                () -> NativeDb.blobOpen(db, null, "data", 1),
                () -> NativeDb.blobOpen(db, "b", null, 1),
                () -> NativeDb.blobReadBytes(db, blob, 0, null, 0, 1),
                () -> NativeDb.blobWriteBytes(db, blob, 0, null, 0, 1),
            };
            for (Executable call : calls) {
                assertThrows(NullPointerException.class, call);
            }
        } finally {
            NativeStmt.stmtFinalize(stmt);
        }
    }

    @ParameterizedTest(name = "offset {0}, length {1}")
    @CsvSource({"-1, 1", "0, -1", "3, 2", "5, 0", "2147483647, 2", "1, 2147483647"})
    void slicesOutsideTheArrayAreRefused(int dataOffset, int length) throws Exception {
        byte[] data = {5, 5, 5, 5};
        assertThrows(ArrayIndexOutOfBoundsException.class,
                () -> NativeDb.blobReadBytes(database.db, blob, 0, data, dataOffset, length));
        assertThrows(ArrayIndexOutOfBoundsException.class,
                () -> NativeDb.blobWriteBytes(database.db, blob, 0, data, dataOffset, length));
        assertArrayEquals(new byte[] {5, 5, 5, 5}, data);
        assertEquals("01020304", database.queryText("SELECT hex(data) FROM b").get(0).get(0));
    }

    @Test
    void sliceAtTheEndOfTheArrayIsAccepted() throws Exception {
        byte[] data = {5, 5, 5, 5};
        NativeDb.blobReadBytes(database.db, blob, 0, data, 4, 0);
        NativeDb.blobReadBytes(database.db, blob, 0, data, 2, 2);
        assertArrayEquals(new byte[] {5, 5, 1, 2}, data);
    }

    static Stream<Arguments> callsWithHandleZero() {
        return Stream.of(
                Arguments.of("dbClose", (Executable) () -> NativeDb.dbClose(0)),
                Arguments.of("dbExec", (Executable) () -> NativeDb.dbExec(0, "SELECT 1")),
                Arguments.of("dbPrepare", (Executable) () -> NativeDb.dbPrepare(0, "SELECT 1")),
                Arguments.of("dbGetAutocommit", (Executable) () -> NativeDb.dbGetAutocommit(0)),
                Arguments.of("blobBytes", (Executable) () -> NativeDb.blobBytes(0)),
                Arguments.of("stmtStep", (Executable) () -> NativeStmt.stmtStep(0)),
                Arguments.of("stmtColumnText", (Executable) () -> NativeStmt.stmtColumnText(0, 0)),
                Arguments.of("stmtFinalize", (Executable) () -> NativeStmt.stmtFinalize(0)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("callsWithHandleZero")
    void handleZeroIsRefused(String name, Executable call) {
        assertThrows(NullPointerException.class, call);
    }
}
