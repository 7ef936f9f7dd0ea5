/*
 * Sorts the exception being handled inside a database native's guard: a SqliteFailure becomes the
 * binding's SQLiteException, and anything else becomes a java.lang.Error.
 */
#include "dbbinding/database_guard.h"

#include "dbbinding/java_sqlite_exception.h"

namespace corvane {

void reportDatabaseFailure(JNIEnv* env) noexcept {
    try {
        // Rethrows the exception in flight so it can be matched by type; with no exception in
        // flight this terminates the process.
        throw;
    } catch (const SqliteFailure& failure) {
        throwSqliteException(env, failure);
    } catch (...) {
        raiseJavaException(env, "java/lang/Error", "Unexpected failure in the database binding");
    }
}

}  // namespace corvane
