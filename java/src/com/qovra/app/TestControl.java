package com.qovra.app;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * How tests drive the stand-in application. Read from the environment by this Java side only
 * (the native program reads none); every variable is optional and, when unset, changes nothing:
 *
 * <ul>
 *   <li>CORVANE_APP_REPORT: a file to which each event is appended as one line.
 *   <li>CORVANE_APP_HOLD: startApplication returns only once this file exists (at most 60 s).
 *   <li>CORVANE_APP_INIT_DELAY_MS: the main class's initialisation takes this long, so the
 *       launcher stays in its loading phase.
 *   <li>CORVANE_APP_FAIL: "start" or "activate" (or both, comma-separated): that method ends by
 *       throwing IllegalStateException.
 *   <li>CORVANE_APP_NATIVES_LOG: the VM's log of native registrations (written with the VM option
 *       "-Xlog:jni+resolve=debug:file=&lt;log&gt;"); the start method first reports which natives
 *       the program had registered by then ({@link NativeRegistrationCheck}).
 *   <li>CORVANE_APP_BUSY: a folder; startApplication leaves threads behind that keep calling the
 *       transport, container, digest, shred and database natives with their files in this folder
 *       ({@link BusyNatives}), and reports "busy" once each has finished a first round.
 * </ul>
 */
final class TestControl {
    private static final long HOLD_LIMIT_MS = 60_000;

    private TestControl() {}

    static synchronized void report(String event) {
        String file = System.getenv("CORVANE_APP_REPORT");
        if (file == null || file.isEmpty()) {
            return;
        }
        try {
            Files.write(Path.of(file), (event + "\n").getBytes(StandardCharsets.UTF_8),
                    StandardOpenOption.CREATE, StandardOpenOption.APPEND);
        } catch (IOException e) {
            System.err.println("Corvane: cannot write the report " + file + ": " + e.getMessage());
        }
    }

    static void reportNativeRegistrations() {
        String log = System.getenv("CORVANE_APP_NATIVES_LOG");
        if (log == null || log.isEmpty()) {
            return;
        }
        try {
            for (String line : NativeRegistrationCheck.describe(Path.of(log))) {
                report(line);
            }
        } catch (IOException e) {
            report("registered unknown: cannot read " + log + ": " + e.getMessage());
        }
    }

    static void startBusyThreads() {
        String folder = System.getenv("CORVANE_APP_BUSY");
        if (folder == null || folder.isEmpty()) {
            return;
        }
        BusyNatives.start(Path.of(folder));
    }

    static void holdStart() {
        String file = System.getenv("CORVANE_APP_HOLD");
        if (file == null || file.isEmpty()) {
            return;
        }
        report("holding");
        long end = System.currentTimeMillis() + HOLD_LIMIT_MS;
        while (!Files.exists(Path.of(file)) && System.currentTimeMillis() < end) {
            sleep(50);
        }
    }

    static void delayInitialisation() {
        String delay = System.getenv("CORVANE_APP_INIT_DELAY_MS");
        if (delay == null || delay.isEmpty()) {
            return;
        }
        report("initialising");
        sleep(Long.parseLong(delay));
    }

    static void failIfAsked(String method) {
        String fail = System.getenv("CORVANE_APP_FAIL");
        if (fail != null && java.util.Arrays.asList(fail.split(",")).contains(method)) {
            throw new IllegalStateException("asked to fail in " + method);
        }
    }

    private static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
