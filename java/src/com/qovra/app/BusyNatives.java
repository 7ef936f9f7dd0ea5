package com.qovra.app;

import com.ostrand.dbwire.NativeDb;
import com.ostrand.dbwire.NativeStmt;
import com.ostrand.dbwire.SQLiteException;
import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Background work of the kind a real application leaves running when it is closed: threads that keep
 * calling the transport, container, digest, shred and database natives until the process ends. Their
 * files lie in the given folder. {@link #start} returns once every thread has finished a first round,
 * so from then on the natives are in use at any moment.
 */
final class BusyNatives {
    private static final int THREADS_PER_KIND = 2;
    private static final int TRANSPORT_BYTES = 256 * 1024;
    private static final int CONTAINER_BYTES = 1024 * 1024;
    private static final int DIGEST_BYTES = 64 * 1024;
    private static final int SHRED_FILE_BYTES = 256 * 1024;
    private static final int BLOB_BYTES = 64 * 1024;
    private static final long FIRST_ROUND_LIMIT_S = 60;

    /** One kind of work, repeated by its thread until the process ends. */
    private interface Round {
        void run() throws Exception;
    }

    private BusyNatives() {}

    static void start(Path folder) {
        try {
            Files.createDirectories(folder);
        } catch (IOException e) {
            TestControl.report("busy failed " + e);
            return;
        }
        CountDownLatch firstRounds = new CountDownLatch(5 * THREADS_PER_KIND);
        for (int n = 0; n < THREADS_PER_KIND; n++) {
            byte[] extra = ("thread " + n).getBytes();
            Path shredFile = folder.resolve("shred-" + n);
            Path database = folder.resolve("busy-" + n + ".db");
            startThread("transport-" + n, firstRounds, () -> transportRound(extra));
            startThread("container-" + n, firstRounds, () -> containerRound(extra));
            startThread("digest-" + n, firstRounds, () -> digestRound(extra));
            startThread("shred-" + n, firstRounds, () -> shredRound(shredFile));
            startThread("database-" + n, firstRounds, () -> databaseRound(database));
        }
        try {
            boolean all = firstRounds.await(FIRST_ROUND_LIMIT_S, TimeUnit.SECONDS);
            TestControl.report(all ? "busy" : "busy failed: not every thread finished a first round");
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void startThread(String name, CountDownLatch firstRounds, Round round) {
        Thread thread = new Thread(() -> {
            try {
                round.run();
                firstRounds.countDown();
                for (;;) {
                    round.run();
                }
            } catch (Exception e) {
                TestControl.report("busy failed in " + name + ": " + e);
            }
        }, "busy-" + name);
        thread.setDaemon(true);
        thread.start();
    }

    private static void transportRound(byte[] extra) {
        byte[] data = filler(TRANSPORT_BYTES);
        byte[] message = SecureTransportManager.transportEncrypt(data, extra);
        check(Arrays.equals(data, SecureTransportManager.transportDecrypt(message, extra)), "transport");
    }

    private static void containerRound(byte[] salt) {
        long key = NativeCrypto.keyCreate(salt, salt);
        try {
            byte[] data = filler(CONTAINER_BYTES);
            byte[] container = NativeCrypto.keyEncrypt(key, data, salt);
            check(Arrays.equals(data, NativeCrypto.keyDecrypt(key, container, salt)), "container");
        } finally {
            NativeCrypto.keyDestroy(key);
        }
    }

    private static void digestRound(byte[] salt) {
        long key = NativeCrypto.keyCreate(salt, null);
        try {
            byte[] data = filler(DIGEST_BYTES);
            byte[] digest = new byte[64];
            NativeCrypto.keyDigest(key, data, salt, digest);
            check(NativeCrypto.keyVerifyDigest(key, data, salt, digest), "digest");
        } finally {
            NativeCrypto.keyDestroy(key);
        }
    }

    private static void shredRound(Path file) throws IOException {
        Files.write(file, filler(SHRED_FILE_BYTES));
        int result = SecureTransportManager.shred(file.toString(), 1, null, null);
        check(result == SecureTransportManager.SHRED_DONE, "shred result " + result);
    }

    private static void databaseRound(Path file) throws SQLiteException {
        long db = NativeDb.dbOpen(file.toString(), NativeDb.OPEN_CREATE);
        try {
            NativeDb.dbExec(db, "CREATE TABLE IF NOT EXISTS work(id INTEGER PRIMARY KEY, body BLOB)");
            long insert = NativeDb.dbPrepare(db, "INSERT INTO work(body) VALUES(?)");
            try {
                NativeStmt.stmtBindBytes(insert, 1, filler(BLOB_BYTES));
                NativeStmt.stmtStep(insert);
            } finally {
                NativeStmt.stmtFinalize(insert);
            }
            long select = NativeDb.dbPrepare(db, "SELECT body FROM work");
            try {
                while (NativeStmt.stmtStep(select) == 1) {
                    check(NativeStmt.stmtColumnBytes(select, 0).length == BLOB_BYTES, "database");
                }
            } finally {
                NativeStmt.stmtFinalize(select);
            }
            NativeDb.dbExec(db, "DELETE FROM work");
        } finally {
            NativeDb.dbClose(db);
        }
    }

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new IllegalStateException(what + " gave a wrong result");
        }
    }

    private static byte[] filler(int size) {
        byte[] data = new byte[size];
        for (int i = 0; i < size; i++) {
            data[i] = (byte) (i * 31 + 7);
        }
        return data;
    }
}
