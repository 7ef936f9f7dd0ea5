package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;

import corvane.testing.NativeLibrary;
import java.util.Arrays;
import java.util.Random;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/** keyEncrypt and keyDecrypt through libcorvanenatives.so. */
class ContainerNativesTest {
    private static final byte[] SALT = {7, 7, 7};

    private long key;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @BeforeEach
    void createKey() {
        key = NativeCrypto.keyCreate(MasterKeyNativesTest.SECRET, null);
    }

    @AfterEach
    void destroyKey() {
        NativeCrypto.keyDestroy(key);
    }

    @ParameterizedTest(name = "{0} bytes give a container of {1} bytes with pad count {2}")
    @CsvSource({"0, 12, 0", "1, 28, 15", "16, 28, 0", "17, 44, 15", "100000, 100012, 0"})
    void containersHaveTheFormatsLengthsAndRoundTrip(int length, int containerLength, int padCount) {
        byte[] data = new byte[length];
        new Random(length).nextBytes(data);
        for (byte[] salt : new byte[][] {null, SALT}) {
            byte[] container = NativeCrypto.keyEncrypt(key, data, salt);
            assertEquals(containerLength, container.length);
            assertArrayEquals(new byte[] {3, 12, 1, 26, 26}, Arrays.copyOf(container, 5), "magic");
            assertEquals(padCount, container[7], "pad count");
            assertArrayEquals(data, NativeCrypto.keyDecrypt(key, container, salt));
        }
    }

    /** Whole blocks decrypt straight into the result array, other lengths through a buffer. */
    @ParameterizedTest(name = "{0} bytes")
    @ValueSource(ints = {32, 33, 1 << 20})
    void bytesAfterTheCiphertextAreIgnored(int length) {
        byte[] data = new byte[length];
        new Random(length).nextBytes(data);
        byte[] container = NativeCrypto.keyEncrypt(key, data, SALT);
        byte[] longer = Arrays.copyOf(container, container.length + 5);
        assertArrayEquals(data, NativeCrypto.keyDecrypt(key, longer, SALT));
    }

    @Test
    void anotherSaltChangesOnlyTheFirstBlockWithoutError() {
        byte[] data = new byte[48];
        new Random(1).nextBytes(data);
        byte[] container = NativeCrypto.keyEncrypt(key, data, SALT);
        for (byte[] other : new byte[][] {null, new byte[0], {8}}) {
            byte[] decrypted = NativeCrypto.keyDecrypt(key, container, other);
            assertEquals(data.length, decrypted.length);
            assertFalse(Arrays.equals(Arrays.copyOf(data, 16), Arrays.copyOf(decrypted, 16)));
            assertArrayEquals(Arrays.copyOfRange(data, 16, 48), Arrays.copyOfRange(decrypted, 16, 48));
        }
    }

    @Test
    void aNullAndAnEmptySaltBothMeanTheKeysNonce() {
        byte[] data = {1, 2, 3, 4, 5};
        assertArrayEquals(data, NativeCrypto.keyDecrypt(key, NativeCrypto.keyEncrypt(key, data, null), new byte[0]));
        assertArrayEquals(data, NativeCrypto.keyDecrypt(key, NativeCrypto.keyEncrypt(key, data, new byte[0]), null));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "too short for the magic,       030C01",
        "another magic,                 030C011A1B000000000000",
        "header cut short,              030C011A1A0000",
        "key number 5000,               030C011A1A13880000000000",
        "key number 65535,              030C011A1AFFFF0000000000",
        "more ciphertext than given,    030C011A1A00000000000010",
    })
    void bytesThatAreNoUsableContainerGiveNullWithNothingPending(String name, String hex) {
        assertNull(NativeCrypto.keyDecrypt(key, TransportNativesTest.hex(hex), null));
        // Nothing is pending: the next native call works (and the VM's JNI checks stay silent).
        assertArrayEquals(new byte[] {1}, NativeCrypto.keyDecrypt(key, NativeCrypto.keyEncrypt(key, new byte[] {1}, null), null));
    }

    @Test
    void inputArraysAreLeftUnchanged() {
        byte[] data = {1, 2, 3};
        byte[] salt = SALT.clone();
        byte[] container = NativeCrypto.keyEncrypt(key, data, salt);
        byte[] containerCopy = container.clone();
        NativeCrypto.keyDecrypt(key, container, salt);
        assertArrayEquals(new byte[] {1, 2, 3}, data);
        assertArrayEquals(SALT, salt);
        assertArrayEquals(containerCopy, container);
    }
}
