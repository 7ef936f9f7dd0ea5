package corvane.bench;

import java.nio.file.Path;

/**
 * The Java rows of the benchmark table: {@code java corvane.bench.BenchMain [--smoke] [--dir=FOLDER]
 * [--only=TEXT] [--cpu-time] [crypto] [database]} with libcorvanenatives and libcorvanebench on java.library.path and sqlite-jdbc on
 * the class path. Prints the rows as bench/bench_rows.h describes.
 */
public final class BenchMain {
    private BenchMain() {}

    public static void main(String[] args) throws Exception {
        boolean smoke = false;
        boolean cpuTime = false;
        boolean crypto = false;
        boolean database = false;
        String only = "";
        Path folder = Path.of(System.getProperty("java.io.tmpdir"));
        for (String arg : args) {
            if (arg.equals("--smoke")) {
                smoke = true;
            } else if (arg.startsWith("--dir=")) {
                folder = Path.of(arg.substring("--dir=".length()));
            } else if (arg.equals("--cpu-time")) {
                cpuTime = true;
            } else if (arg.startsWith("--only=")) {
                only = arg.substring("--only=".length());
            } else if (arg.equals("crypto")) {
                crypto = true;
            } else if (arg.equals("database")) {
                database = true;
            } else {
                throw new IllegalArgumentException("unknown argument " + arg);
            }
        }
        if (!crypto && !database) {
            crypto = true;
            database = true;
        }
        System.loadLibrary("corvanenatives");
        References.load();
        Measure.Settings settings = new Measure.Settings(smoke, only, cpuTime);
        if (crypto) {
            CryptoRows.run(settings);
        }
        if (database) {
            DatabaseRows.run(settings, folder);
        }
    }
}
