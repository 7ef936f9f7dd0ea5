package com.qovra.app;

import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import com.qovra.commons.crypt.ShredListener;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * The crypto part of the start-up demonstration: a transport round trip, a master key with an
 * encrypted container round trip and a digest, and a file shredded with progress. Each step prints
 * what it did and reports "&lt;step&gt; ok" (or what went wrong) to the test report; a failing
 * step does not stop the others.
 */
final class CryptoTour {
    private static final byte[] LETTER = bytes("Meet me at the harbour at nine. Bring the blue folder.");
    private static final byte[] SESSION = bytes("session 42");
    private static final byte[] PASSPHRASE = bytes("correct horse battery staple");
    private static final int DIGEST_LENGTH = 32;
    private static final int SHRED_FILE_SIZE = 256 * 1024;
    private static final int SHRED_PASSES = 3;

    private final PrintStream out;

    CryptoTour(PrintStream out) {
        this.out = out;
    }

    void run() {
        transportRoundTrip();
        masterKeyRoundTrip();
        shredWithProgress();
    }

    private void transportRoundTrip() {
        try {
            byte[] message = SecureTransportManager.transportEncrypt(LETTER, SESSION);
            byte[] opened = SecureTransportManager.transportDecrypt(message, SESSION);
            boolean same = Arrays.equals(LETTER, opened);
            out.println("  transport (process " + SecureTransportManager.transportProcessId() + "): "
                    + LETTER.length + " bytes sealed into a " + message.length + "-byte message "
                    + hex(message, 12) + ", opened again: " + (same ? "identical" : "DIFFERENT"));
            TestControl.report(same ? "transport ok" : "transport different");
        } catch (RuntimeException | LinkageError e) {
            fail("transport", e);
        }
    }

    private void masterKeyRoundTrip() {
        try {
            long key = NativeCrypto.keyCreate(PASSPHRASE, null);
            if (key == 0 || key == -1) {
                out.println("  master key: could not be made (" + key + ")");
                TestControl.report("master key failed " + key);
                return;
            }
            try {
                byte[] container = NativeCrypto.keyEncrypt(key, LETTER, null);
                byte[] opened = NativeCrypto.keyDecrypt(key, container, null);
                boolean same = Arrays.equals(LETTER, opened);
                byte[] digest = new byte[DIGEST_LENGTH];
                NativeCrypto.keyDigest(key, LETTER, null, digest);
                boolean verified = NativeCrypto.keyVerifyDigest(key, LETTER, null, digest);
                out.println("  master key: made from a passphrase");
                out.println("    container: " + LETTER.length + " bytes -> " + container.length + "-byte container "
                        + hex(container, 12) + " -> " + (opened == null ? "nothing" : opened.length + " bytes")
                        + ", " + (same ? "identical" : "DIFFERENT"));
                out.println("    digest: " + hex(digest, DIGEST_LENGTH) + " (" + DIGEST_LENGTH + " bytes), "
                        + (verified ? "verified" : "NOT verified"));
                TestControl.report(same && verified ? "master key ok"
                        : "master key different container=" + same + " digest=" + verified);
            } finally {
                NativeCrypto.keyDestroy(key);
            }
        } catch (RuntimeException | LinkageError e) {
            fail("master key", e);
        }
    }

    private void shredWithProgress() {
        Path folder = null;
        Path file = null;
        try {
            folder = Files.createTempDirectory("corvane-demo");
            file = folder.resolve("old-notes.txt");
            byte[] original = filler(SHRED_FILE_SIZE);
            Files.write(file, original);
            out.print("  shred: overwriting " + file + " (" + original.length + " bytes), " + SHRED_PASSES
                    + " passes:");
            ProgressLine progress = new ProgressLine(out);
            int result = SecureTransportManager.shred(file.toString(), SHRED_PASSES, ShredListener.class, progress);
            byte[] after = Files.readAllBytes(file);
            boolean overwritten = after.length == original.length && !Arrays.equals(after, original);
            out.println(" -> result " + result + (result == SecureTransportManager.SHRED_DONE ? " (done)" : ""));
            out.println("    the file keeps its " + after.length + " bytes, " + describeContent(after));
            boolean ok = result == SecureTransportManager.SHRED_DONE && progress.last == 100 && overwritten;
            TestControl.report(ok ? "shred ok"
                    : "shred failed result=" + result + " last=" + progress.last + " overwritten=" + overwritten);
        } catch (IOException | RuntimeException | LinkageError e) {
            out.println();
            fail("shred", e);
        } finally {
            deleteQuietly(file);
            deleteQuietly(folder);
        }
    }

    /**
     * Prints each percentage reported on the current line (the file is small enough for a dozen
     * reports) and keeps the last one.
     */
    private static final class ProgressLine implements ShredListener {
        private final PrintStream out;
        int last;

        ProgressLine(PrintStream out) {
            this.out = out;
        }

        @Override
        public boolean notifyPercentDone(int percent) {
            last = percent;
            out.print(" " + percent + "%");
            out.flush();
            return true;
        }
    }

    private void fail(String step, Throwable e) {
        out.println("  " + step + ": failed: " + e);
        TestControl.report(step + " failed " + e);
    }

    private void deleteQuietly(Path path) {
        if (path == null) {
            return;
        }
        try {
            Files.deleteIfExists(path);
        } catch (IOException e) {
            out.println("  cannot remove " + path + ": " + e.getMessage());
        }
    }

    private static String describeContent(byte[] content) {
        for (byte b : content) {
            if (b != content[0]) {
                return "its old text replaced";
            }
        }
        return content.length == 0 ? "empty" : String.format("every byte now %02x", content[0] & 0xff);
    }

    private static byte[] filler(int size) {
        byte[] line = bytes("Private notes that must not survive on the disk.\n");
        byte[] content = new byte[size];
        for (int i = 0; i < size; i++) {
            content[i] = line[i % line.length];
        }
        return content;
    }

    /** The first count bytes in hexadecimal, with "..." when there are more. */
    private static String hex(byte[] data, int count) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < Math.min(count, data.length); i++) {
            text.append(String.format("%02x", data[i] & 0xff));
        }
        return data.length > count ? text + "..." : text.toString();
    }

    private static byte[] bytes(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }
}
