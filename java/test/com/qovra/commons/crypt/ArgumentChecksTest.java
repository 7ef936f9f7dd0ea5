package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import corvane.testing.NativeLibrary;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Required arrays that are null, and key handle 0, are refused before anything is read or written. */
class ArgumentChecksTest {
    private static final byte[] B = {1, 2, 3};
    private static long key;

    @BeforeAll
    static void createKey() {
        NativeLibrary.load();
        key = NativeCrypto.keyCreate(B, null);
    }

    @AfterAll
    static void destroyKey() {
        NativeCrypto.keyDestroy(key);
    }

    static Stream<Arguments> refusedCalls() {
        byte[] out16 = new byte[16];
        byte[] out32 = new byte[32];
        return Stream.of(
                refused("keyCreate secret", "secret is null", () -> NativeCrypto.keyCreate(null, B)),
                refused("randomBytes out", "out is null", () -> NativeCrypto.randomBytes(key, B, null)),
                refused("keyDigest data", "data is null", () -> NativeCrypto.keyDigest(key, null, B, out16)),
                refused("keyDigest out", "out is null", () -> NativeCrypto.keyDigest(key, B, B, null)),
                refused("keyVerifyDigest data", "data is null", () -> NativeCrypto.keyVerifyDigest(key, null, B, B)),
                refused("keyVerifyDigest expected", "expected is null",
                        () -> NativeCrypto.keyVerifyDigest(key, B, B, null)),
                refused("keyDeriveAes128 keyOut", "keyOut is null",
                        () -> NativeCrypto.keyDeriveAes128(key, null, B, out16)),
                refused("keyDeriveAes128 ivOut", "ivOut is null",
                        () -> NativeCrypto.keyDeriveAes128(key, out16, B, null)),
                refused("keyDeriveAes256 keyOut", "keyOut is null",
                        () -> NativeCrypto.keyDeriveAes256(key, null, B, out16)),
                refused("keyDeriveAes256 ivOut", "ivOut is null",
                        () -> NativeCrypto.keyDeriveAes256(key, out32, B, null)),
                refused("keyDeriveTripleDes keyOut", "keyOut is null",
                        () -> NativeCrypto.keyDeriveTripleDes(key, null, B, out16)),
                refused("keyDeriveTripleDes ivOut", "ivOut is null",
                        () -> NativeCrypto.keyDeriveTripleDes(key, out32, B, null)),
                refused("keyEncrypt data", "data is null", () -> NativeCrypto.keyEncrypt(key, null, B)),
                refused("keyDecrypt data", "data is null", () -> NativeCrypto.keyDecrypt(key, null, B)),
                refused("keyApplyKeystream data", "data is null",
                        () -> NativeCrypto.keyApplyKeystream(key, null, 0, true)),
                refused("keyDigest handle 0", "key handle is 0", () -> NativeCrypto.keyDigest(0, B, B, out16)),
                refused("keyVerifyDigest handle 0", "key handle is 0",
                        () -> NativeCrypto.keyVerifyDigest(0, B, B, B)),
                refused("keyDeriveAes128 handle 0", "key handle is 0",
                        () -> NativeCrypto.keyDeriveAes128(0, out16, B, out16)),
                refused("keyDeriveAes256 handle 0", "key handle is 0",
                        () -> NativeCrypto.keyDeriveAes256(0, out32, B, out16)),
                refused("keyDeriveTripleDes handle 0", "key handle is 0",
                        () -> NativeCrypto.keyDeriveTripleDes(0, out32, B, out16)),
                refused("keyEncrypt handle 0", "key handle is 0", () -> NativeCrypto.keyEncrypt(0, B, B)),
                refused("keyDecrypt handle 0", "key handle is 0", () -> NativeCrypto.keyDecrypt(0, B, B)),
                refused("keyApplyKeystream handle 0", "key handle is 0",
                        () -> NativeCrypto.keyApplyKeystream(0, new byte[4], 0, true)));
    }

    private static Arguments refused(String name, String message, Executable call) {
        return Arguments.of(name, message, call);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedCalls")
    void nullPointerExceptionNamesTheArgument(String name, String message, Executable call) {
        NullPointerException thrown = assertThrows(NullPointerException.class, call);
        assertEquals(message, thrown.getMessage());
    }
}
