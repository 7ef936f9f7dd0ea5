package corvane.bench;

import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import java.nio.charset.StandardCharsets;
import java.util.Random;

/**
 * Rows 1 and 2 from Java: SecureTransportManager's transport messages against raw des-ede3-cbc and
 * NativeCrypto's containers against raw aes-256-cbc, over the same bytes.
 */
final class CryptoRows {
    private static final int[] SIZES = {1 << 10, 64 << 10, 1 << 20, 16 << 20};
    /**
     * Each message and container draws its key number at random, and the cost of its key derivation
     * grows with the number, so the decryptions take turns over several of them.
     */
    private static final int DECRYPTION_INPUTS = 8;

    private CryptoRows() {}

    static void run(Measure.Settings settings) throws Exception {
        Random random = new Random(1);
        long key = NativeCrypto.keyCreate("java benchmark secret".getBytes(StandardCharsets.UTF_8), null);
        try {
            for (int size : SIZES) {
                byte[] data = new byte[size];
                random.nextBytes(data);
                byte[][] messages = new byte[DECRYPTION_INPUTS][];
                for (int i = 0; i < DECRYPTION_INPUTS; i++) {
                    messages[i] = SecureTransportManager.transportEncrypt(data, null);
                }
                int[] turn = {0};
                String target = size >= (64 << 10) ? ">=0.95" : "-";
                row("1", "transport encrypt (Java)", size, "EVP des-ede3-cbc", target,
                        Measure.loop(() -> Measure.sink = SecureTransportManager.transportEncrypt(data, null)),
                        ops -> References.cipherNanos("des-ede3-cbc", true, size, ops), settings);
                row("1", "transport decrypt (Java)", size, "EVP des-ede3-cbc", target,
                        Measure.loop(() -> Measure.sink = SecureTransportManager.transportDecrypt(
                                messages[turn[0]++ % DECRYPTION_INPUTS], null)),
                        ops -> References.cipherNanos("des-ede3-cbc", false, size, ops), settings);
            }
            for (int size : SIZES) {
                byte[] data = new byte[size];
                random.nextBytes(data);
                byte[][] containers = new byte[DECRYPTION_INPUTS][];
                for (int i = 0; i < DECRYPTION_INPUTS; i++) {
                    containers[i] = NativeCrypto.keyEncrypt(key, data, null);
                }
                int[] turn = {0};
                String target = size >= (1 << 20) ? ">=0.6" : "-";
                row("2", "container encrypt (Java)", size, "EVP aes-256-cbc", target,
                        Measure.loop(() -> Measure.sink = NativeCrypto.keyEncrypt(key, data, null)),
                        ops -> References.cipherNanos("aes-256-cbc", true, size, ops), settings);
                row("2", "container decrypt (Java)", size, "EVP aes-256-cbc", target,
                        Measure.loop(() -> Measure.sink = NativeCrypto.keyDecrypt(
                                key, containers[turn[0]++ % DECRYPTION_INPUTS], null)),
                        ops -> References.cipherNanos("aes-256-cbc", false, size, ops), settings);
            }
        } finally {
            NativeCrypto.keyDestroy(key);
        }
    }

    private static void row(String row, String measure, int size, String referenceName, String target,
            Measure.Batch subject, Measure.Batch reference, Measure.Settings settings) throws Exception {
        if (!Measure.selected(settings, measure + " " + sizeName(size))) {
            return;
        }
        double[] seconds = Measure.sideBySide(subject, reference, settings);
        Measure.printRow(row, measure + " " + sizeName(size), Measure.throughput(size, seconds[0]), referenceName,
                Measure.throughput(size, seconds[1]), seconds[0] > 0 ? seconds[1] / seconds[0] : 0, target);
    }

    private static String sizeName(int size) {
        return size >= (1 << 20) ? (size >> 20) + " MiB" : (size >> 10) + " KiB";
    }
}
