package corvane.robustness;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.ostrand.dbwire.NativeDb;
import com.ostrand.dbwire.NativeStmt;
import com.ostrand.dbwire.SQLiteException;
import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import com.qovra.commons.crypt.ShredListener;
import corvane.testing.NativeLibrary;
import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.function.Consumer;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Bad input through every one of the 48 natives: null, empty, too short, very large (64 MiB),
 * negative offsets and lengths, slices past the end, output arrays too short, and handles of 0. Each
 * case gets the result its native promises or a clear Java exception, and the VM lives on (the run's
 * JNI checks must stay quiet too).
 */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class BadInputTest {
    private static final int LARGE = 64 << 20;
    private static final byte[] SMALL = {1, 2, 3};

    @TempDir static Path directory;
    private long key;
    private long db;
    private long blob;
    private final List<Case> cases = new ArrayList<>();

    /** The call of one case. */
    @FunctionalInterface
    interface Call {
        Object run() throws Throwable;
    }

    /** One native given one kind of bad input, and what must come of it. */
    static final class Case {
        final String nativeName;
        final String input;
        final Call call;
        final Consumer<Call> outcome;

        Case(String nativeName, String input, Call call, Consumer<Call> outcome) {
            this.nativeName = nativeName;
            this.input = input;
            this.call = call;
            this.outcome = outcome;
        }

        @Override
        public String toString() {
            return nativeName + ": " + input;
        }
    }

    private static Consumer<Call> raises(Class<? extends Throwable> type) {
        return call -> assertThrows(type, call::run);
    }

    private static Consumer<Call> raises(Class<? extends Throwable> type, String messageStart) {
        return call -> {
            Throwable thrown = assertThrows(type, call::run);
            assertTrue(String.valueOf(thrown.getMessage()).startsWith(messageStart),
                    () -> "message: " + thrown.getMessage());
        };
    }

    private static Consumer<Call> returns(Consumer<Object> check) {
        return call -> {
            Object result;
            try {
                result = call.run();
            } catch (Throwable unexpected) {
                throw new AssertionError("unexpected " + unexpected, unexpected);
            }
            check.accept(result);
        };
    }

    private static Consumer<Call> completes() {
        return returns(result -> {});
    }

    private void add(String nativeName, String input, Call call, Consumer<Call> outcome) {
        cases.add(new Case(nativeName, input, call, outcome));
    }

    private static byte[] large() {
        byte[] bytes = new byte[LARGE];
        for (int i = 0; i < bytes.length; i += 4099) {
            bytes[i] = (byte) i;
        }
        return bytes;
    }

    private static int lengthOf(Object array) {
        return ((byte[]) array).length;
    }

    @BeforeAll
    void openFixtures() throws Exception {
        NativeLibrary.load();
        key = NativeCrypto.keyCreate(new byte[] {9, 8, 7}, null);
        db = NativeDb.dbOpen(directory.resolve("bad-input.db").toString(), NativeDb.OPEN_CREATE);
        NativeDb.dbExec(db, "CREATE TABLE b(id INTEGER PRIMARY KEY, data BLOB);"
                + "INSERT INTO b VALUES(1, X'0001020304050607');"
                + "CREATE TABLE t(a, b)");
        blob = NativeDb.blobOpen(db, "b", "data", 1);
        addTransportCases();
        addCryptoCases();
        addConnectionCases();
        addBlobCases();
        addStatementCases();
    }

    @AfterAll
    void closeFixtures() throws Exception {
        NativeDb.blobClose(db, blob);
        NativeDb.dbClose(db);
        NativeCrypto.keyDestroy(key);
    }

    Stream<Case> allCases() {
        return cases.stream();
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("allCases")
    void badInputGetsItsPromisedAnswer(Case c) {
        c.outcome.accept(c.call);
    }

    @Test
    void everyNativeOfTheFourClassesHasCases() {
        Set<String> natives = new TreeSet<>();
        for (Class<?> type : List.of(SecureTransportManager.class, NativeCrypto.class, NativeDb.class,
                     NativeStmt.class)) {
            for (Method method : type.getDeclaredMethods()) {
                if (Modifier.isNative(method.getModifiers())) {
                    natives.add(method.getName());
                }
            }
        }
        assertEquals(48, natives.size());
        Set<String> covered = cases.stream().map(c -> c.nativeName).collect(Collectors.toCollection(TreeSet::new));
        assertEquals(natives, covered);
    }

    @Test
    void theNativesStillWorkAfterAllOfIt() throws Exception {
        byte[] data = {4, 5, 6};
        assertArrayEquals(data,
                SecureTransportManager.transportDecrypt(SecureTransportManager.transportEncrypt(data, null), null));
        assertArrayEquals(data, NativeCrypto.keyDecrypt(key, NativeCrypto.keyEncrypt(key, data, null), null));
        assertEquals(8, NativeDb.blobBytes(blob));
    }

    // --- SecureTransportManager

    private void addTransportCases() {
        String encrypt = "transportEncrypt";
        add(encrypt, "null data", () -> SecureTransportManager.transportEncrypt(null, SMALL),
                raises(NullPointerException.class));
        add(encrypt, "empty data", () -> SecureTransportManager.transportEncrypt(new byte[0], null),
                returns(message -> assertEquals(12, lengthOf(message))));
        add(encrypt, "64 MiB data", () -> SecureTransportManager.transportEncrypt(large(), SMALL),
                returns(message -> assertEquals(LARGE + 12, lengthOf(message))));
        add(encrypt, "64 MiB extra bytes", () -> {
            byte[] extra = large();
            byte[] message = SecureTransportManager.transportEncrypt(SMALL, extra);
            assertArrayEquals(SMALL, SecureTransportManager.transportDecrypt(message, extra));
            return null;
        }, completes());
        add(encrypt, "empty extra bytes act as none", () -> {
            byte[] message = SecureTransportManager.transportEncrypt(SMALL, new byte[0]);
            assertArrayEquals(SMALL, SecureTransportManager.transportDecrypt(message, null));
            return null;
        }, completes());

        String decrypt = "transportDecrypt";
        add(decrypt, "null message", () -> SecureTransportManager.transportDecrypt(null, null),
                raises(NullPointerException.class));
        add(decrypt, "empty message", () -> SecureTransportManager.transportDecrypt(new byte[0], null),
                raises(RuntimeException.class));
        add(decrypt, "3 bytes", () -> SecureTransportManager.transportDecrypt(new byte[3], null),
                raises(RuntimeException.class));
        add(decrypt, "IV cut short", () -> SecureTransportManager.transportDecrypt(new byte[] {0, 0, 8, 1, 2, 0}, null),
                raises(RuntimeException.class));
        add(decrypt, "key number past the certificate's keys",
                () -> SecureTransportManager.transportDecrypt(new byte[] {(byte) 0xFF, (byte) 0xFF, 8, 0, 0, 0, 0, 0, 0,
                        0, 0, 0}, null),
                raises(RuntimeException.class, "Invalid key number"));
        add(decrypt, "IV length 0",
                () -> SecureTransportManager.transportDecrypt(new byte[20], null),
                raises(RuntimeException.class, "Invalid IV Size, need 8, got 0"));
        add(decrypt, "pad count past the data", () -> {
            byte[] message = SecureTransportManager.transportEncrypt(SMALL, null);
            message[message.length - 1] = 9;
            return SecureTransportManager.transportDecrypt(message, null);
        }, raises(RuntimeException.class));
        add(decrypt, "64 MiB of zeros", () -> SecureTransportManager.transportDecrypt(new byte[LARGE], null),
                raises(RuntimeException.class));
        add(decrypt, "other extra bytes", () -> {
            byte[] message = SecureTransportManager.transportEncrypt(new byte[32], SMALL);
            return SecureTransportManager.transportDecrypt(message, new byte[] {7});
        }, returns(plain -> {
            assertEquals(32, lengthOf(plain));
            assertFalse(Arrays.equals(new byte[32], (byte[]) plain));
        }));

        add("transportProcessId", "no arguments", SecureTransportManager::transportProcessId,
                returns(id -> assertEquals(ProcessHandle.current().pid(), ((Integer) id).longValue())));

        String shred = "shred";
        add(shred, "null path", () -> SecureTransportManager.shred(null, 1, null, null),
                raises(NullPointerException.class));
        add(shred, "empty path", () -> SecureTransportManager.shred("", 1, null, null), returns(r -> assertEquals(2, r)));
        add(shred, "a folder", () -> SecureTransportManager.shred(directory.toString(), 1, null, null),
                returns(r -> assertEquals(21, r)));
        add(shred, "wildcards", () -> SecureTransportManager.shred(directory.resolve("*").toString(), 1, null, null),
                returns(r -> assertEquals(2, r)));
        add(shred, "64 MiB path", () -> SecureTransportManager.shred("/" + "a".repeat(LARGE), 1, null, null),
                returns(r -> assertEquals(36, r)));
        add(shred, "negative passes on an empty file", () -> {
            Path empty = Files.createFile(directory.resolve("empty-" + System.nanoTime()));
            return SecureTransportManager.shred(empty.toString(), -1, null, null);
        }, returns(r -> assertEquals(0, r)));
        add(shred, "listener of another class", () -> {
            ShredListener listener = percent -> true;
            return SecureTransportManager.shred(tenByteFile().toString(), 1, Runnable.class, listener);
        }, raises(IllegalArgumentException.class));
        add(shred, "null listener class", () -> {
            ShredListener listener = percent -> true;
            return SecureTransportManager.shred(tenByteFile().toString(), 1, null, listener);
        }, raises(NullPointerException.class));
    }

    private Path tenByteFile() throws IOException {
        Path file = directory.resolve("ten-" + System.nanoTime());
        Files.write(file, new byte[10]);
        return file;
    }

    // --- NativeCrypto

    private void addCryptoCases() {
        add("keyCreate", "null secret", () -> NativeCrypto.keyCreate(null, SMALL), raises(NullPointerException.class));
        add("keyCreate", "empty secret and empty salt", () -> {
            long made = NativeCrypto.keyCreate(new byte[0], new byte[0]);
            NativeCrypto.keyDestroy(made);
            return made;
        }, returns(handle -> assertNotEquals(0L, handle)));
        add("keyCreate", "64 MiB secret", () -> {
            long made = NativeCrypto.keyCreate(large(), null);
            NativeCrypto.keyDestroy(made);
            return made;
        }, returns(handle -> assertNotEquals(0L, handle)));

        add("keyDestroy", "handle 0", () -> {
            NativeCrypto.keyDestroy(0);
            return null;
        }, completes());

        add("randomBytes", "null out", () -> {
            NativeCrypto.randomBytes(key, SMALL, null);
            return null;
        }, raises(NullPointerException.class));
        add("randomBytes", "empty out, empty seed, handle 0", () -> {
            NativeCrypto.randomBytes(0, new byte[0], new byte[0]);
            return null;
        }, completes());
        add("randomBytes", "64 MiB out and seed", () -> {
            byte[] out = new byte[LARGE];
            NativeCrypto.randomBytes(key, large(), out);
            return out;
        }, returns(out -> assertFalse(Arrays.equals(new byte[4096], Arrays.copyOfRange((byte[]) out, LARGE - 4096, LARGE)))));

        add("keyDigest", "null data", () -> {
            NativeCrypto.keyDigest(key, null, null, new byte[16]);
            return null;
        }, raises(NullPointerException.class));
        add("keyDigest", "null out", () -> {
            NativeCrypto.keyDigest(key, SMALL, null, null);
            return null;
        }, raises(NullPointerException.class));
        add("keyDigest", "handle 0", () -> {
            NativeCrypto.keyDigest(0, SMALL, null, new byte[16]);
            return null;
        }, raises(NullPointerException.class));
        add("keyDigest", "empty data and out", () -> {
            NativeCrypto.keyDigest(key, new byte[0], new byte[0], new byte[0]);
            return null;
        }, completes());
        add("keyDigest", "64 MiB data and out", () -> {
            byte[] out = new byte[LARGE];
            NativeCrypto.keyDigest(key, large(), SMALL, out);
            return out;
        }, returns(out -> assertFalse(Arrays.equals(new byte[64], Arrays.copyOfRange((byte[]) out, LARGE - 64, LARGE)))));

        add("keyVerifyDigest", "null expected", () -> NativeCrypto.keyVerifyDigest(key, SMALL, null, null),
                raises(NullPointerException.class));
        add("keyVerifyDigest", "handle 0", () -> NativeCrypto.keyVerifyDigest(0, SMALL, null, SMALL),
                raises(NullPointerException.class));
        add("keyVerifyDigest", "empty expected", () -> NativeCrypto.keyVerifyDigest(key, new byte[0], null, new byte[0]),
                returns(r -> assertEquals(true, r)));
        add("keyVerifyDigest", "64 MiB expected of zeros", () -> NativeCrypto.keyVerifyDigest(key, SMALL, null,
                new byte[LARGE]), returns(r -> assertEquals(false, r)));

        addDerivationCases("keyDeriveAes128", 16, 16, (keyOut, data, ivOut) -> NativeCrypto.keyDeriveAes128(key, keyOut,
                data, ivOut), (keyOut, ivOut) -> NativeCrypto.keyDeriveAes128(0, keyOut, null, ivOut));
        addDerivationCases("keyDeriveAes256", 32, 16, (keyOut, data, ivOut) -> NativeCrypto.keyDeriveAes256(key, keyOut,
                data, ivOut), (keyOut, ivOut) -> NativeCrypto.keyDeriveAes256(0, keyOut, null, ivOut));
        addDerivationCases("keyDeriveTripleDes", 24, 8, (keyOut, data, ivOut) -> NativeCrypto.keyDeriveTripleDes(key,
                keyOut, data, ivOut), (keyOut, ivOut) -> NativeCrypto.keyDeriveTripleDes(0, keyOut, null, ivOut));

        add("keyEncrypt", "null data", () -> NativeCrypto.keyEncrypt(key, null, null), raises(NullPointerException.class));
        add("keyEncrypt", "handle 0", () -> NativeCrypto.keyEncrypt(0, SMALL, null), raises(NullPointerException.class));
        add("keyEncrypt", "empty data and salt", () -> NativeCrypto.keyEncrypt(key, new byte[0], new byte[0]),
                returns(container -> assertEquals(12, lengthOf(container))));
        add("keyEncrypt", "64 MiB data", () -> {
            byte[] data = large();
            byte[] container = NativeCrypto.keyEncrypt(key, data, SMALL);
            assertEquals(LARGE + 12, container.length);
            assertArrayEquals(data, NativeCrypto.keyDecrypt(key, container, SMALL));
            return null;
        }, completes());

        add("keyDecrypt", "null data", () -> NativeCrypto.keyDecrypt(key, null, null), raises(NullPointerException.class));
        add("keyDecrypt", "handle 0", () -> NativeCrypto.keyDecrypt(0, SMALL, null), raises(NullPointerException.class));
        byte[] magic = {3, 12, 1, 26, 26};
        add("keyDecrypt", "empty data", () -> NativeCrypto.keyDecrypt(key, new byte[0], null), returns(r -> assertNull(r)));
        add("keyDecrypt", "magic only", () -> NativeCrypto.keyDecrypt(key, magic, null), returns(r -> assertNull(r)));
        add("keyDecrypt", "length past the data", () -> NativeCrypto.keyDecrypt(key, new byte[] {3, 12, 1, 26, 26, 0, 0,
                0, 0x7F, (byte) 0xFF, (byte) 0xFF, (byte) 0xFF}, null), returns(r -> assertNull(r)));
        add("keyDecrypt", "key number past the table", () -> NativeCrypto.keyDecrypt(key, new byte[] {3, 12, 1, 26, 26,
                (byte) 0xFF, (byte) 0xFF, 0, 0, 0, 0, 0}, null), returns(r -> assertNull(r)));
        add("keyDecrypt", "64 MiB of zeros", () -> NativeCrypto.keyDecrypt(key, new byte[LARGE], null),
                returns(r -> assertNull(r)));

        add("keyApplyKeystream", "null data", () -> {
            NativeCrypto.keyApplyKeystream(key, null, 0, true);
            return null;
        }, raises(NullPointerException.class));
        add("keyApplyKeystream", "handle 0", () -> {
            NativeCrypto.keyApplyKeystream(0, SMALL.clone(), 0, true);
            return null;
        }, raises(NullPointerException.class));
        add("keyApplyKeystream", "empty data", () -> {
            NativeCrypto.keyApplyKeystream(key, new byte[0], -1, false);
            return null;
        }, completes());
        add("keyApplyKeystream", "64 MiB there and back, negative counter", () -> {
            byte[] data = large();
            byte[] original = data.clone();
            NativeCrypto.keyApplyKeystream(key, data, Long.MIN_VALUE, true);
            assertFalse(Arrays.equals(original, data));
            NativeCrypto.keyApplyKeystream(key, data, Long.MIN_VALUE, false);
            assertArrayEquals(original, data);
            return null;
        }, completes());
    }

    @FunctionalInterface
    interface Derivation {
        void derive(byte[] keyOut, byte[] data, byte[] ivOut);
    }

    @FunctionalInterface
    interface DerivationWithoutKey {
        void derive(byte[] keyOut, byte[] ivOut);
    }

    private void addDerivationCases(String name, int keyBytes, int ivBytes, Derivation derivation,
            DerivationWithoutKey withHandleZero) {
        add(name, "null keyOut", () -> {
            derivation.derive(null, SMALL, new byte[ivBytes]);
            return null;
        }, raises(NullPointerException.class));
        add(name, "null ivOut", () -> {
            derivation.derive(new byte[keyBytes], SMALL, null);
            return null;
        }, raises(NullPointerException.class));
        add(name, "handle 0", () -> {
            withHandleZero.derive(new byte[keyBytes], new byte[ivBytes]);
            return null;
        }, raises(NullPointerException.class));
        add(name, "keyOut one byte short", () -> {
            byte[] keyOut = new byte[keyBytes - 1];
            byte[] ivOut = new byte[ivBytes];
            try {
                derivation.derive(keyOut, null, ivOut);
            } finally {
                assertArrayEquals(new byte[keyBytes - 1], keyOut);
                assertArrayEquals(new byte[ivBytes], ivOut);
            }
            return null;
        }, raises(ArrayIndexOutOfBoundsException.class));
        add(name, "ivOut one byte short", () -> {
            derivation.derive(new byte[keyBytes], null, new byte[ivBytes - 1]);
            return null;
        }, raises(ArrayIndexOutOfBoundsException.class));
        add(name, "64 MiB data and outputs", () -> {
            byte[] keyOut = new byte[LARGE];
            byte[] ivOut = new byte[LARGE];
            derivation.derive(keyOut, large(), ivOut);
            // Only the derivation's own bytes are written.
            assertArrayEquals(new byte[LARGE - keyBytes], Arrays.copyOfRange(keyOut, keyBytes, LARGE));
            assertArrayEquals(new byte[LARGE - ivBytes], Arrays.copyOfRange(ivOut, ivBytes, LARGE));
            return null;
        }, completes());
    }

    // --- NativeDb: connections

    private void addConnectionCases() {
        add("dbOpen", "null path", () -> NativeDb.dbOpen(null, 1), raises(NullPointerException.class));
        add("dbOpen", "a folder", () -> NativeDb.dbOpen(directory.toString(), 0), raises(SQLiteException.class,
                "sqlite3_open_v2(\"" + directory + "\",flags=2) failed"));
        add("dbOpen", "missing file, negative flags create it", () -> {
            long made = NativeDb.dbOpen(directory.resolve("negative-flags.db").toString(), -1);
            NativeDb.dbClose(made);
            return Files.exists(directory.resolve("negative-flags.db"));
        }, returns(exists -> assertEquals(true, exists)));
        add("dbOpen", "2,048-byte path", () -> NativeDb.dbOpen("/" + "p".repeat(2047), 1),
                raises(SQLiteException.class, "File '/ppp"));
        add("dbOpen", "64 MiB path", () -> NativeDb.dbOpen("/" + "p".repeat(LARGE), 1),
                raises(SQLiteException.class, "File '/ppp"));

        add("dbClose", "handle 0", () -> {
            NativeDb.dbClose(0);
            return null;
        }, raises(NullPointerException.class));
        add("dbClose", "a statement still open", () -> {
            long stmt = NativeDb.dbPrepare(db, "SELECT 1");
            try {
                NativeDb.dbClose(db);
            } finally {
                NativeStmt.stmtFinalize(stmt);
            }
            return null;
        }, raises(SQLiteException.class, "sqlite3_close failed with 5"));

        add("dbGetAutocommit", "handle 0", () -> NativeDb.dbGetAutocommit(0), raises(NullPointerException.class));
        add("dbChanges", "handle 0", () -> NativeDb.dbChanges(0), raises(NullPointerException.class));

        add("dbExec", "null text", () -> {
            NativeDb.dbExec(db, null);
            return null;
        }, raises(NullPointerException.class));
        add("dbExec", "handle 0", () -> {
            NativeDb.dbExec(0, "SELECT 1");
            return null;
        }, raises(NullPointerException.class));
        add("dbExec", "empty text", () -> {
            NativeDb.dbExec(db, "");
            return null;
        }, completes());
        add("dbExec", "not SQL", () -> {
            NativeDb.dbExec(db, "this is not SQL");
            return null;
        }, raises(SQLiteException.class, "(near \"this\""));
        add("dbExec", "64 MiB of comment", () -> {
            NativeDb.dbExec(db, "SELECT 1; --" + "c".repeat(LARGE));
            return NativeDb.dbGetAutocommit(db);
        }, returns(autocommit -> assertEquals(true, autocommit)));

        add("dbPrepare", "null text", () -> NativeDb.dbPrepare(db, null), raises(NullPointerException.class));
        add("dbPrepare", "handle 0", () -> NativeDb.dbPrepare(0, "SELECT 1"), raises(NullPointerException.class));
        add("dbPrepare", "empty text", () -> NativeDb.dbPrepare(db, ""), returns(stmt -> assertEquals(0L, stmt)));
        add("dbPrepare", "not SQL", () -> NativeDb.dbPrepare(db, "SELEKT"),
                raises(SQLiteException.class, "sqlite3_prepare_v2(\"SELEKT\") failed"));
        add("dbPrepare", "64 MiB text literal", () -> {
            long stmt = NativeDb.dbPrepare(db, "SELECT length('" + "x".repeat(LARGE) + "')");
            try {
                assertEquals(1, NativeStmt.stmtStep(stmt));
                return NativeStmt.stmtColumnLong(stmt, 0);
            } finally {
                NativeStmt.stmtFinalize(stmt);
            }
        }, returns(length -> assertEquals((long) LARGE, length)));
    }

    // --- NativeDb: blobs

    private void addBlobCases() {
        add("blobOpen", "null table", () -> NativeDb.blobOpen(db, null, "data", 1), raises(NullPointerException.class));
        add("blobOpen", "null column", () -> NativeDb.blobOpen(db, "b", null, 1), raises(NullPointerException.class));
        add("blobOpen", "handle 0", () -> NativeDb.blobOpen(0, "b", "data", 1), raises(NullPointerException.class));
        add("blobOpen", "empty names", () -> NativeDb.blobOpen(db, "", "", 1),
                raises(SQLiteException.class, "sqlite3_blob_create(, ) failed"));
        add("blobOpen", "negative rowid", () -> NativeDb.blobOpen(db, "b", "data", -1),
                raises(SQLiteException.class, "sqlite3_blob_create(b, data) failed"));
        add("blobOpen", "64 MiB table name", () -> NativeDb.blobOpen(db, "t".repeat(LARGE), "data", 1),
                raises(SQLiteException.class, "sqlite3_blob_create(ttt"));

        add("blobClose", "blob handle 0", () -> {
            NativeDb.blobClose(db, 0);
            return null;
        }, raises(NullPointerException.class));
        add("blobBytes", "handle 0", () -> NativeDb.blobBytes(0), raises(NullPointerException.class));

        add("blobWriteByte", "negative offset", () -> {
            NativeDb.blobWriteByte(db, blob, -1, 1);
            return null;
        }, raises(SQLiteException.class, "sqlite3_blob_write failed"));
        add("blobWriteByte", "offset at the end", () -> {
            NativeDb.blobWriteByte(db, blob, 8, 1);
            return null;
        }, raises(SQLiteException.class, "sqlite3_blob_write failed"));
        add("blobWriteByte", "handle 0", () -> {
            NativeDb.blobWriteByte(db, 0, 0, 1);
            return null;
        }, raises(NullPointerException.class));
        add("blobReadByte", "negative offset", () -> NativeDb.blobReadByte(db, blob, -1),
                raises(SQLiteException.class, "sqlite3_blob_read failed"));
        add("blobReadByte", "offset at the end", () -> NativeDb.blobReadByte(db, blob, 8),
                raises(SQLiteException.class, "sqlite3_blob_read failed"));
        add("blobReadByte", "handle 0", () -> NativeDb.blobReadByte(db, 0, 0), raises(NullPointerException.class));

        addSliceCases("blobWriteBytes", (blobOffset, data, offset, length) -> NativeDb.blobWriteBytes(db, blob, blobOffset,
                data, offset, length));
        addSliceCases("blobReadBytes", (blobOffset, data, offset, length) -> NativeDb.blobReadBytes(db, blob, blobOffset,
                data, offset, length));
    }

    @FunctionalInterface
    interface SliceCall {
        void run(int blobOffset, byte[] data, int dataOffset, int length) throws SQLiteException;
    }

    private void addSliceCases(String name, SliceCall slice) {
        add(name, "null array", () -> {
            slice.run(0, null, 0, 1);
            return null;
        }, raises(NullPointerException.class));
        int[][] outside = {{-1, 1}, {0, -1}, {2, 3}, {5, 0}, {Integer.MAX_VALUE, 2}, {1, Integer.MAX_VALUE},
                {Integer.MIN_VALUE, 0}};
        for (int[] s : outside) {
            add(name, "slice " + s[0] + "+" + s[1] + " of 4 bytes", () -> {
                byte[] data = {5, 5, 5, 5};
                try {
                    slice.run(0, data, s[0], s[1]);
                } finally {
                    assertArrayEquals(new byte[] {5, 5, 5, 5}, data);
                }
                return null;
            }, raises(ArrayIndexOutOfBoundsException.class));
        }
        add(name, "negative blob offset", () -> {
            slice.run(-1, new byte[4], 0, 4);
            return null;
        }, raises(SQLiteException.class, "sqlite3_blob_"));
        add(name, "range past the blob's end, 64 MiB array", () -> {
            byte[] data = new byte[LARGE];
            data[LARGE - 1] = 7;
            try {
                slice.run(0, data, 0, LARGE);
            } finally {
                assertEquals(7, data[LARGE - 1]);
                assertEquals(0, data[0]);
            }
            return null;
        }, raises(SQLiteException.class, "sqlite3_blob_"));
        add(name, "empty slice at the array's end", () -> {
            slice.run(8, new byte[4], 4, 0);
            return null;
        }, completes());
        add(name, "handle 0", () -> {
            if (name.startsWith("blobWrite")) {
                NativeDb.blobWriteBytes(db, 0, 0, new byte[1], 0, 1);
            } else {
                NativeDb.blobReadBytes(db, 0, 0, new byte[1], 0, 1);
            }
            return null;
        }, raises(NullPointerException.class));
    }

    // --- NativeStmt

    @FunctionalInterface
    interface StatementUse {
        Object use(long stmt) throws Throwable;
    }

    /** Prepares sql, runs use on it and finalizes it whatever happens. */
    private Call onStatement(String sql, StatementUse use) {
        return () -> {
            long stmt = NativeDb.dbPrepare(db, sql);
            try {
                return use.use(stmt);
            } finally {
                NativeStmt.stmtFinalize(stmt);
            }
        };
    }

    private void addStatementCases() {
        String[] handleNatives = {"stmtReset", "stmtClearBindings", "stmtBindParameterCount", "stmtColumnCount",
                "stmtFinalize", "stmtBindZeroblob", "stmtBindInt", "stmtBindLong", "stmtBindDouble", "stmtBindText",
                "stmtBindNull", "stmtBindBytes", "stmtColumnInt", "stmtColumnName", "stmtColumnText",
                "stmtColumnBytes", "stmtColumnType", "stmtColumnLong", "stmtColumnDouble", "stmtStep"};
        Call[] withHandleZero = {
            () -> { NativeStmt.stmtReset(0); return null; },
            () -> { NativeStmt.stmtClearBindings(0); return null; },
            () -> NativeStmt.stmtBindParameterCount(0),
            () -> NativeStmt.stmtColumnCount(0),
            () -> { NativeStmt.stmtFinalize(0); return null; },
            () -> { NativeStmt.stmtBindZeroblob(0, 1, 1); return null; },
            () -> { NativeStmt.stmtBindInt(0, 1, 1); return null; },
            () -> { NativeStmt.stmtBindLong(0, 1, 1); return null; },
            () -> { NativeStmt.stmtBindDouble(0, 1, 1); return null; },
            () -> { NativeStmt.stmtBindText(0, 1, "x"); return null; },
            () -> { NativeStmt.stmtBindNull(0, 1); return null; },
            () -> { NativeStmt.stmtBindBytes(0, 1, SMALL); return null; },
            () -> NativeStmt.stmtColumnInt(0, 0),
            () -> NativeStmt.stmtColumnName(0, 0),
            () -> NativeStmt.stmtColumnText(0, 0),
            () -> NativeStmt.stmtColumnBytes(0, 0),
            () -> NativeStmt.stmtColumnType(0, 0),
            () -> NativeStmt.stmtColumnLong(0, 0),
            () -> NativeStmt.stmtColumnDouble(0, 0),
            () -> NativeStmt.stmtStep(0),
        };
        for (int i = 0; i < handleNatives.length; i++) {
            add(handleNatives[i], "handle 0", withHandleZero[i], raises(NullPointerException.class));
        }

        // Parameter indexes 0, -1 and one past the last.
        for (int index : new int[] {0, -1, 3}) {
            String input = "parameter index " + index;
            add("stmtBindZeroblob", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindZeroblob(s, index, 1);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_zeroblob failed ("));
            add("stmtBindInt", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindInt(s, index, 1);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_int failed"));
            add("stmtBindLong", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindLong(s, index, 1);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_int64 failed"));
            add("stmtBindDouble", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindDouble(s, index, 1);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_double failed"));
            add("stmtBindText", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindText(s, index, "x");
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_text/null failed"));
            add("stmtBindNull", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindNull(s, index);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_null failed"));
            add("stmtBindBytes", input, onStatement("SELECT ?, ?", s -> {
                NativeStmt.stmtBindBytes(s, index, SMALL);
                return null;
            }), raises(SQLiteException.class, "sqlite3_bind_bytes/null failed"));
        }

        add("stmtBindZeroblob", "negative length", onStatement("SELECT length(?)", s -> {
            NativeStmt.stmtBindZeroblob(s, 1, -5);
            NativeStmt.stmtStep(s);
            return NativeStmt.stmtColumnInt(s, 0);
        }), returns(length -> assertEquals(0, length)));
        add("stmtBindText", "null and empty bind NULL", onStatement("SELECT typeof(?), typeof(?)", s -> {
            NativeStmt.stmtBindText(s, 1, null);
            NativeStmt.stmtBindText(s, 2, "");
            NativeStmt.stmtStep(s);
            return NativeStmt.stmtColumnText(s, 0) + "," + NativeStmt.stmtColumnText(s, 1);
        }), returns(types -> assertEquals("null,null", types)));
        add("stmtBindText", "64 MiB text", onStatement("SELECT length(?)", s -> {
            NativeStmt.stmtBindText(s, 1, "y".repeat(LARGE));
            NativeStmt.stmtStep(s);
            return NativeStmt.stmtColumnLong(s, 0);
        }), returns(length -> assertEquals((long) LARGE, length)));
        add("stmtBindBytes", "null and empty bind NULL", onStatement("SELECT typeof(?), typeof(?)", s -> {
            NativeStmt.stmtBindBytes(s, 1, null);
            NativeStmt.stmtBindBytes(s, 2, new byte[0]);
            NativeStmt.stmtStep(s);
            return NativeStmt.stmtColumnText(s, 0) + "," + NativeStmt.stmtColumnText(s, 1);
        }), returns(types -> assertEquals("null,null", types)));
        add("stmtBindBytes", "64 MiB bytes, read back", onStatement("SELECT ?", s -> {
            byte[] data = large();
            NativeStmt.stmtBindBytes(s, 1, data);
            NativeStmt.stmtStep(s);
            assertArrayEquals(data, NativeStmt.stmtColumnBytes(s, 0));
            return null;
        }), completes());

        // Column indexes -1 and one past the last, with and without a current row.
        for (int column : new int[] {-1, 2}) {
            String input = "column " + column;
            add("stmtColumnInt", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnInt(s, column);
            }), returns(v -> assertEquals(0, v)));
            add("stmtColumnLong", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnLong(s, column);
            }), returns(v -> assertEquals(0L, v)));
            add("stmtColumnDouble", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnDouble(s, column);
            }), returns(v -> assertEquals(0.0, v)));
            add("stmtColumnText", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnText(s, column);
            }), returns(v -> assertNull(v)));
            add("stmtColumnName", input, onStatement("SELECT 7, 8", s -> NativeStmt.stmtColumnName(s, column)),
                    returns(v -> assertNull(v)));
            add("stmtColumnBytes", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnBytes(s, column);
            }), returns(v -> assertNull(v)));
            add("stmtColumnType", input, onStatement("SELECT 7, 8", s -> {
                NativeStmt.stmtStep(s);
                return NativeStmt.stmtColumnType(s, column);
            }), returns(v -> assertEquals(5, v)));
        }
        add("stmtColumnText", "no current row", onStatement("SELECT 7", s -> NativeStmt.stmtColumnText(s, 0)),
                returns(v -> assertNull(v)));
        add("stmtColumnBytes", "64 MiB zeroblob", onStatement("SELECT zeroblob(" + LARGE + ")", s -> {
            NativeStmt.stmtStep(s);
            return NativeStmt.stmtColumnBytes(s, 0);
        }), returns(v -> assertArrayEquals(new byte[LARGE], (byte[]) v)));

        add("stmtBindParameterCount", "a statement without parameters",
                onStatement("SELECT 1", NativeStmt::stmtBindParameterCount), returns(n -> assertEquals(0, n)));
        add("stmtColumnCount", "a statement without columns",
                onStatement("CREATE TABLE IF NOT EXISTS u(x)", NativeStmt::stmtColumnCount), returns(n -> assertEquals(0, n)));
        add("stmtStep", "a constraint broken, then reset and finalize report it", () -> {
            NativeDb.dbExec(db, "CREATE TABLE IF NOT EXISTS k(x PRIMARY KEY); INSERT OR IGNORE INTO k VALUES(1)");
            long stmt = NativeDb.dbPrepare(db, "INSERT INTO k VALUES(1)");
            assertThrows(SQLiteException.class, () -> NativeStmt.stmtStep(stmt));
            assertThrows(SQLiteException.class, () -> NativeStmt.stmtReset(stmt));
            NativeStmt.stmtClearBindings(stmt);
            NativeStmt.stmtFinalize(stmt);
            return null;
        }, completes());
        add("stmtReset", "a statement that never ran", onStatement("SELECT 1", s -> {
            NativeStmt.stmtReset(s);
            return null;
        }), completes());
        add("stmtClearBindings", "a statement without parameters", onStatement("SELECT 1", s -> {
            NativeStmt.stmtClearBindings(s);
            return null;
        }), completes());
        add("stmtFinalize", "a statement mid-way through its rows", () -> {
            long stmt = NativeDb.dbPrepare(db, "SELECT 1 UNION ALL SELECT 2");
            assertEquals(1, NativeStmt.stmtStep(stmt));
            NativeStmt.stmtFinalize(stmt);
            return NativeDb.dbGetAutocommit(db);
        }, returns(autocommit -> assertEquals(true, autocommit)));
    }
}
