package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.HexFormat;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Text reaches SQLite as standard UTF-8, which every other reader of the file understands, and reads back
 * from standard UTF-8 as well as from the six-byte surrogate form that earlier writers stored.
 */
class TextEncodingTest {
    private static final String GRINNING = "\uD83D\uDE00";  // U+1F600, F0 9F 98 80 in UTF-8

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

    private void insertBound(String text) throws SQLiteException {
        long insert = database.prepare("INSERT INTO t VALUES(?)");
        NativeStmt.stmtBindText(insert, 1, text);
        NativeStmt.stmtStep(insert);
        NativeStmt.stmtFinalize(insert);
    }

    @Test
    void boundTextOutsideTheBasicPlaneIsStandardUtf8ForOtherReaders() throws Exception {
        insertBound("a" + GRINNING + "b");
        assertEquals(List.of(List.of("a" + GRINNING + "b")), database.queryText("SELECT v FROM t"));
        assertEquals(List.of(List.of("61F09F988062", "3", "A" + GRINNING + "B")),
                database.queryText("SELECT hex(v), length(v), upper(v) FROM t"));
        assertEquals("61F09F988062|3\n", SqliteShell.run(database.file, "SELECT hex(v), length(v) FROM t;"));
        assertEquals(1, database.queryLong("SELECT count(*) FROM t WHERE v LIKE 'a_b'"));
    }

    /**
     * Short plain-ASCII text goes in and comes out without a conversion, all other text with one: either
     * way SQLite holds standard UTF-8 and the same string reads back.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("textsAroundTheShortAsciiWay")
    void textOfEveryLengthAndKindIsStoredAsUtf8AndReadsBack(String name, String text) throws Exception {
        insertBound(text);
        assertEquals(List.of(List.of(text)), database.queryText("SELECT v FROM t"));
        assertEquals(List.of(List.of(HexFormat.of().withUpperCase().formatHex(text.getBytes(StandardCharsets.UTF_8)))),
                database.queryText("SELECT hex(v) FROM t"));
    }

    static Stream<Arguments> textsAroundTheShortAsciiWay() {
        String x255 = "x".repeat(255);
        return Stream.of(
                Arguments.of("ASCII, 256 characters", x255 + "\u007F"),
                Arguments.of("ASCII, 257 characters", x255 + "yz"),
                Arguments.of("one character beyond ASCII, 256 characters", x255 + "\u00E9"),
                Arguments.of("beyond ASCII first, 257 characters", "\u0080" + x255 + "z"),
                Arguments.of("a pair of surrogates at 256 and 257", x255 + GRINNING),
                Arguments.of("a zero character among ASCII", "ab\u0000cd"));
    }

    @Test
    void textWithZeroCharactersKeepsThem() throws Exception {
        insertBound("a\u0000b");
        assertEquals("610062\n", SqliteShell.run(database.file, "SELECT hex(v) FROM t;"));
        assertEquals(List.of(List.of("a\u0000b")), database.queryText("SELECT v FROM t"));
    }

    @Test
    void sqlTextAndNamesOutsideTheBasicPlane() throws Exception {
        database.exec("CREATE TABLE \"t" + GRINNING + "\"(\"c" + GRINNING + "\" BLOB); "
                + "INSERT INTO \"t" + GRINNING + "\" VALUES(X'AB'); INSERT INTO t VALUES('" + GRINNING + "')");
        assertEquals("F09F9880\n", SqliteShell.run(database.file, "SELECT hex(v) FROM t;"));
        long blob = NativeDb.blobOpen(database.db, "t" + GRINNING, "c" + GRINNING, 1);
        assertEquals(0xAB, NativeDb.blobReadByte(database.db, blob, 0));
        NativeDb.blobClose(database.db, blob);
        long select = database.prepare("SELECT \"c" + GRINNING + "\" FROM \"t" + GRINNING + "\"");
        assertEquals("c" + GRINNING, NativeStmt.stmtColumnName(select, 0));
        NativeStmt.stmtFinalize(select);
    }

    /** Bytes stored by another writer, and how the binding reads them. */
    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "F09F9880, \uD83D\uDE00",        // standard UTF-8
        "EDA0BDEDB880, \uD83D\uDE00",    // the six-byte surrogate form of earlier writers
        "61C08062, a\u0000b",            // the two-byte zero of earlier writers
        "C3A9E282AC, \u00e9\u20ac",
        "61FF62, a\uFFFDb",              // not UTF-8: replaced, never dropped
    })
    void storedBytesReadBack(String hex, String expected) throws Exception {
        SqliteShell.run(database.file, "INSERT INTO t VALUES(CAST(X'" + hex + "' AS TEXT));");
        assertEquals(List.of(List.of(expected)), database.queryText("SELECT v FROM t"));
    }

    @Test
    void messagesCarryTextOutsideTheBasicPlane() {
        String sql = "SELECT * FROM missing" + GRINNING;
        SQLiteException e = assertThrows(SQLiteException.class, () -> NativeDb.dbPrepare(database.db, sql));
        assertEquals("sqlite3_prepare_v2(\"" + sql + "\") failed (no such table: missing" + GRINNING + ")",
                e.getMessage());
    }
}
