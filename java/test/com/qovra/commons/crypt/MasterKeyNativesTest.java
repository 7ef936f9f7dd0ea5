package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import corvane.testing.NativeLibrary;
import corvane.testing.NativeProbe;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/** The master-key natives of NativeCrypto other than the containers, through libcorvanenatives.so. */
class MasterKeyNativesTest {
    static final byte[] SECRET = "correct horse battery staple".getBytes(StandardCharsets.UTF_8);
    static final byte[] DATA = "the data to digest".getBytes(StandardCharsets.UTF_8);
    private static final byte UNTOUCHED = 0x5A;

    private long key;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @BeforeEach
    void createKey() {
        key = NativeCrypto.keyCreate(SECRET, null);
    }

    @AfterEach
    void destroyKey() {
        NativeCrypto.keyDestroy(key);
    }

    static byte[] digest(long key, byte[] data, byte[] salt, int length) {
        byte[] out = new byte[length];
        NativeCrypto.keyDigest(key, data, salt, out);
        return out;
    }

    static byte[] filled(int length) {
        byte[] array = new byte[length];
        Arrays.fill(array, UNTOUCHED);
        return array;
    }

    @Test
    void handlesCarryTheWholeAddress() {
        // On this 64-bit host the native heap lies above 4 GiB: a handle cut to 32 bits would
        // name another address, and the calls below would not work.
        assertNotEquals(0, key >>> 32, "handle " + Long.toHexString(key));
        assertEquals(64, digest(key, DATA, null, 64).length);
    }

    @Test
    void aNullSaltAndAnEmptySaltGiveTheSameKeyAndAGivenSaltAnother() {
        long withEmptySalt = NativeCrypto.keyCreate(SECRET, new byte[0]);
        long withSalt = NativeCrypto.keyCreate(SECRET, new byte[] {1, 2, 3});
        try {
            byte[] expected = digest(key, DATA, null, 64);
            assertArrayEquals(expected, digest(withEmptySalt, DATA, null, 64));
            assertFalse(Arrays.equals(expected, digest(withSalt, DATA, null, 64)));
        } finally {
            NativeCrypto.keyDestroy(withEmptySalt);
            NativeCrypto.keyDestroy(withSalt);
        }
    }

    @Test
    void anEmptySecretMakesAKey() {
        long empty = NativeCrypto.keyCreate(new byte[0], null);
        try {
            assertNotEquals(0, empty);
            assertFalse(Arrays.equals(digest(key, DATA, null, 64), digest(empty, DATA, null, 64)));
        } finally {
            NativeCrypto.keyDestroy(empty);
        }
    }

    @Test
    void destroyingHandle0DoesNothing() {
        byte[] before = digest(key, DATA, null, 64);
        assertDoesNotThrow(() -> NativeCrypto.keyDestroy(0));
        assertDoesNotThrow(() -> NativeCrypto.keyDestroy(0));
        // Every live key is left as it was.
        assertArrayEquals(before, digest(key, DATA, null, 64));
        assertArrayEquals(NativeProbe.digest(SECRET, null, DATA, null, 64), before);
    }

    @Test
    void digestsFillTheWholeOutputWithTheReversedDigestBeyond64Bytes() {
        byte[] first64 = digest(key, DATA, null, 64);
        byte[] long100 = digest(key, DATA, null, 100);
        assertArrayEquals(first64, Arrays.copyOf(long100, 64));
        for (int i = 0; i < 36; i++) {
            assertEquals(first64[63 - i], long100[64 + i], "byte " + (64 + i));
        }
        assertArrayEquals(Arrays.copyOf(first64, 10), digest(key, DATA, null, 10));
        assertFalse(Arrays.equals(first64, digest(key, DATA, new byte[] {9}, 64)), "salt");
        assertArrayEquals(first64, digest(key, DATA, new byte[0], 64), "empty salt acts as none");
        assertEquals(0, digest(key, DATA, null, 0).length);
    }

    @ParameterizedTest(name = "{0} bytes")
    @ValueSource(ints = {1, 64, 16_384, 16_385, 40_000})
    void verificationComparesExactlyTheExpectedLength(int length) {
        byte[] expected = digest(key, DATA, null, length);
        assertTrue(NativeCrypto.keyVerifyDigest(key, DATA, null, expected));
        assertTrue(NativeCrypto.keyVerifyDigest(key, DATA, new byte[0], expected));
        // A difference in the very last byte counts.
        expected[length - 1] ^= 1;
        assertFalse(NativeCrypto.keyVerifyDigest(key, DATA, null, expected));
        expected[length - 1] ^= 1;
        assertFalse(NativeCrypto.keyVerifyDigest(key, "other data".getBytes(StandardCharsets.UTF_8), null, expected));
        assertFalse(NativeCrypto.keyVerifyDigest(key, DATA, new byte[] {9}, expected));
    }

