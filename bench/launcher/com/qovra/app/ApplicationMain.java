package com.qovra.app;

/**
 * The start-time benchmark's main class, in place of the stand-in application's: the first line of its
 * start method takes the wall-clock time, which it prints in milliseconds since 1970 before it ends the
 * process at once. {@code main} makes the same class startable with a plain {@code java -cp}.
 */
public final class ApplicationMain {
    private ApplicationMain() {}

    public static void startApplication() {
        long startedAtMillis = System.currentTimeMillis();
        System.out.println("started-at-ms " + startedAtMillis);
        System.out.flush();
        Runtime.getRuntime().halt(0);
    }

    public static void activateApplication() {}

    public static void main(String[] args) {
        startApplication();
    }
}
