package corvane.robustness;

import com.qovra.commons.crypt.NativeCrypto;
import com.qovra.commons.crypt.SecureTransportManager;
import corvane.testing.NativeLibrary;

/**
 * A plain Java VM with the natives library that ends through System.exit while threads are deep
 * inside natives: transport messages and containers of 32 MiB, each far longer than the VM waits
 * for threads in natives before it exits. Run as a program with the delay before the exit in
 * milliseconds; the process must end with 0 and without a crash.
 */
public final class ExitWhileNativesRun {
    private static final int DATA_BYTES = 32 << 20;
    private static final int THREADS_PER_KIND = 2;

    private ExitWhileNativesRun() {}

    public static void main(String[] args) throws InterruptedException {
        NativeLibrary.load();
        byte[] data = new byte[DATA_BYTES];
        for (int n = 0; n < THREADS_PER_KIND; n++) {
            startDaemon(() -> {
                for (;;) {
                    SecureTransportManager.transportEncrypt(data, null);
                }
            });
            startDaemon(() -> {
                long key = NativeCrypto.keyCreate(new byte[] {1, 2, 3}, null);
                for (;;) {
                    NativeCrypto.keyEncrypt(key, data, null);
                }
            });
        }
        Thread.sleep(Long.parseLong(args[0]));
        System.out.println("exiting with threads inside natives");
        System.exit(0);
    }

    private static void startDaemon(Runnable work) {
        Thread thread = new Thread(work);
        thread.setDaemon(true);
        thread.start();
    }
}
