package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import corvane.testing.NativeLibrary;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Random;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** transportEncrypt, transportDecrypt and transportProcessId through libcorvanenatives.so. */
class TransportNativesTest {
    private static final byte[] EXTRA = "session 42".getBytes(StandardCharsets.UTF_8);

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    static byte[] bytes(int length, int seed) {
        byte[] data = new byte[length];
        new Random(seed).nextBytes(data);
        return data;
    }

    @ParameterizedTest(name = "{0} bytes give a message of {1} bytes with pad count {2}")
    @CsvSource({"0, 12, 0", "1, 20, 7", "8, 20, 0", "9, 28, 7", "1000, 1012, 0", "100001, 100020, 7"})
    void messagesHaveTheFormatsLengthsAndRoundTripWithAndWithoutExtra(int length, int messageLength, int padCount) {
        byte[] data = bytes(length, length);
        for (byte[] extra : new byte[][] {null, EXTRA}) {
            byte[] message = SecureTransportManager.transportEncrypt(data, extra);
            assertEquals(messageLength, message.length);
            assertEquals(8, message[2], "IV length byte");
            assertEquals(padCount, message[message.length - 1], "pad count byte");
            assertArrayEquals(data, SecureTransportManager.transportDecrypt(message, extra));
        }
    }

    @Test
    void nullAndEmptyExtraActAlikeInBothDirections() {
        byte[] data = bytes(33, 1);
        byte[] withNull = SecureTransportManager.transportEncrypt(data, null);
        byte[] withEmpty = SecureTransportManager.transportEncrypt(data, new byte[0]);
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(withNull, new byte[0]));
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(withEmpty, null));
    }

    @Test
    void otherExtraBytesGiveOtherBytesOfTheSameLengthWithoutError() {
        byte[] data = bytes(40, 2);
        byte[] message = SecureTransportManager.transportEncrypt(data, EXTRA);
        for (byte[] other : new byte[][] {null, "session 43".getBytes(StandardCharsets.UTF_8)}) {
            byte[] decrypted = SecureTransportManager.transportDecrypt(message, other);
            assertEquals(data.length, decrypted.length);
            assertFalse(Arrays.equals(data, decrypted));
        }
    }

    @Test
    void eachEncryptionDrawsItsOwnKeyAndIv() {
        byte[] data = bytes(24, 3);
        byte[] first = SecureTransportManager.transportEncrypt(data, null);
        byte[] second = SecureTransportManager.transportEncrypt(data, null);
        assertFalse(Arrays.equals(first, second));
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(first, null));
        assertArrayEquals(data, SecureTransportManager.transportDecrypt(second, null));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "empty,                    '',                                   Transport message too short",
        "three bytes,              000802,                               Transport message too short",
        "key number 65535,         FFFF0801020304050607080000,           Invalid key number",
        "IV cut short,             0000080102030405,                     Transport message too short",
        "IV length 16,             000010000102030405060708090A0B0C0D0E0F00, Invalid IV Size, need 8, got 16",
    })
    void shortOrBadMessagesRaiseRuntimeExceptionWithTheCause(String name, String hex, String cause) {
        byte[] message = hex(hex);
        RuntimeException thrown = assertThrows(RuntimeException.class,
                () -> SecureTransportManager.transportDecrypt(message, null));
        assertEquals(RuntimeException.class, thrown.getClass());
        assertTrue(thrown.getMessage().startsWith(cause), thrown.getMessage());
        // The failure leaves nothing behind: the next call works.
        assertArrayEquals(new byte[3], SecureTransportManager.transportDecrypt(
                SecureTransportManager.transportEncrypt(new byte[3], null), null));
    }

    @Test
    void nullDataIsRefusedWithNullPointerExceptionNamingIt() {
        NullPointerException encrypt = assertThrows(NullPointerException.class,
                () -> SecureTransportManager.transportEncrypt(null, EXTRA));
        assertEquals("data is null", encrypt.getMessage());
        NullPointerException decrypt = assertThrows(NullPointerException.class,
                () -> SecureTransportManager.transportDecrypt(null, null));
        assertEquals("message is null", decrypt.getMessage());
    }

    @Test
    void inputArraysAreLeftUnchanged() {
        byte[] data = bytes(50, 4);
        byte[] dataCopy = data.clone();
        byte[] extra = EXTRA.clone();
        byte[] message = SecureTransportManager.transportEncrypt(data, extra);
        byte[] messageCopy = message.clone();
        SecureTransportManager.transportDecrypt(message, extra);
        assertArrayEquals(dataCopy, data);
        assertArrayEquals(EXTRA, extra);
        assertArrayEquals(messageCopy, message);
    }

    @Test
    void aWriteByAnotherThreadDuringACallIsNotUndone() throws Exception {
        // The native works on a copy of the input; handing it back must not write the
        // old bytes over what another thread stored meanwhile. The write lands while
        // the long encryption runs (if it lands before or after, the test still holds).
        byte[] data = new byte[8 << 20];
        Thread writer = new Thread(() -> {
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            data[0] = 1;
        });
        writer.start();
        SecureTransportManager.transportEncrypt(data, null);
        writer.join();
        assertEquals(1, data[0]);
    }

    @Test
    void processIdIsTheOperatingSystemsIdOfThisProcess() {
        assertEquals(ProcessHandle.current().pid(), SecureTransportManager.transportProcessId());
    }

    static byte[] hex(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }
}
