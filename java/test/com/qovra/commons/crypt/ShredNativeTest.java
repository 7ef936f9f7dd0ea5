package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import corvane.testing.NativeLibrary;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** shred through libcorvanenatives.so, with listeners of every kind. */
class ShredNativeTest {
    @TempDir Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    /** Records every report and answers true, or false from the report answerFalseAt on. */
    static final class RecordingListener implements ShredListener {
        final List<Integer> reports = new ArrayList<>();
        private final int answerFalseAt;

        RecordingListener(int answerFalseAt) {
            this.answerFalseAt = answerFalseAt;
        }

        @Override
        public boolean notifyPercentDone(int percent) {
            reports.add(percent);
            return reports.size() < answerFalseAt;
        }
    }

    static final class ListenerFailure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        ListenerFailure() {
            super("listener gave up");
        }
    }

    /** A notifyPercentDone of another signature than "(I)Z". */
    static final class WrongSignatureListener {
        int calls;

        public void notifyPercentDone(int percent) {
            calls++;
        }
    }

    private Path fileOf(int size, byte fill) throws IOException {
        byte[] contents = new byte[size];
        Arrays.fill(contents, fill);
        return Files.write(directory.resolve("file-" + size + ".bin"), contents);
    }

    private static void assertFilled(Path file, int size, int value) throws IOException {
        byte[] contents = Files.readAllBytes(file);
        assertEquals(size, contents.length);
        for (int i = 0; i < size; i++) {
            assertEquals((byte) value, contents[i], "byte " + i);
        }
    }

    @Test
    void threePassesReportTheirProgressAndLeaveTheLastPassesBytes() throws IOException {
        Path file = fileOf(100_000, (byte) 0x11);
        RecordingListener listener = new RecordingListener(Integer.MAX_VALUE);
        assertEquals(0, SecureTransportManager.shred(file.toString(), 3, RecordingListener.class, listener));
        assertEquals(List.of(21, 33, 55, 66, 88, 100), listener.reports);
        assertFilled(file, 100_000, 0xFF);
    }

    @ParameterizedTest(name = "passes {0}")
    @ValueSource(ints = {0, 1})
    void noPassesMakeOnePass(int passes) throws IOException {
        Path file = fileOf(10, (byte) 0x11);
        RecordingListener listener = new RecordingListener(Integer.MAX_VALUE);
        assertEquals(0, SecureTransportManager.shred(file.toString(), passes, ShredListener.class, listener));
        assertEquals(List.of(100), listener.reports);
        assertFilled(file, 10, 0xF6);
    }

    @Test
    void withoutListenerNothingIsCalledAndTheFileIsOverwritten() throws IOException {
        Path file = fileOf(70_000, (byte) 0x11);
        // listenerClass is not used without a listener.
        assertEquals(0, SecureTransportManager.shred(file.toString(), 2, null, null));
        assertFilled(file, 70_000, 0x00);
    }

    @Test
    void aListenerAnsweringFalseStopsTheJobAfterTheChunkReported() throws IOException {
        Path file = fileOf(100_000, (byte) 0x11);
        RecordingListener listener = new RecordingListener(1);
        assertEquals(SecureTransportManager.SHRED_STOPPED,
                SecureTransportManager.shred(file.toString(), 3, ShredListener.class, listener));
        assertEquals(List.of(21), listener.reports);
        byte[] contents = Files.readAllBytes(file);
        assertEquals(100_000, contents.length);
        assertEquals((byte) 0xF6, contents[65_534]);
        assertEquals((byte) 0x11, contents[65_535]);
    }

    @Test
    void aThrowingListenerStopsTheJobAndItsExceptionReachesTheCaller() throws IOException {
        Path file = fileOf(100_000, (byte) 0x11);
        List<Integer> reports = new ArrayList<>();
        ShredListener listener = percent -> {
            reports.add(percent);
            throw new ListenerFailure();
        };
        assertThrows(ListenerFailure.class,
                () -> SecureTransportManager.shred(file.toString(), 3, ShredListener.class, listener));
        assertEquals(List.of(21), reports);
        assertEquals((byte) 0x11, Files.readAllBytes(file)[65_535]);
    }

    @Test
    void aMissingFileGivesErrorNumber2AndIsNotCreated() {
        Path missing = directory.resolve("missing.bin");
        RecordingListener listener = new RecordingListener(Integer.MAX_VALUE);
        assertEquals(2, SecureTransportManager.shred(missing.toString(), 1, ShredListener.class, listener));
        assertFalse(Files.exists(missing));
        assertTrue(listener.reports.isEmpty());
    }

    @Test
    void anEmptyFileIsDoneWithoutReports() throws IOException {
        Path file = fileOf(0, (byte) 0);
        RecordingListener listener = new RecordingListener(Integer.MAX_VALUE);
        assertEquals(0, SecureTransportManager.shred(file.toString(), 3, ShredListener.class, listener));
        assertTrue(listener.reports.isEmpty());
        assertEquals(0, Files.size(file));
    }

    @Test
    void fileNamesOutsideAsciiAndTheBasicPlaneAreFound() throws IOException {
        Path file = Files.write(directory.resolve("notiz-\u00e9\u4e2d-\uD83D\uDE00.bin"), new byte[] {1, 2, 3});
        assertEquals(0, SecureTransportManager.shred(file.toString(), 1, null, null));
        assertArrayEquals(new byte[] {(byte) 0xF6, (byte) 0xF6, (byte) 0xF6}, Files.readAllBytes(file));
    }

    @Test
    void aListenerClassWithoutNotifyPercentDoneRaisesNoSuchMethodErrorAndStartsNothing() throws IOException {
        Path file = fileOf(1000, (byte) 0x11);
        WrongSignatureListener wrongSignature = new WrongSignatureListener();
        assertThrows(NoSuchMethodError.class,
                () -> SecureTransportManager.shred(file.toString(), 1, WrongSignatureListener.class, wrongSignature));
        assertEquals(0, wrongSignature.calls);
        assertThrows(NoSuchMethodError.class,
                () -> SecureTransportManager.shred(file.toString(), 1, Object.class, new Object()));
        assertFilled(file, 1000, 0x11);
    }

    @Test
    void badArgumentsAreRefusedBeforeAnythingIsOverwritten() throws IOException {
        Path file = fileOf(1000, (byte) 0x11);
        RecordingListener listener = new RecordingListener(Integer.MAX_VALUE);
        NullPointerException nullPath = assertThrows(NullPointerException.class,
                () -> SecureTransportManager.shred(null, 1, null, null));
        assertEquals("path is null", nullPath.getMessage());
        NullPointerException nullClass = assertThrows(NullPointerException.class,
                () -> SecureTransportManager.shred(file.toString(), 1, null, listener));
        assertEquals("listenerClass is null", nullClass.getMessage());
        assertThrows(IllegalArgumentException.class,
                () -> SecureTransportManager.shred(file.toString(), 1, WrongSignatureListener.class, listener));
        assertTrue(listener.reports.isEmpty());
        assertFilled(file, 1000, 0x11);
    }
}
