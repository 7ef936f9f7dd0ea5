package com.qovra.app;

import com.ostrand.dbwire.NativeDb;
import com.ostrand.dbwire.NativeStmt;
import com.ostrand.dbwire.SQLiteException;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The short tour of the program's natives that startApplication prints: the database here, the
 * transport, master-key and shredding natives in {@link CryptoTour}.
 */
final class Demonstration {
    private static final String[] TITLES = {"first note", "zweite Notiz", "troisième note"};

    private final PrintStream out;

    Demonstration(PrintStream out) {
        this.out = out;
    }

    void run(String module) {
        out.println("Corvane stand-in application");
        out.println("  started by " + module);
        databaseRoundTrip();
        new CryptoTour(out).run();
        out.println("Start-up complete.");
        out.flush();
    }

    private void databaseRoundTrip() {
        Path file = null;
        try {
            file = Files.createTempFile("corvane-demo", ".db");
            List<String> read = writeAndReadBack(file);
            boolean same = read.equals(Arrays.asList(TITLES));
            out.println("  database: wrote " + TITLES.length + " rows through NativeDb and NativeStmt, read back "
                    + read.size() + (same ? ", identical" : ", DIFFERENT: " + read));
            TestControl.report(same ? "database ok" : "database different " + read);
        } catch (IOException | SQLiteException | UnsatisfiedLinkError e) {
            out.println("  database: failed: " + e);
            TestControl.report("database failed " + e);
        } finally {
            if (file != null) {
                try {
                    Files.deleteIfExists(file);
                } catch (IOException e) {
                    out.println("  database: cannot remove " + file + ": " + e.getMessage());
                }
            }
        }
    }

    private static List<String> writeAndReadBack(Path file) throws SQLiteException {
        long db = NativeDb.dbOpen(file.toString(), NativeDb.OPEN_CREATE);
        try {
            NativeDb.dbExec(db, "CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, body BLOB)");
            long insert = NativeDb.dbPrepare(db, "INSERT INTO notes(title, body) VALUES(?, ?)");
            try {
                for (String title : TITLES) {
                    NativeStmt.stmtBindText(insert, 1, title);
                    NativeStmt.stmtBindBytes(insert, 2, title.getBytes(StandardCharsets.UTF_8));
                    NativeStmt.stmtStep(insert);
                    NativeStmt.stmtReset(insert);
                }
            } finally {
                NativeStmt.stmtFinalize(insert);
            }
            List<String> titles = new ArrayList<>();
            long select = NativeDb.dbPrepare(db, "SELECT title, body FROM notes ORDER BY id");
            try {
                while (NativeStmt.stmtStep(select) == 1) {
                    String title = NativeStmt.stmtColumnText(select, 0);
                    String body = new String(NativeStmt.stmtColumnBytes(select, 1), StandardCharsets.UTF_8);
                    titles.add(title.equals(body) ? title : title + "/" + body);
                }
            } finally {
                NativeStmt.stmtFinalize(select);
            }
            return titles;
        } finally {
            NativeDb.dbClose(db);
        }
    }
}
