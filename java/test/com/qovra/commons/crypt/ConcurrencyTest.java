package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import corvane.testing.NativeLibrary;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.Callable;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * 32 threads make transport and container round trips at once: the transport calls share the key
 * certificate's one cipher context, the container calls the key table and the pooled buffers.
 */
class ConcurrencyTest {
    private static final int THREADS = 32;
    private static final int ROUNDS = 60;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @Test
    void everyRoundTripOfEveryThreadComesBackExactly() throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        CountDownLatch start = new CountDownLatch(1);
        long sharedKey = NativeCrypto.keyCreate(MasterKeyNativesTest.SECRET, null);
        try {
            List<Future<Integer>> results = new ArrayList<>();
            for (int thread = 0; thread < THREADS; thread++) {
                final int id = thread;
                Callable<Integer> work = () -> {
                    Random random = new Random(id);
                    byte[] extra = {(byte) id, 1, 2};
                    byte[] salt = {(byte) id};
                    long ownKey = NativeCrypto.keyCreate(new byte[] {(byte) id}, salt);
                    start.await();
                    try {
                        for (int round = 0; round < ROUNDS; round++) {
                            byte[] data = new byte[random.nextInt(3000)];
                            random.nextBytes(data);
                            byte[] message = SecureTransportManager.transportEncrypt(data, extra);
                            assertArrayEquals(data, SecureTransportManager.transportDecrypt(message, extra));
                            long key = round % 2 == 0 ? sharedKey : ownKey;
                            byte[] container = NativeCrypto.keyEncrypt(key, data, salt);
                            assertArrayEquals(data, NativeCrypto.keyDecrypt(key, container, salt));
                        }
                    } finally {
                        NativeCrypto.keyDestroy(ownKey);
                    }
                    return id;
                };
                results.add(pool.submit(work));
            }
            start.countDown();
            for (Future<Integer> result : results) {
                result.get();
            }
        } finally {
            pool.shutdown();
            NativeCrypto.keyDestroy(sharedKey);
        }
    }
}
