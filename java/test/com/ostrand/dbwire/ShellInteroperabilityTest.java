package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import corvane.testing.NativeLibrary;
import java.nio.file.Path;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A database written through the binding is the same database for the sqlite3 shell, and back. */
class ShellInteroperabilityTest {
    @TempDir Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @Test
    void shellReadsWhatTheBindingWrote() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            database.exec("CREATE TABLE t(i, r, s, b, n)");
            long insert = database.prepare("INSERT INTO t VALUES(?, ?, ?, ?, ?)");
            NativeStmt.stmtBindLong(insert, 1, -9007199254740993L);
            NativeStmt.stmtBindDouble(insert, 2, 0.125);
            NativeStmt.stmtBindText(insert, 3, "caf\u00e9 \uD83D\uDE00");
            NativeStmt.stmtBindBytes(insert, 4, new byte[] {0, 1, (byte) 0xFE});
            NativeStmt.stmtBindNull(insert, 5);
            NativeStmt.stmtStep(insert);
            NativeStmt.stmtFinalize(insert);
        }
        String dump = SqliteShell.run(directory.resolve("test.db"),
                "SELECT quote(i), quote(r), s, hex(s), quote(b), quote(n) FROM t;");
        assertEquals("-9007199254740993|0.125|caf\u00e9 \uD83D\uDE00|636166C3A920F09F9880|X'0001FE'|NULL\n", dump);
    }

    @Test
    void bindingReadsWhatTheShellWrote() throws Exception {
        Path file = directory.resolve("shell.db");
        SqliteShell.run(file, "CREATE TABLE t(i, r, s, b, n); "
                + "INSERT INTO t VALUES(-9007199254740993, 0.125, 'caf\u00e9 \uD83D\uDE00', X'0001FE', NULL);");
        long db = NativeDb.dbOpen(file.toString(), 0);
        long select = NativeDb.dbPrepare(db, "SELECT i, r, s, b, n FROM t");
        assertEquals(1, NativeStmt.stmtStep(select));
        int[] types = new int[5];
        for (int column = 0; column < 5; column++) {
            types[column] = NativeStmt.stmtColumnType(select, column);
        }
        assertArrayEquals(new int[] {2, 3, 1, 4, 5}, types);
        assertEquals(-9007199254740993L, NativeStmt.stmtColumnLong(select, 0));
        assertEquals(0.125, NativeStmt.stmtColumnDouble(select, 1));
        assertEquals("caf\u00e9 \uD83D\uDE00", NativeStmt.stmtColumnText(select, 2));
        assertArrayEquals(new byte[] {0, 1, (byte) 0xFE}, NativeStmt.stmtColumnBytes(select, 3));
        assertEquals(0, NativeStmt.stmtStep(select));
        NativeStmt.stmtFinalize(select);
        NativeDb.dbClose(db);
    }
}
