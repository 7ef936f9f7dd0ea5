package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import corvane.testing.NativeLibrary;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Run with a NativeCrypto that lacks one of its natives ahead on the class path: its registration
 * is refused, and the library still loads with the transport natives registered after it.
 */
@Tag(RefusedCryptoRegistrationTest.TAG)
class RefusedCryptoRegistrationTest {
    static final String TAG = "incomplete-native-crypto";

    @Test
    void theLibraryLoadsAndTheTransportNativesWork() {
        NativeLibrary.load();
        byte[] data = {1, 2, 3};
        assertArrayEquals(data,
                SecureTransportManager.transportDecrypt(SecureTransportManager.transportEncrypt(data, null), null));
    }
}
