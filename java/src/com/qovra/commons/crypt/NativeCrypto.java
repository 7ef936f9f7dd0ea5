package com.qovra.commons.crypt;

/**
 * Master keys and what they derive, implemented by the native program.
 *
 * <p>A master key crosses as a handle, the address of the native key held in a long. The caller
 * owns every handle from {@link #keyCreate} and ends it with exactly one {@link #keyDestroy}; a
 * handle must not be used after that. Parameters named salt, seed and data where marked optional
 * may be null, and null and empty act alike; every other array must not be null ({@link
 * NullPointerException}). Handle 0 raises {@link NullPointerException}.
 */
public final class NativeCrypto {
    private NativeCrypto() {}

    /** A master key from a secret and an optional salt; see the class notes on handles. */
    public static native long keyCreate(byte[] secret, byte[] salt);

    /** Ends a key, overwriting it; handle 0 is ignored. */
    public static native void keyDestroy(long key);

    /** Seeds the random pool with the optional seed (else from the clocks) and fills out. The key is not used. */
    public static native void randomBytes(long key, byte[] seed, byte[] out);

    /** Fills all of out with the keyed digest of data under the optional salt. */
    public static native void keyDigest(long key, byte[] data, byte[] salt, byte[] out);

    /** Whether expected equals the keyed digest of expected's length. */
    public static native boolean keyVerifyDigest(long key, byte[] data, byte[] salt, byte[] expected);

    /** 16 key bytes and 16 IV bytes from the optional data; shorter arrays raise {@link ArrayIndexOutOfBoundsException}. */
    public static native void keyDeriveAes128(long key, byte[] keyOut, byte[] data, byte[] ivOut);

    /** 32 key bytes and 16 IV bytes from the optional data. */
    public static native void keyDeriveAes256(long key, byte[] keyOut, byte[] data, byte[] ivOut);

    /** 24 key bytes and 8 IV bytes from the optional data and the first 4 bytes that ivOut holds. */
    public static native void keyDeriveTripleDes(long key, byte[] keyOut, byte[] data, byte[] ivOut);

    /**
     * The encrypted container of data; the optional salt is its IV source (else the key's own), and
     * decryption needs the same. Failures raise {@link RuntimeException}.
     */
    public static native byte[] keyEncrypt(long key, byte[] data, byte[] salt);

    /** The data of a container, or null when data is no container or cannot be decrypted. */
    public static native byte[] keyDecrypt(long key, byte[] data, byte[] salt);

    /** Adds (encrypt) or subtracts the keystream of counter to or from data in place. */
    public static native void keyApplyKeystream(long key, byte[] data, long counter, boolean encrypt);
}
