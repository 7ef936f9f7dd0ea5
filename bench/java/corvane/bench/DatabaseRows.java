package corvane.bench;

import com.ostrand.dbwire.NativeDb;
import com.ostrand.dbwire.NativeStmt;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;

/**
 * Row 4: the SQLite binding from Java against plain C over sqlite3 and against Debian's sqlite-jdbc
 * (batches of 1000 and single updates), on the one-million-row workload: rows of (integer, real,
 * 20-character text, 32-byte blob) inserted with one prepared statement in one transaction, then read
 * back with every column. Plus 1 MiB blob reads and writes through the incremental blob natives.
 */
final class DatabaseRows {
    /** The values of the plain-C workload (bench/references/sqlite_reference.h). */
    private static final int VALUE_VARIANTS = 1024;
    private static final int BLOB_LENGTH = 32;
    private static final String CREATE = "CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB)";
    private static final String INSERT = "INSERT INTO t VALUES(?1, ?2, ?3, ?4)";
    private static final String SELECT = "SELECT a, b, c, d FROM t";
    private static final int BLOB_SIZE = 1 << 20;

    private static final String[] TEXTS = new String[VALUE_VARIANTS];
    private static final byte[][] BLOBS = new byte[VALUE_VARIANTS][BLOB_LENGTH];

    static {
        for (int v = 0; v < VALUE_VARIANTS; v++) {
            TEXTS[v] = String.format("text-%015d", v);
            for (int b = 0; b < BLOB_LENGTH; b++) {
                BLOBS[v][b] = (byte) (v * 31 + b);
            }
        }
    }

    /** One way of running the workload: answers {insert, select} nanoseconds. */
    private interface Workload {
        long[] run(String path, int rows) throws Exception;
    }

    private DatabaseRows() {}

    static void run(Measure.Settings settings, Path folder) throws Exception {
        if (Measure.selected(settings, "binding insert select sqlite-jdbc")) {
            workloadRows(settings, folder);
        }
        if (Measure.selected(settings, "blobReadBytes blobWriteBytes")) {
            blobRows(settings, folder);
        }
    }

    private static void workloadRows(Measure.Settings settings, Path folder) throws Exception {
        int rows = settings.smoke ? 10_000 : 1_000_000;
        int warmUpRows = settings.smoke ? 1_000 : 200_000;
        String path = folder.resolve("corvane-bench.db").toString();
        String[] names = {"plain C", "binding", "sqlite-jdbc, batches of 1000", "sqlite-jdbc, single updates"};
        Workload[] workloads = {References::sqliteWorkloadNanos, DatabaseRows::binding,
            (p, n) -> jdbc(p, n, 1000), (p, n) -> jdbc(p, n, 1)};
        List<List<Double>> inserts = new ArrayList<>();
        List<List<Double>> selects = new ArrayList<>();
        for (Workload workload : workloads) {
            workload.run(path, warmUpRows);
            inserts.add(new ArrayList<>());
            selects.add(new ArrayList<>());
        }
        for (int round = 0; round < settings.rounds; round++) {
            for (int i = 0; i < workloads.length; i++) {
                int w = (i + round) % workloads.length;
                long[] nanos = workloads[w].run(path, rows);
                inserts.get(w).add(nanos[0] / 1e9);
                selects.get(w).add(nanos[1] / 1e9);
            }
        }
        Files.deleteIfExists(Path.of(path));

        double[] insert = new double[workloads.length];
        double[] select = new double[workloads.length];
        for (int w = 0; w < workloads.length; w++) {
            insert[w] = median(inserts.get(w));
            select[w] = median(selects.get(w));
        }
        List<Double> jdbcSelects = new ArrayList<>(selects.get(2));
        jdbcSelects.addAll(selects.get(3));
        double jdbcSelect = median(jdbcSelects);
        String insertMeasure = String.format("binding insert %,d rows (Java)", rows);
        String selectMeasure = String.format("binding select %,d rows (Java)", rows);
        rateRow(insertMeasure, rows, insert[1], names[2], insert[2], ">=1.5");
        rateRow(insertMeasure, rows, insert[1], names[3], insert[3], ">=1.5");
        rateRow(insertMeasure, rows, insert[1], names[0], insert[0], "-");
        rateRow(selectMeasure, rows, select[1], "sqlite-jdbc", jdbcSelect, ">=1.5");
        rateRow(selectMeasure, rows, select[1], names[0], select[0], "-");
        rateRow("sqlite-jdbc insert, batches of 1000", rows, insert[2], names[0], insert[0], "-");
        rateRow("sqlite-jdbc select", rows, jdbcSelect, names[0], select[0], "-");
    }

    private static void rateRow(String measure, int rows, double seconds, String referenceName,
            double referenceSeconds, String target) {
        Measure.printRow("4", measure, Measure.rowRate(rows, seconds), referenceName,
                Measure.rowRate(rows, referenceSeconds), seconds > 0 ? referenceSeconds / seconds : 0, target);
    }

    private static double median(List<Double> values) {
        return Measure.median(values.stream().mapToDouble(Double::doubleValue).toArray());
    }

