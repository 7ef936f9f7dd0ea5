package com.qovra.app;

/**
 * The stand-in application's main class. The launcher calls {@link #startApplication} once, after
 * every native is registered, and {@link #activateApplication} on its main thread for each later
 * start of the program that hands over to this one.
 */
public final class ApplicationMain {
    private static int handOvers;
    private static String startThread = "";

    static {
        // Runs while the launcher looks the class up, before it is marked as started.
        TestControl.delayInitialisation();
    }

    private ApplicationMain() {}

    public static void startApplication() {
        TestControl.reportNativeRegistrations();
        startThread = threadName();
        String module = System.getProperty("qvr.module");
        TestControl.report("start module=" + module + " thread=" + startThread);
        new Demonstration(System.out).run(module);
        TestControl.startBusyThreads();
        TestControl.holdStart();
        TestControl.failIfAsked("start");
        TestControl.report("started");
    }

    public static void activateApplication() {
        handOvers++;
        String thread = threadName();
        System.out.println("Corvane: a later start handed over to this instance (hand-over " + handOvers + ")");
        System.out.flush();
        TestControl.report("activate " + handOvers + " thread=" + thread + " startThread=" + startThread);
        TestControl.failIfAsked("activate");
    }

    private static String threadName() {
        Thread t = Thread.currentThread();
        return t.getName() + "#" + t.getId();
    }
}
