package corvane.bench;

/** Plain-C references, timed inside the native library libcorvanebench. */
final class References {
    private References() {}

    static void load() {
        System.loadLibrary("corvanebench");
    }

    /** Nanoseconds for {@code passes} raw OpenSSL cipher passes over {@code size} bytes, padding off. */
    static native long cipherNanos(String cipherName, boolean encrypt, int size, int passes);

    /** {insert, select} nanoseconds of the one-million-row workload written against sqlite3 directly. */
    static native long[] sqliteWorkloadNanos(String path, int rows);

    /** Nanoseconds for {@code passes} reads or writes of {@code size} bytes through one sqlite3 blob handle. */
    static native long blobNanos(String path, boolean write, int size, int passes);
}
