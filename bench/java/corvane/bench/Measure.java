package corvane.bench;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.Arrays;

/**
 * Warm-up-then-measure timing of a subject side by side with its reference: both are warmed up, each
 * batch is sized to last about the batch time, and the rounds alternate the two (swapping which goes
 * first) so that both meet the same load on a shared machine. The figures are medians of the rounds.
 */
final class Measure {
    /** Runs {@code ops} operations and answers the nanoseconds they took. */
    interface Batch {
        long nanos(int ops) throws Exception;
    }

    interface Op {
        void run() throws Exception;
    }

    /** How long and how often to measure. */
    static final class Settings {
        final boolean smoke;
        final int rounds;
        final double warmUpSeconds;
        final double batchSeconds;
        /** Only the rows whose measure contains this text run; all when empty. */
        final String only;
        /** Count the measuring thread's processor time instead of the elapsed time. */
        final boolean cpuTime;

        Settings(boolean smoke, String only, boolean cpuTime) {
            this.smoke = smoke;
            this.only = only;
            this.cpuTime = cpuTime;
            this.rounds = smoke ? 1 : 5;
            this.warmUpSeconds = smoke ? 0 : 1.0;
            this.batchSeconds = smoke ? 0 : 0.3;
        }
    }

    /** Whether the row of this measure runs under the settings. */
    static boolean selected(Settings settings, String measure) {
        return measure.contains(settings.only);
    }

    /** Keeps results alive so that no call is optimised away. */
    static volatile Object sink;

    private Measure() {}

    static Batch loop(Op op) {
        return ops -> {
            long start = System.nanoTime();
            for (int i = 0; i < ops; i++) {
                op.run();
            }
            return System.nanoTime() - start;
        };
    }

    /** Median seconds per operation of {subject, reference}. */
    static double[] sideBySide(Batch subject, Batch reference, Settings settings) throws Exception {
        int subjectOps = calibrate(subject, settings);
        int referenceOps = calibrate(reference, settings);
        double[] subjectSeconds = new double[settings.rounds];
        double[] referenceSeconds = new double[settings.rounds];
        for (int round = 0; round < settings.rounds; round++) {
            if (round % 2 == 0) {
                subjectSeconds[round] = secondsPerOp(subject, subjectOps, settings);
                referenceSeconds[round] = secondsPerOp(reference, referenceOps, settings);
            } else {
                referenceSeconds[round] = secondsPerOp(reference, referenceOps, settings);
                subjectSeconds[round] = secondsPerOp(subject, subjectOps, settings);
            }
        }
        return new double[] {median(subjectSeconds), median(referenceSeconds)};
    }

    /** Warms the batch up, then answers how many operations make one batch of the batch time. */
    private static int calibrate(Batch batch, Settings settings) throws Exception {
        long warmUpEnd = System.nanoTime() + (long) (settings.warmUpSeconds * 1e9);
        double perOp;
        int ops = 1;
        do {
            perOp = secondsPerOp(batch, ops, settings);
            ops = (int) Math.min(ops * 2L, 1 << 20);
        } while (System.nanoTime() < warmUpEnd);
        return (int) Math.max(1, Math.min(1 << 24, settings.batchSeconds / Math.max(perOp, 1e-9)));
    }

    private static double secondsPerOp(Batch batch, int ops, Settings settings) throws Exception {
        if (!settings.cpuTime) {
            return batch.nanos(ops) / 1e9 / ops;
        }
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        long start = threads.getCurrentThreadCpuTime();
        batch.nanos(ops);
        return (threads.getCurrentThreadCpuTime() - start) / 1e9 / ops;
    }

    static double median(double[] values) {
        if (values.length == 0) {
            return 0;
        }
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        int middle = sorted.length / 2;
        return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    static String throughput(double bytes, double seconds) {
        double megabytes = seconds > 0 ? bytes / seconds / 1e6 : 0;
        return String.format(megabytes < 100 ? "%.1f MB/s" : "%.0f MB/s", megabytes);
    }

    static String rowRate(double rows, double seconds) {
        return String.format("%.2f M rows/s", seconds > 0 ? rows / seconds / 1e6 : 0);
    }

    static String time(double seconds) {
        if (seconds < 1e-3) {
            return String.format("%.1f µs", seconds * 1e6);
        }
        return seconds < 1 ? String.format("%.2f ms", seconds * 1e3) : String.format("%.2f s", seconds);
    }

    /** One row of the table, in the form that scripts/bench.sh gathers (see bench/bench_rows.h). */
    static void printRow(String row, String measure, String subject, String referenceName, String reference,
            double ratio, String target) {
        System.out.printf("ROW\t%s\t%s\t%s\t%s\t%s\t%.2f\t%s%n", row, measure, subject, referenceName, reference,
                ratio, target);
        System.out.flush();
    }
}
