package com.ostrand.dbwire;

/**
 * SQLite connections and incremental blob I/O, implemented by the native program.
 *
 * <p>Connections and blobs cross as handles: the address of the native object held in a long, 0 for
 * none. The caller owns every handle it receives and ends it with {@link #dbClose} or {@link
 * #blobClose}; statements and blobs of a connection must be ended before the connection closes.
 * Text crosses as standard UTF-8.
 */
public final class NativeDb {
    /** Bit 0 of the open flags: create the database file when it is missing. */
    public static final int OPEN_CREATE = 1;

    private NativeDb() {}

    /** Opens a database for reading and writing; paths longer than 2,047 UTF-8 bytes are refused. */
    public static native long dbOpen(String path, int flags) throws SQLiteException;

    /** Closes a connection; fails with code 5 while statements or blobs of it are open. */
    public static native void dbClose(long db) throws SQLiteException;

    /** Opens the blob at a row of the main database for reading and writing. */
    public static native long blobOpen(long db, String table, String column, long rowid) throws SQLiteException;

    public static native void blobClose(long db, long blob) throws SQLiteException;

    public static native boolean dbGetAutocommit(long db);

    public static native long blobBytes(long blob);

    /** Writes the low 8 bits of value at offset. */
    public static native void blobWriteByte(long db, long blob, int offset, int value) throws SQLiteException;

    public static native void blobWriteBytes(long db, long blob, int blobOffset, byte[] data, int dataOffset,
            int length) throws SQLiteException;

    /** The byte at offset, from 0 to 255. */
    public static native int blobReadByte(long db, long blob, int offset) throws SQLiteException;

    public static native void blobReadBytes(long db, long blob, int blobOffset, byte[] data, int dataOffset,
            int length) throws SQLiteException;

    /** Runs every statement of the text up to the first failure, whose code is SQLite's result. */
    public static native void dbExec(long db, String sql) throws SQLiteException;

    public static native int dbChanges(long db);

    /** Compiles the first statement of the text; 0 when the text holds none. */
    public static native long dbPrepare(long db, String sql) throws SQLiteException;
}
