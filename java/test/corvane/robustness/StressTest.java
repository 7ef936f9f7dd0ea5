package corvane.robustness;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.ostrand.dbwire.NativeDb;
import com.ostrand.dbwire.NativeStmt;
import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import com.qovra.commons.crypt.ShredListener;
import corvane.testing.NativeLibrary;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicLong;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Long runs under load: 32 threads mixing every native on shared keys and connections; a million
 * failing decryptions of each kind with the process's resident memory flat; a million transport
 * round trips with the buffer pool at a steady size (seen as flat resident memory). Run with a
 * fixed, pre-touched Java heap so that resident memory follows the native side.
 */
class StressTest {
    private static final int THREADS = 32;
    private static final int ROUNDS = 150;
    private static final int SHARED_CONNECTIONS = 4;
    private static final int MILLION = 1_000_000;
    private static final int WARM_UP = 100_000;
    /** Growth of resident memory allowed after warm-up, in percent. */
    private static final double FLAT_PERCENT = 3.0;

    @TempDir static Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    // --- Resident memory

    /** The process's resident set size in kB, from /proc/self/status. */
    private static long residentKb() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        throw new IOException("no VmRSS line");
    }

    /** Runs work count times after a warm-up and checks that resident memory stayed flat meanwhile. */
    private static void holdsMemoryFlat(String what, int count, Runnable work) throws IOException {
        for (int i = 0; i < WARM_UP; i++) {
            work.run();
        }
        System.gc();
        long before = residentKb();
        long started = System.nanoTime();
        for (int i = WARM_UP; i < count; i++) {
            work.run();
        }
        long seconds = (System.nanoTime() - started) / 1_000_000_000L;
        System.gc();
        long after = residentKb();
        double growth = 100.0 * (after - before) / before;
        System.out.printf("%s: %d calls, resident %d kB after warm-up, %d kB at the end (%+.2f%%), %d s%n", what,
                count, before, after, growth, seconds);
        assertTrue(growth <= FLAT_PERCENT, what + ": resident memory grew by " + growth + "%");
    }

    @Test
    void aMillionFailingKeyDecryptionsAndTransportDecryptionsKeepMemoryFlat() throws IOException {
        long key = NativeCrypto.keyCreate(new byte[] {1, 2, 3}, null);
        try {
            // No container: bad magic, a cut header, a length past the data, a key number past the table.
            byte[][] containers = {
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                {3, 12, 1, 26, 26, 0},
                {3, 12, 1, 26, 26, 0, 0, 0, 0, 0, 0, 99},
                {3, 12, 1, 26, 26, (byte) 0xFF, (byte) 0xFF, 0, 0, 0, 0, 0},
            };
            int[] calls = {0};
            holdsMemoryFlat("failing keyDecrypt", MILLION, () -> {
                byte[] container = containers[calls[0]++ % containers.length];
                assertNull(NativeCrypto.keyDecrypt(key, container, null));
            });
        } finally {
            NativeCrypto.keyDestroy(key);
        }

        // Too short, a key number past the certificate's keys, a message cut inside its IV.
        byte[][] messages = {{0, 1}, {(byte) 0xFF, (byte) 0xFF, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 8, 1, 2, 3}};
        int[] calls = {0};
        holdsMemoryFlat("failing transportDecrypt", MILLION, () -> {
            byte[] message = messages[calls[0]++ % messages.length];
            assertThrows(RuntimeException.class, () -> SecureTransportManager.transportDecrypt(message, null));
        });
    }

    @Test
    void aMillionTransportRoundTripsKeepThePoolSteady() throws IOException {
        byte[] data = new byte[200];
        byte[] extra = {5, 6, 7};
        new Random(7).nextBytes(data);
        holdsMemoryFlat("transport round trips", MILLION, () -> {
            byte[] message = SecureTransportManager.transportEncrypt(data, extra);
            if (!Arrays.equals(data, SecureTransportManager.transportDecrypt(message, extra))) {
                throw new AssertionError("a round trip changed the data");
            }
        });
    }

    // --- 32 threads

    /** What every thread's derivations must give: computed once, before the threads start. */
    private static final class Expected {
        final byte[] aes128Key = new byte[16];
        final byte[] aes128Iv = new byte[16];
        final byte[] aes256Key = new byte[32];
        final byte[] aes256Iv = new byte[16];
        final byte[] desKey = new byte[24];
        final byte[] desIv = {1, 2, 3, 4, 0, 0, 0, 0};

        Expected(long key, byte[] data) {
            NativeCrypto.keyDeriveAes128(key, aes128Key, data, aes128Iv);
            NativeCrypto.keyDeriveAes256(key, aes256Key, data, aes256Iv);
            NativeCrypto.keyDeriveTripleDes(key, desKey, data, desIv);
        }
    }

    @Test
    void thirtyTwoThreadsMixEveryNativeOnSharedKeysAndConnections() throws Exception {
        long sharedKey = NativeCrypto.keyCreate("shared secret".getBytes(StandardCharsets.UTF_8), null);
        byte[] derivationData = {9, 9, 9};
        Expected expected = new Expected(sharedKey, derivationData);
        long[] connections = new long[SHARED_CONNECTIONS];
        for (int c = 0; c < SHARED_CONNECTIONS; c++) {
            connections[c] = NativeDb.dbOpen(directory.resolve("shared-" + c + ".db").toString(), NativeDb.OPEN_CREATE);
            NativeDb.dbExec(connections[c], "CREATE TABLE items(id INTEGER PRIMARY KEY, i, l, d, txt, bin, z, n)");
        }
        AtomicLong nativeCalls = new AtomicLong();
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        CountDownLatch start = new CountDownLatch(1);
        try {
            List<Future<?>> results = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                int thread = t;
                results.add(pool.submit(() -> {
                    start.await();
                    new Worker(thread, sharedKey, expected, derivationData, connections[thread % SHARED_CONNECTIONS],
                            nativeCalls).run();
                    return null;
                }));
            }
            start.countDown();
            for (Future<?> result : results) {
                result.get();
            }
        } finally {
            pool.shutdown();
            for (long connection : connections) {
                NativeDb.dbClose(connection);
            }
            NativeCrypto.keyDestroy(sharedKey);
        }
        System.out.printf("%d threads, %d rounds each, %d native calls, every result checked%n", THREADS, ROUNDS,
                nativeCalls.get());
    }

    /** One thread's mix: each round calls every native and checks every result. */
    private static final class Worker {
        private final int thread;
        private final long sharedKey;
        private final Expected expected;
        private final byte[] derivationData;
        private final long connection;
        private final AtomicLong nativeCalls;
        private final Random random;
        private long calls;

        Worker(int thread, long sharedKey, Expected expected, byte[] derivationData, long connection,
                AtomicLong nativeCalls) {
            this.thread = thread;
            this.sharedKey = sharedKey;
            this.expected = expected;
            this.derivationData = derivationData;
            this.connection = connection;
            this.nativeCalls = nativeCalls;
            this.random = new Random(thread);
        }

        void run() throws Exception {
            long ownKey = NativeCrypto.keyCreate(new byte[] {(byte) thread}, new byte[] {(byte) thread, 1});
            long ownConnection = NativeDb.dbOpen(directory.resolve("own-" + thread + ".db").toString(),
                    NativeDb.OPEN_CREATE);
            Path shredded = directory.resolve("shred-" + thread);
            calls += 3;
            try {
                NativeDb.dbExec(ownConnection, "CREATE TABLE o(x)");
                for (int round = 0; round < ROUNDS; round++) {
                    crypto(round, ownKey, shredded);
                    database(round, ownConnection);
                }
            } finally {
                NativeDb.dbClose(ownConnection);
                NativeCrypto.keyDestroy(ownKey);
                calls += 3;
                nativeCalls.addAndGet(calls);
            }
        }

        private void crypto(int round, long ownKey, Path shredded) throws IOException {
            byte[] data = new byte[random.nextInt(2000)];
            random.nextBytes(data);
            byte[] extra = {(byte) thread, (byte) round};

            byte[] message = SecureTransportManager.transportEncrypt(data, extra);
            assertArrayEquals(data, SecureTransportManager.transportDecrypt(message, extra));
            assertEquals(ProcessHandle.current().pid(), SecureTransportManager.transportProcessId());

            long key = round % 2 == 0 ? sharedKey : ownKey;
            byte[] salt = {(byte) round};
            assertArrayEquals(data, NativeCrypto.keyDecrypt(key, NativeCrypto.keyEncrypt(key, data, salt), salt));
            assertNull(NativeCrypto.keyDecrypt(key, extra, null));

            byte[] digest = new byte[48];
            NativeCrypto.keyDigest(key, data, salt, digest);
            assertTrue(NativeCrypto.keyVerifyDigest(key, data, salt, digest));
            digest[round % digest.length] ^= 1;
            assertFalse(NativeCrypto.keyVerifyDigest(key, data, salt, digest));

            byte[] keyOut = new byte[32];
            byte[] ivOut = new byte[16];
            NativeCrypto.keyDeriveAes128(sharedKey, keyOut, derivationData, ivOut);
            assertArrayEquals(expected.aes128Key, Arrays.copyOf(keyOut, 16));
            assertArrayEquals(expected.aes128Iv, ivOut);
            NativeCrypto.keyDeriveAes256(sharedKey, keyOut, derivationData, ivOut);
            assertArrayEquals(expected.aes256Key, keyOut);
            assertArrayEquals(expected.aes256Iv, ivOut);
            byte[] desIv = {1, 2, 3, 4, 0, 0, 0, 0};
            NativeCrypto.keyDeriveTripleDes(sharedKey, keyOut, derivationData, desIv);
            assertArrayEquals(expected.desKey, Arrays.copyOf(keyOut, 24));
            assertArrayEquals(expected.desIv, desIv);

            byte[] streamed = data.clone();
            NativeCrypto.keyApplyKeystream(key, streamed, round, true);
            NativeCrypto.keyApplyKeystream(key, streamed, round, false);
            assertArrayEquals(data, streamed);

            byte[] random32 = new byte[32];
            NativeCrypto.randomBytes(0, round % 3 == 0 ? null : extra, random32);
            assertFalse(Arrays.equals(new byte[32], random32));

            Files.write(shredded, new byte[1000]);
            int[] reports = {0};
            ShredListener listener = percent -> ++reports[0] > 0;
            assertEquals(0, SecureTransportManager.shred(shredded.toString(), 1, ShredListener.class, listener));
            assertEquals(1, reports[0]);
            byte[] overwritten = Files.readAllBytes(shredded);
            assertEquals(1000, overwritten.length);
            assertEquals((byte) 0xF6, overwritten[round % 1000]);
            calls += 22;
        }

        private void database(int round, long ownConnection) throws Exception {
            long id = thread * 1_000_000L + round;
            String text = "thread " + thread + " round " + round;
            byte[] bytes = new byte[1 + round % 50];
            random.nextBytes(bytes);

            long insert = NativeDb.dbPrepare(connection, "INSERT INTO items VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
            try {
                assertEquals(8, NativeStmt.stmtBindParameterCount(insert));
                assertEquals(0, NativeStmt.stmtColumnCount(insert));
                NativeStmt.stmtBindText(insert, 1, "wrong");
                NativeStmt.stmtClearBindings(insert);
                NativeStmt.stmtBindLong(insert, 1, id);
                NativeStmt.stmtBindInt(insert, 2, round);
                NativeStmt.stmtBindLong(insert, 3, id << 20);
                NativeStmt.stmtBindDouble(insert, 4, round + 0.5);
                NativeStmt.stmtBindText(insert, 5, text);
                NativeStmt.stmtBindBytes(insert, 6, bytes);
                NativeStmt.stmtBindZeroblob(insert, 7, round);
                NativeStmt.stmtBindNull(insert, 8);
                assertEquals(0, NativeStmt.stmtStep(insert));
                NativeStmt.stmtReset(insert);
            } finally {
                NativeStmt.stmtFinalize(insert);
            }
            NativeDb.dbExec(connection, "UPDATE items SET i = i + 1 WHERE id = " + id);
            assertTrue(NativeDb.dbChanges(connection) >= 0);
            assertTrue(NativeDb.dbGetAutocommit(connection));

            long blob = NativeDb.blobOpen(connection, "items", "bin", id);
            try {
                assertEquals(bytes.length, NativeDb.blobBytes(blob));
                NativeDb.blobWriteByte(connection, blob, 0, 0x1FF);
                assertEquals(0xFF, NativeDb.blobReadByte(connection, blob, 0));
                bytes[0] = (byte) 0xFF;
                byte[] back = new byte[bytes.length];
                NativeDb.blobReadBytes(connection, blob, 0, back, 0, back.length);
                assertArrayEquals(bytes, back);
                NativeDb.blobWriteBytes(connection, blob, 0, bytes, 0, bytes.length);
            } finally {
                NativeDb.blobClose(connection, blob);
            }

            long select = NativeDb.dbPrepare(connection, "SELECT id, i, l, d, txt, bin, z, n FROM items WHERE id = ?");
            try {
                NativeStmt.stmtBindLong(select, 1, id);
                assertEquals(8, NativeStmt.stmtColumnCount(select));
                assertEquals(1, NativeStmt.stmtStep(select));
                assertEquals("txt", NativeStmt.stmtColumnName(select, 4));
                assertEquals(id, NativeStmt.stmtColumnLong(select, 0));
                assertEquals(round + 1, NativeStmt.stmtColumnInt(select, 1));
                assertEquals(id << 20, NativeStmt.stmtColumnLong(select, 2));
                assertEquals(round + 0.5, NativeStmt.stmtColumnDouble(select, 3));
                assertEquals(text, NativeStmt.stmtColumnText(select, 4));
                assertArrayEquals(bytes, NativeStmt.stmtColumnBytes(select, 5));
                assertEquals(4, NativeStmt.stmtColumnType(select, 6));
                assertBytes(round == 0 ? null : new byte[round], NativeStmt.stmtColumnBytes(select, 6));
                assertEquals(5, NativeStmt.stmtColumnType(select, 7));
                assertEquals(0, NativeStmt.stmtStep(select));
            } finally {
                NativeStmt.stmtFinalize(select);
            }

            NativeDb.dbExec(ownConnection, "INSERT INTO o VALUES(" + round + ")");
            assertEquals(1, NativeDb.dbChanges(ownConnection));
            calls += 38;
        }
    }

    /** Null, or the same bytes as expected. */
    private static void assertBytes(byte[] expected, byte[] actual) {
        if (expected == null) {
            assertNull(actual);
        } else {
            assertArrayEquals(expected, actual);
        }
    }
}
