package com.ostrand.dbwire;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import corvane.testing.NativeLibrary;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Paths that read like SQLite URIs are plain file names: no option in them makes a database
 * read-only or switches its locking off, and "file:" is part of the name. Such a name is
 * relative, so these files lie in the working directory; each test removes its own.
 */
class PlainFileNamesTest {
    private static final Path WORKING_DIRECTORY = Path.of("");

    private final String stem = "plain-name-" + ProcessHandle.current().pid() + "-" + System.nanoTime();

    @TempDir Path directory;

    @BeforeAll
    static void loadNatives() {
        NativeLibrary.load();
    }

    @AfterEach
    void removeFilesOfThisTest() throws IOException {
        for (Path file : filesOfThisTest()) {
            Files.delete(file);
        }
    }

    private List<Path> filesOfThisTest() throws IOException {
        try (Stream<Path> entries = Files.list(WORKING_DIRECTORY.toAbsolutePath())) {
            return entries.filter(entry -> entry.getFileName().toString().contains(stem))
                    .collect(Collectors.toList());
        }
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"file:%s.db?mode=ro", "file:%s.db?immutable=1", "file:%s.db?vfs=unix-none",
                            "file:%s.db?mode=memory&cache=shared", "file:%s.db"})
    void aUriLikePathIsTheFileOfExactlyThatNameWritableAndLocked(String pattern) throws Exception {
        String name = String.format(pattern, stem);
        try (TestDatabase database = TestDatabase.create(WORKING_DIRECTORY, name)) {
            database.exec("CREATE TABLE t(x)");
            database.exec("INSERT INTO t VALUES(1)");
            assertEquals(List.of(WORKING_DIRECTORY.toAbsolutePath().resolve(name)), filesOfThisTest());

            try (TestDatabase other = database.reopen()) {
                database.exec("BEGIN EXCLUSIVE");
                SQLiteException e = assertThrows(SQLiteException.class, () -> other.exec("INSERT INTO t VALUES(2)"));
                assertEquals("(database is locked)", e.getMessage());
                database.exec("COMMIT");
                other.exec("INSERT INTO t VALUES(2)");
            }
            assertEquals(2, database.queryLong("SELECT count(*) FROM t"));
        }
        assertFalse(Files.exists(Path.of(stem + ".db")));
    }

    @Test
    void anAttachedUriLikeNameIsAPlainFileNameToo() throws Exception {
        String name = "file:" + stem + ".db?mode=ro";
        try (TestDatabase database = TestDatabase.create(directory)) {
            database.exec("ATTACH '" + name + "' AS other");
            database.exec("CREATE TABLE other.t(x)");
            database.exec("INSERT INTO other.t VALUES(1)");
            database.exec("DETACH other");
        }
        assertTrue(Files.isRegularFile(Path.of(name)));
        assertFalse(Files.exists(Path.of(stem + ".db")));
    }
}
