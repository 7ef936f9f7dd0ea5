package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import corvane.testing.NativeLibrary;
import corvane.testing.NativeProbe;
import java.nio.charset.StandardCharsets;
import java.util.Random;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * What the natives make, the C++ API reads, and the other way round: the natives hand the formats
 * their arguments as the C++ API expects them (null and empty optional arrays as absent).
 */
class CrossLayerTest {
    private static final byte[] EXTRA = "cross-check".getBytes(StandardCharsets.UTF_8);
    private static final byte[] SECRET = MasterKeyNativesTest.SECRET;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    private static byte[] data(int length) {
        byte[] data = new byte[length];
        new Random(length).nextBytes(data);
        return data;
    }

    @ParameterizedTest(name = "{0} bytes")
    @ValueSource(ints = {0, 1, 8, 9, 5000})
    void transportMessagesCrossBetweenTheNativesAndTheCppApi(int length) {
        byte[] data = data(length);
        // The natives take an empty extra array as none; the C++ API is given none.
        assertArrayEquals(data, NativeProbe.decryptTransport(SecureTransportManager.transportEncrypt(data, null), null));
        assertArrayEquals(data,
                NativeProbe.decryptTransport(SecureTransportManager.transportEncrypt(data, new byte[0]), null));
        assertArrayEquals(data, NativeProbe.decryptTransport(SecureTransportManager.transportEncrypt(data, EXTRA), EXTRA));
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(NativeProbe.encryptTransport(data, null), null));
        assertArrayEquals(data,
                SecureTransportManager.transportDecrypt(NativeProbe.encryptTransport(data, null), new byte[0]));
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(NativeProbe.encryptTransport(data, EXTRA), EXTRA));
    }

    @Test
    void digestsOfTheNativesEqualTheCppApisForEverySaltForm() {
        byte[] keySalt = {4, 5, 6};
        byte[] digestSalt = {7, 8};
        byte[] data = data(100);
        long withoutSalt = NativeCrypto.keyCreate(SECRET, null);
        long withEmptySalt = NativeCrypto.keyCreate(SECRET, new byte[0]);
        long withSalt = NativeCrypto.keyCreate(SECRET, keySalt);
        try {
            assertArrayEquals(NativeProbe.digest(SECRET, null, data, null, 100),
                    MasterKeyNativesTest.digest(withoutSalt, data, null, 100));
            assertArrayEquals(NativeProbe.digest(SECRET, null, data, null, 100),
                    MasterKeyNativesTest.digest(withEmptySalt, data, new byte[0], 100));
            assertArrayEquals(NativeProbe.digest(SECRET, keySalt, data, digestSalt, 100),
                    MasterKeyNativesTest.digest(withSalt, data, digestSalt, 100));
        } finally {
            NativeCrypto.keyDestroy(withoutSalt);
            NativeCrypto.keyDestroy(withEmptySalt);
            NativeCrypto.keyDestroy(withSalt);
        }
    }

    @ParameterizedTest(name = "{0} bytes")
    @ValueSource(ints = {0, 1, 16, 17, 5000})
    void containersCrossBetweenTheNativesAndTheCppApi(int length) {
        byte[] keySalt = {1, 1, 2, 3, 5};
        byte[] ivSource = {9, 9};
        byte[] data = data(length);
        long key = NativeCrypto.keyCreate(SECRET, keySalt);
        try {
            assertArrayEquals(data,
                    NativeProbe.decryptContainer(SECRET, keySalt, NativeCrypto.keyEncrypt(key, data, ivSource), ivSource));
            // Without a salt both sides take the key's nonce as IV source.
            assertArrayEquals(data, NativeProbe.decryptContainer(SECRET, keySalt, NativeCrypto.keyEncrypt(key, data, null), null));
            assertArrayEquals(data,
                    NativeCrypto.keyDecrypt(key, NativeProbe.encryptContainer(SECRET, keySalt, data, ivSource), ivSource));
            assertArrayEquals(data,
                    NativeCrypto.keyDecrypt(key, NativeProbe.encryptContainer(SECRET, keySalt, data, null), new byte[0]));
        } finally {
            NativeCrypto.keyDestroy(key);
        }
    }
}
