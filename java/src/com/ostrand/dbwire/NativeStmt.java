package com.ostrand.dbwire;

/**
 * SQLite prepared statements, implemented by the native program. Statement handles come from {@link
 * NativeDb#dbPrepare} and are ended with {@link #stmtFinalize}. Parameters count from 1, columns from 0.
 * A sequence of calls on one statement must stay on one thread at a time.
 */
public final class NativeStmt {
    /** Column type codes of {@link #stmtColumnType}. */
    public static final int TYPE_TEXT = 1;
    public static final int TYPE_INTEGER = 2;
    public static final int TYPE_FLOAT = 3;
    public static final int TYPE_BLOB = 4;
    public static final int TYPE_NULL = 5;

    private NativeStmt() {}

    public static native void stmtReset(long stmt) throws SQLiteException;

    public static native void stmtClearBindings(long stmt) throws SQLiteException;

    public static native int stmtBindParameterCount(long stmt);

    public static native int stmtColumnCount(long stmt);

    public static native void stmtFinalize(long stmt) throws SQLiteException;

    public static native void stmtBindZeroblob(long stmt, int index, int length) throws SQLiteException;

    public static native void stmtBindInt(long stmt, int index, int value) throws SQLiteException;

    public static native void stmtBindLong(long stmt, int index, long value) throws SQLiteException;

    public static native void stmtBindDouble(long stmt, int index, double value) throws SQLiteException;

    /** A null or empty string binds SQL NULL. */
    public static native void stmtBindText(long stmt, int index, String value) throws SQLiteException;

    public static native void stmtBindNull(long stmt, int index) throws SQLiteException;

    /** A null or empty array binds SQL NULL. */
    public static native void stmtBindBytes(long stmt, int index, byte[] value) throws SQLiteException;

    public static native int stmtColumnInt(long stmt, int column);

    public static native String stmtColumnName(long stmt, int column);

    public static native String stmtColumnText(long stmt, int column);

    /** The value's bytes; null for SQL NULL and for a value without bytes. */
    public static native byte[] stmtColumnBytes(long stmt, int column);

    public static native int stmtColumnType(long stmt, int column) throws SQLiteException;

    public static native long stmtColumnLong(long stmt, int column);

    public static native double stmtColumnDouble(long stmt, int column);

    /** 1 when a row is ready, 0 when the statement has finished. */
    public static native int stmtStep(long stmt) throws SQLiteException;
}
