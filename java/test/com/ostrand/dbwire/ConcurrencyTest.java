package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Several threads, each with its own statements, share one connection; serialized threading keeps every row. */
class ConcurrencyTest {
    private static final int THREADS = 8;
    private static final int ROWS_PER_THREAD = 250;

    @TempDir Path directory;

    @Test
    void everyRowOfEveryThreadIsKept() throws Exception {
        try (TestDatabase database = TestDatabase.create(directory)) {
            // Durability is beside the point here; without it each row costs no disk flush.
            database.exec("PRAGMA synchronous = OFF; CREATE TABLE t(thread INTEGER, n INTEGER, text TEXT)");
            ExecutorService pool = Executors.newFixedThreadPool(THREADS);
            CountDownLatch start = new CountDownLatch(1);
            List<Future<Integer>> results = new ArrayList<>();
            for (int thread = 0; thread < THREADS; thread++) {
                final int id = thread;
                results.add(pool.submit(() -> {
                    start.await();
                    long insert = database.prepare("INSERT INTO t VALUES(?, ?, ?)");
                    long count = database.prepare("SELECT count(*) FROM t WHERE thread = ?");
                    try {
                        for (int n = 0; n < ROWS_PER_THREAD; n++) {
                            NativeStmt.stmtBindInt(insert, 1, id);
                            NativeStmt.stmtBindInt(insert, 2, n);
                            NativeStmt.stmtBindText(insert, 3, "row " + id + "/" + n + " \uD83D\uDE00");
                            NativeStmt.stmtStep(insert);
                            NativeStmt.stmtReset(insert);
                        }
                        NativeStmt.stmtBindInt(count, 1, id);
                        NativeStmt.stmtStep(count);
                        return NativeStmt.stmtColumnInt(count, 0);
                    } finally {
                        NativeStmt.stmtFinalize(count);
                        NativeStmt.stmtFinalize(insert);
                    }
                }));
            }
            start.countDown();
            for (Future<Integer> result : results) {
                assertEquals(ROWS_PER_THREAD, result.get());
            }
            pool.shutdown();

            assertEquals(THREADS * ROWS_PER_THREAD, database.queryLong("SELECT count(*) FROM t"));
            assertEquals(THREADS * ROWS_PER_THREAD,
                    database.queryLong("SELECT count(DISTINCT text) FROM t WHERE text = 'row ' || thread || '/' || n"
                            + " || ' \uD83D\uDE00'"));
        }
    }
}
