package com.qovra.app;

import corvane.testing.NativeLibrary;
import java.nio.file.Path;

/**
 * A plain Java VM with the natives library that ends through System.exit while threads are inside
 * natives (the stand-in application's {@link BusyNatives}, files in the folder given as the one
 * argument). The process must end with 0 and without a crash.
 */
public final class ExitWhileNativesRun {
    private ExitWhileNativesRun() {}

    public static void main(String[] args) {
        NativeLibrary.load();
        BusyNatives.start(Path.of(args[0]));
        System.out.println("threads inside natives; exiting");
        System.exit(0);
    }
}