    private static long[] binding(String path, int rows) throws Exception {
        Files.deleteIfExists(Path.of(path));
        long db = NativeDb.dbOpen(path, 1);
        try {
            NativeDb.dbExec(db, CREATE);
            long start = System.nanoTime();
            NativeDb.dbExec(db, "BEGIN");
            long insert = NativeDb.dbPrepare(db, INSERT);
            try {
                for (int i = 0; i < rows; i++) {
                    int v = i % VALUE_VARIANTS;
                    NativeStmt.stmtBindLong(insert, 1, i);
                    NativeStmt.stmtBindDouble(insert, 2, i * 0.5);
                    NativeStmt.stmtBindText(insert, 3, TEXTS[v]);
                    NativeStmt.stmtBindBytes(insert, 4, BLOBS[v]);
                    NativeStmt.stmtStep(insert);
                    NativeStmt.stmtReset(insert);
                }
            } finally {
                NativeStmt.stmtFinalize(insert);
            }
            NativeDb.dbExec(db, "COMMIT");
            long insertNanos = System.nanoTime() - start;

            start = System.nanoTime();
            long checksum = 0;
            long select = NativeDb.dbPrepare(db, SELECT);
            try {
                while (NativeStmt.stmtStep(select) == 1) {
                    checksum += NativeStmt.stmtColumnLong(select, 0);
                    checksum += (long) NativeStmt.stmtColumnDouble(select, 1);
                    checksum += NativeStmt.stmtColumnText(select, 2).length();
                    checksum += NativeStmt.stmtColumnBytes(select, 3).length;
                }
            } finally {
                NativeStmt.stmtFinalize(select);
            }
            long selectNanos = System.nanoTime() - start;
            Measure.sink = checksum;
            return new long[] {insertNanos, selectNanos};
        } finally {
            NativeDb.dbClose(db);
        }
    }

    private static long[] jdbc(String path, int rows, int batchSize) throws Exception {
        Files.deleteIfExists(Path.of(path));
        try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + path)) {
            try (Statement statement = connection.createStatement()) {
                statement.execute(CREATE);
            }
            long start = System.nanoTime();
            connection.setAutoCommit(false);
            try (PreparedStatement insert = connection.prepareStatement(INSERT)) {
                for (int i = 0; i < rows; i++) {
                    int v = i % VALUE_VARIANTS;
                    insert.setLong(1, i);
                    insert.setDouble(2, i * 0.5);
                    insert.setString(3, TEXTS[v]);
                    insert.setBytes(4, BLOBS[v]);
                    if (batchSize == 1) {
                        insert.executeUpdate();
                    } else {
                        insert.addBatch();
                        if ((i + 1) % batchSize == 0) {
                            insert.executeBatch();
                        }
                    }
                }
                if (batchSize != 1) {
                    insert.executeBatch();
                }
            }
            connection.commit();
            long insertNanos = System.nanoTime() - start;

            start = System.nanoTime();
            long checksum = 0;
            try (Statement statement = connection.createStatement();
                    ResultSet result = statement.executeQuery(SELECT)) {
                while (result.next()) {
                    checksum += result.getLong(1);
                    checksum += (long) result.getDouble(2);
                    checksum += result.getString(3).length();
                    checksum += result.getBytes(4).length;
                }
            }
            long selectNanos = System.nanoTime() - start;
            Measure.sink = checksum;
            return new long[] {insertNanos, selectNanos};
        }
    }

    /** 1 MiB reads and writes through one open blob handle, against the same through sqlite3 in C. */
    private static void blobRows(Measure.Settings settings, Path folder) throws Exception {
        String path = folder.resolve("corvane-bench-blob.db").toString();
        String referencePath = folder.resolve("corvane-bench-blob-reference.db").toString();
        Files.deleteIfExists(Path.of(path));
        long db = NativeDb.dbOpen(path, 1);
        try {
            NativeDb.dbExec(db, "CREATE TABLE b(x BLOB)");
            NativeDb.dbExec(db, "INSERT INTO b VALUES(zeroblob(" + BLOB_SIZE + "))");
            long blob = NativeDb.blobOpen(db, "b", "x", 1);
            try {
                byte[] data = new byte[BLOB_SIZE];
                for (boolean write : new boolean[] {false, true}) {
                    Measure.Batch subject = write
                            ? Measure.loop(() -> NativeDb.blobWriteBytes(db, blob, 0, data, 0, BLOB_SIZE))
                            : Measure.loop(() -> NativeDb.blobReadBytes(db, blob, 0, data, 0, BLOB_SIZE));
                    Measure.Batch reference = ops -> References.blobNanos(referencePath, write, BLOB_SIZE, ops);
                    double[] seconds = Measure.sideBySide(subject, reference, settings);
                    Measure.printRow("4", (write ? "blobWriteBytes" : "blobReadBytes") + " 1 MiB (Java)",
                            Measure.throughput(BLOB_SIZE, seconds[0]), "sqlite3_blob_" + (write ? "write" : "read"),
                            Measure.throughput(BLOB_SIZE, seconds[1]), seconds[0] > 0 ? seconds[1] / seconds[0] : 0,
                            "-");
                }
            } finally {
                NativeDb.blobClose(db, blob);
            }
        } finally {
            NativeDb.dbClose(db);
        }
        Files.deleteIfExists(Path.of(path));
        Files.deleteIfExists(Path.of(referencePath));
    }
}
