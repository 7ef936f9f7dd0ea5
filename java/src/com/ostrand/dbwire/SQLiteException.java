package com.ostrand.dbwire;

import java.sql.SQLException;

/** A failure of the native SQLite binding; the code is SQLite's result code or 0. */
public class SQLiteException extends SQLException {
    private static final long serialVersionUID = 1L;

    public SQLiteException(String message, int code) {
        super(message, null, code);
    }
}
