package com.qovra.commons.crypt;

/**
 * Transport encryption under the program's key certificate, the program's process id and file
 * shredding, implemented by the native program.
 *
 * <p>A transport message is 12 bytes longer than its data rounded up to a multiple of 8. The optional
 * extra bytes (null and empty act alike) take part in the message key and keystream: a message
 * decrypts to its data only with the extra bytes it was made with, and to other bytes of the same
 * length without them. Failures raise {@link RuntimeException}; null data raises {@link
 * NullPointerException}.
 */
public final class SecureTransportManager {
    /** shred's result when the job ran to its end or there was nothing to overwrite. */
    public static final int SHRED_DONE = 0;
    /** shred's result when the listener answered false or threw. */
    public static final int SHRED_STOPPED = 4;
    /**
     * shred's result when the job could not start because the VM could not hand over the path's
     * characters or the listener's {@code notifyPercentDone(int)}; the VM's error is raised.
     */
    public static final int SHRED_NOT_STARTED = 9;

    private SecureTransportManager() {}

    /** The transport message of data. */
    public static native byte[] transportEncrypt(byte[] data, byte[] extra);

    /** The data of a transport message. */
    public static native byte[] transportDecrypt(byte[] message, byte[] extra);

    /** The operating system's id of the program's process. */
    public static native int transportProcessId();

    /**
     * Overwrites the file at path in place, pass after pass (0 passes make one), and reports each
     * new whole percentage of the job to the listener's {@code boolean notifyPercentDone(int)}, found
     * on listenerClass. The file keeps its name and size; nothing is created or deleted.
     *
     * @param listener null for no reports; else an instance of listenerClass
     * @return {@link #SHRED_DONE}, the system's error number when the file cannot be opened or
     *     written (2 for a missing file), {@link #SHRED_STOPPED} or {@link #SHRED_NOT_STARTED}
     */
    public static native int shred(String path, int passes, Class<?> listenerClass, Object listener);
}
