package com.ostrand.dbwire;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;

/** Runs SQL with the sqlite3 command-line shell, another reader and writer of the same files. */
final class SqliteShell {
    private SqliteShell() {}

    /** The shell's standard output for the SQL, each row on a line with columns separated by '|'. */
    static String run(Path database, String sql) throws IOException, InterruptedException {
        Process process = new ProcessBuilder("sqlite3", "-batch", database.toString())
                .redirectErrorStream(true)
                .start();
        process.getOutputStream().write(sql.getBytes(StandardCharsets.UTF_8));
        process.getOutputStream().close();
        String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        if (!process.waitFor(60, TimeUnit.SECONDS) || process.exitValue() != 0) {
            throw new AssertionError("sqlite3 failed: " + output);
        }
        return output;
    }
}
