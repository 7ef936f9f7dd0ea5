package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class BlobNativesTest {
    @TempDir Path directory;
    private TestDatabase database;
    private long blob;

    @BeforeEach
    void openBlob() throws Exception {
        database = TestDatabase.create(directory);
        database.exec("CREATE TABLE b(id INTEGER PRIMARY KEY, data BLOB); INSERT INTO b VALUES(1, X'00FF1020')");
        blob = NativeDb.blobOpen(database.db, "b", "data", 1);
    }

    @AfterEach
    void closeBlob() throws Exception {
        if (blob != 0) {
            NativeDb.blobClose(database.db, blob);
        }
        database.close();
    }

    private String storedHex() throws SQLiteException {
        return database.queryText("SELECT hex(data) FROM b WHERE id = 1").get(0).get(0);
    }

    @Test
    void singleBytesAreUnsignedAndWrittenFromTheLowEightBits() throws Exception {
        assertEquals(4, NativeDb.blobBytes(blob));
        assertEquals(0, NativeDb.blobReadByte(database.db, blob, 0));
        assertEquals(255, NativeDb.blobReadByte(database.db, blob, 1));

        NativeDb.blobWriteByte(database.db, blob, 0, 511);
        NativeDb.blobWriteByte(database.db, blob, 2, -1);
        NativeDb.blobWriteByte(database.db, blob, 3, 0x141);
        assertEquals(255, NativeDb.blobReadByte(database.db, blob, 0));
        assertEquals("FFFFFF41", storedHex());
    }

    @Test
    void slicesMoveBetweenArrayAndBlob() throws Exception {
        byte[] data = {9, 9, 9, 9, 9, 9};
        NativeDb.blobReadBytes(database.db, blob, 1, data, 2, 3);
        assertArrayEquals(new byte[] {9, 9, (byte) 0xFF, 0x10, 0x20, 9}, data);

        NativeDb.blobWriteBytes(database.db, blob, 0, new byte[] {1, 2, 3, 4, 5}, 1, 3);
        assertEquals("02030420", storedHex());
    }

    @Test
    void readPastTheEndFailsAndLeavesTheArray() {
        byte[] data = {7, 7, 7, 7};
        SQLiteException e = assertThrows(SQLiteException.class,
                () -> NativeDb.blobReadBytes(database.db, blob, 2, data, 0, 4));
        assertTrue(e.getMessage().startsWith("sqlite3_blob_read failed ("), e.getMessage());
        assertTrue(e.getMessage().endsWith(")"), e.getMessage());
        assertEquals(0, e.getErrorCode());
        assertArrayEquals(new byte[] {7, 7, 7, 7}, data);

        SQLiteException single =
                assertThrows(SQLiteException.class, () -> NativeDb.blobReadByte(database.db, blob, 4));
        assertTrue(single.getMessage().startsWith("sqlite3_blob_read failed ("), single.getMessage());
    }

    @Test
    void writePastTheEndFailsAndChangesNothing() throws Exception {
        SQLiteException e = assertThrows(SQLiteException.class,
                () -> NativeDb.blobWriteBytes(database.db, blob, 3, new byte[] {1, 2}, 0, 2));
        assertTrue(e.getMessage().startsWith("sqlite3_blob_write failed ("), e.getMessage());
        SQLiteException single =
                assertThrows(SQLiteException.class, () -> NativeDb.blobWriteByte(database.db, blob, -1, 1));
        assertTrue(single.getMessage().startsWith("sqlite3_blob_write failed ("), single.getMessage());
        assertEquals("00FF1020", storedHex());
    }

    @Test
    void openOfAMissingRowNamesTableAndColumn() {
        SQLiteException e =
                assertThrows(SQLiteException.class, () -> NativeDb.blobOpen(database.db, "b", "data", 7));
        assertEquals("sqlite3_blob_create(b, data) failed (no such rowid: 7)", e.getMessage());
        assertEquals(0, e.getErrorCode());
    }

    @Test
    void blobOfAChangedRowExpiresButStillCloses() throws Exception {
        database.exec("UPDATE b SET data = X'01' WHERE id = 1");
        SQLiteException e =
                assertThrows(SQLiteException.class, () -> NativeDb.blobReadByte(database.db, blob, 0));
        assertTrue(e.getMessage().startsWith("sqlite3_blob_read failed ("), e.getMessage());
        NativeDb.blobClose(database.db, blob);
        blob = 0;
        assertEquals(List.of(List.of("01")), database.queryText("SELECT hex(data) FROM b"));
    }
}