    @Test
    void anEmptyExpectedDigestVerifies() {
        assertTrue(NativeCrypto.keyVerifyDigest(key, DATA, null, new byte[0]));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"AES-128, 16, 16", "AES-256, 32, 16", "triple DES, 24, 8"})
    void derivationsWriteTheirCountsAndNothingBeyond(String name, int keyBytes, int ivBytes) {
        byte[] keyOut = filled(keyBytes + 5);
        byte[] ivOut = filled(ivBytes + 5);
        derive(name, keyOut, DATA, ivOut);
        for (int i = keyBytes; i < keyOut.length; i++) {
            assertEquals(UNTOUCHED, keyOut[i], "key byte " + i);
        }
        for (int i = ivBytes; i < ivOut.length; i++) {
            assertEquals(UNTOUCHED, ivOut[i], "IV byte " + i);
        }
        byte[] otherKey = filled(keyBytes);
        byte[] otherIv = filled(ivBytes);
        derive(name, otherKey, "other data".getBytes(StandardCharsets.UTF_8), otherIv);
        assertArrayEquals(Arrays.copyOf(keyOut, keyBytes), otherKey, "the key does not depend on the data");
        assertFalse(Arrays.equals(Arrays.copyOf(ivOut, ivBytes), otherIv), "the IV does");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"AES-128, 16, 16", "AES-256, 32, 16", "triple DES, 24, 8"})
    void shortOutputArraysAreRefusedAndLeftUntouched(String name, int keyBytes, int ivBytes) {
        byte[] shortKey = filled(keyBytes - 1);
        byte[] ivOut = filled(ivBytes);
        ArrayIndexOutOfBoundsException keyRefused = assertThrows(ArrayIndexOutOfBoundsException.class,
                () -> derive(name, shortKey, DATA, ivOut));
        assertTrue(keyRefused.getMessage().startsWith("keyOut"), keyRefused.getMessage());
        byte[] keyOut = filled(keyBytes);
        byte[] shortIv = filled(ivBytes - 1);
        ArrayIndexOutOfBoundsException ivRefused = assertThrows(ArrayIndexOutOfBoundsException.class,
                () -> derive(name, keyOut, DATA, shortIv));
        assertTrue(ivRefused.getMessage().startsWith("ivOut"), ivRefused.getMessage());
        for (byte[] array : new byte[][] {shortKey, ivOut, keyOut, shortIv}) {
            assertArrayEquals(filled(array.length), array);
        }
    }

    @Test
    void tripleDesTakesTheFirstFourIvBytesAsInput() {
        byte[] keyA = new byte[24];
        byte[] ivA = {1, 2, 3, 4, 0, 0, 0, 0};
        byte[] keyB = new byte[24];
        byte[] ivB = {1, 2, 3, 5, 0, 0, 0, 0};
        byte[] keyC = new byte[24];
        byte[] ivC = {1, 2, 3, 4, 9, 9, 9, 9};
        NativeCrypto.keyDeriveTripleDes(key, keyA, null, ivA);
        NativeCrypto.keyDeriveTripleDes(key, keyB, null, ivB);
        NativeCrypto.keyDeriveTripleDes(key, keyC, null, ivC);
        assertArrayEquals(keyA, keyB);
        assertFalse(Arrays.equals(ivA, ivB));
        assertArrayEquals(ivA, ivC, "only the first 4 bytes are read");
    }

    @Test
    void absentDataActsAlikeWhetherNullOrEmpty() {
        byte[] keyNull = new byte[32];
        byte[] ivNull = new byte[16];
        byte[] keyEmpty = new byte[32];
        byte[] ivEmpty = new byte[16];
        NativeCrypto.keyDeriveAes256(key, keyNull, null, ivNull);
        NativeCrypto.keyDeriveAes256(key, keyEmpty, new byte[0], ivEmpty);
        assertArrayEquals(keyNull, keyEmpty);
        assertArrayEquals(ivNull, ivEmpty);
    }

    @Test
    void theKeystreamRoundTripsAndDependsOnTheCounter() {
        byte[] original = new byte[200];
        for (int i = 0; i < original.length; i++) {
            original[i] = (byte) i;
        }
        for (long counter : new long[] {0, 1, -1, Long.MIN_VALUE, 0x123456789ABCDEFL}) {
            byte[] data = original.clone();
            NativeCrypto.keyApplyKeystream(key, data, counter, true);
            assertFalse(Arrays.equals(original, data), "counter " + counter);
            // Byte k and byte k + 64 are shifted alike.
            assertEquals((byte) (data[3] - original[3]), (byte) (data[67] - original[67]));
            NativeCrypto.keyApplyKeystream(key, data, counter, false);
            assertArrayEquals(original, data, "counter " + counter);
        }
        byte[] zero = original.clone();
        byte[] one = original.clone();
        NativeCrypto.keyApplyKeystream(key, zero, 0, true);
        NativeCrypto.keyApplyKeystream(key, one, 1, true);
        assertFalse(Arrays.equals(zero, one));
        NativeCrypto.keyApplyKeystream(key, new byte[0], 7, true);
    }

    @Test
    void randomBytesFillTheWholeOutputWithOrWithoutSeed() {
        for (byte[] seed : new byte[][] {null, new byte[0], {1, 2, 3}}) {
            byte[] first = new byte[64];
            byte[] second = new byte[64];
            NativeCrypto.randomBytes(0, seed, first);
            NativeCrypto.randomBytes(0, seed, second);
            assertFalse(Arrays.equals(first, second));
            assertFalse(Arrays.equals(new byte[64], first));
        }
        NativeCrypto.randomBytes(0, null, new byte[0]);
    }

    private void derive(String name, byte[] keyOut, byte[] data, byte[] ivOut) {
        switch (name) {
            case "AES-128":
                NativeCrypto.keyDeriveAes128(key, keyOut, data, ivOut);
                break;
            case "AES-256":
                NativeCrypto.keyDeriveAes256(key, keyOut, data, ivOut);
                break;
            default:
                NativeCrypto.keyDeriveTripleDes(key, keyOut, data, ivOut);
        }
    }
}
