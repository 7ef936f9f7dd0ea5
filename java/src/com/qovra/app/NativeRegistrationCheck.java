package com.qovra.app;

import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;

/**
 * For tests: which of the application's natives the program registered before the start method
 * ran, read from the VM's own log of native registrations (the option
 * "-Xlog:jni+resolve=debug:file=&lt;log&gt;", whose lines name each method registered through
 * RegisterNatives as "[Registering JNI native method &lt;class&gt;.&lt;method&gt;]").
 */
final class NativeRegistrationCheck {
    private static final String MARK = "[Registering JNI native method ";
    private static final String[] NATIVE_CLASSES = {
        "com.ostrand.dbwire.NativeDb", "com.ostrand.dbwire.NativeStmt",
        "com.qovra.commons.crypt.NativeCrypto", "com.qovra.commons.crypt.SecureTransportManager",
    };

    private NativeRegistrationCheck() {}

    /**
     * Two report lines: the application's classes in the order of their registrations, each with
     * the number of natives registered ("registered NativeDb 13, NativeStmt 20, ..."), and how many
     * natives the four classes declare and which of them were not registered ("declared 48,
     * unregistered none").
     */
    static List<String> describe(Path log) throws IOException {
        List<String> registered = new ArrayList<>();
        for (String line : Files.readAllLines(log, StandardCharsets.UTF_8)) {
            int mark = line.indexOf(MARK);
            int end = line.lastIndexOf(']');
            if (mark >= 0 && end > mark) {
                String method = line.substring(mark + MARK.length(), end);
                if (isApplicationClass(className(method))) {
                    registered.add(method);
                }
            }
        }
        List<String> lines = new ArrayList<>();
        lines.add("registered " + runsOfClasses(registered));
        Set<String> declared = declaredNatives();
        Set<String> unregistered = new TreeSet<>(declared);
        unregistered.removeAll(registered);
        lines.add("declared " + declared.size() + ", unregistered "
                + (unregistered.isEmpty() ? "none" : String.join(" ", unregistered)));
        return lines;
    }

    /** "NativeDb 13, NativeStmt 20": each run of consecutive registrations of one class. */
    private static String runsOfClasses(List<String> methods) {
        StringBuilder runs = new StringBuilder();
        String current = null;
        int count = 0;
        for (String method : methods) {
            String owner = className(method);
            if (!owner.equals(current)) {
                appendRun(runs, current, count);
                current = owner;
                count = 0;
            }
            count++;
        }
        appendRun(runs, current, count);
        return runs.length() == 0 ? "none" : runs.toString();
    }

    private static void appendRun(StringBuilder runs, String owner, int count) {
        if (owner == null) {
            return;
        }
        if (runs.length() > 0) {
            runs.append(", ");
        }
        runs.append(owner.substring(owner.lastIndexOf('.') + 1)).append(' ').append(count);
    }

    private static Set<String> declaredNatives() {
        Set<String> natives = new LinkedHashSet<>();
        for (String name : NATIVE_CLASSES) {
            try {
                // Not initialised: only its declarations are read.
                Class<?> owner = Class.forName(name, false, NativeRegistrationCheck.class.getClassLoader());
                for (Method method : owner.getDeclaredMethods()) {
                    if (Modifier.isNative(method.getModifiers())) {
                        natives.add(name + "." + method.getName());
                    }
                }
            } catch (ClassNotFoundException e) {
                natives.add(name + " (class missing)");
            }
        }
        return natives;
    }

    private static String className(String method) {
        int dot = method.lastIndexOf('.');
        return dot < 0 ? method : method.substring(0, dot);
    }

    private static boolean isApplicationClass(String name) {
        for (String known : NATIVE_CLASSES) {
            if (known.equals(name)) {
                return true;
            }
        }
        return false;
    }
}
