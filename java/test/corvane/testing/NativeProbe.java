package corvane.testing;

/**
 * The crypto layer's C++ API, reached directly through libcorvaneprobe.so (from
 * java.library.path) rather than through the program's natives, so that tests can check the natives
 * against it. Null arrays are passed on as null pointers; empty ones as empty pieces.
 */
public final class NativeProbe {
    static {
        System.loadLibrary("corvaneprobe");
    }

    private NativeProbe() {}

    /** The key certificate's transport message of data. */
    public static native byte[] encryptTransport(byte[] data, byte[] extra);

    /** The data of a transport message; failures raise IllegalStateException. */
    public static native byte[] decryptTransport(byte[] message, byte[] extra);

    /** The keyed digest of the given length under a master key made from secret and keySalt. */
    public static native byte[] digest(byte[] secret, byte[] keySalt, byte[] data, byte[] digestSalt, int length);

    /** The encrypted container of data under a master key made from secret and keySalt. */
    public static native byte[] encryptContainer(byte[] secret, byte[] keySalt, byte[] data, byte[] ivSource);

    /** The data of a container; failures raise IllegalStateException. */
    public static native byte[] decryptContainer(byte[] secret, byte[] keySalt, byte[] container, byte[] ivSource);

    /** Raises RuntimeException through the natives' throwRuntimeException with the format "%s". */
    public static native void throwRuntimeException(String message);
}
