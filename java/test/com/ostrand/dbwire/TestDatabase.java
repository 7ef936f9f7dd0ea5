package com.ostrand.dbwire;

import corvane.testing.NativeLibrary;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** A database file opened through the binding, with small query helpers for tests. */
final class TestDatabase implements AutoCloseable {
    final Path file;
    final long db;

    private TestDatabase(Path file, long db) {
        this.file = file;
        this.db = db;
    }

    static TestDatabase create(Path directory, String name) throws SQLiteException {
        NativeLibrary.load();
        Path file = directory.resolve(name);
        return new TestDatabase(file, NativeDb.dbOpen(file.toString(), NativeDb.OPEN_CREATE));
    }

    static TestDatabase create(Path directory) throws SQLiteException {
        return create(directory, "test.db");
    }

    /** Opens a second connection to the same file. */
    TestDatabase reopen() throws SQLiteException {
        return new TestDatabase(file, NativeDb.dbOpen(file.toString(), 0));
    }

    void exec(String sql) throws SQLiteException {
        NativeDb.dbExec(db, sql);
    }

    long prepare(String sql) throws SQLiteException {
        long stmt = NativeDb.dbPrepare(db, sql);
        if (stmt == 0) {
            throw new AssertionError("no statement in: " + sql);
        }
        return stmt;
    }

    /** Every row of the query, each column read as text (null for SQL NULL). */
    List<List<String>> queryText(String sql) throws SQLiteException {
        long stmt = prepare(sql);
        try {
            List<List<String>> rows = new ArrayList<>();
            int columns = NativeStmt.stmtColumnCount(stmt);
            while (NativeStmt.stmtStep(stmt) == 1) {
                List<String> row = new ArrayList<>();
                for (int column = 0; column < columns; column++) {
                    row.add(NativeStmt.stmtColumnText(stmt, column));
                }
                rows.add(row);
            }
            return rows;
        } finally {
            NativeStmt.stmtFinalize(stmt);
        }
    }

    long queryLong(String sql) throws SQLiteException {
        long stmt = prepare(sql);
        try {
            if (NativeStmt.stmtStep(stmt) != 1) {
                throw new AssertionError("no row from: " + sql);
            }
            return NativeStmt.stmtColumnLong(stmt, 0);
        } finally {
            NativeStmt.stmtFinalize(stmt);
        }
    }

    @Override
    public void close() throws SQLiteException {
        NativeDb.dbClose(db);
    }
}
