/*
 * Issues SAVEPOINT, RELEASE and ROLLBACK TO for one quoted name through sqlite3_exec on the
 * connection's handle. The constructor opens the savepoint and sets Active. Commit and Rollback
 * each clear Active once they act. The destructor rolls back only while Active is still set, and
 * swallows any error.
 */
#include "platform/sqlite/UDbSavepoint.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/USqlText.h"

#include <sqlite3.h>

TDbSavepoint::TDbSavepoint(TDbConnection* connection, const std::string& name)
    : Connection(connection), QuotedName(QuoteIdentifier(name))
{
    // Checked before Exec, which dereferences Connection without a test.
    if (!Connection)
        RaiseDataAccessError("the savepoint has no connection");
    Exec("SAVEPOINT " + QuotedName, "cannot start a savepoint");
    // Set only after SAVEPOINT succeeded: when Exec raises, the object is never built and no
    // destructor runs.
    Active = true;
}

TDbSavepoint::~TDbSavepoint()
{
    if (!Active)
        return;
    try {
        Rollback();
    } catch (...) {
        // The error that left the scope is the one to report.
    }
}

void TDbSavepoint::Exec(const std::string& sql, const char* what)
{
    sqlite3* db = Connection->GetHandle();
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        RaiseSqliteError(db, rc, what);
}

void TDbSavepoint::Commit()
{
    if (!Active)
        RaiseDataAccessError("the savepoint has ended");
    Exec("RELEASE " + QuotedName, "cannot release the savepoint");
    // Cleared only after a successful RELEASE, so a failed release leaves the savepoint for the
    // destructor to roll back.
    Active = false;
}

void TDbSavepoint::Rollback()
{
    if (!Active)
        return;
    // Cleared before the statements run, so a rollback that raises is not tried again by the
    // destructor.
    Active = false;
    // Gone with the transaction that SQLite undid (or a closed connection).
    if (!Connection->IsConnected() || !Connection->InTransaction())
        return;
    Exec("ROLLBACK TO " + QuotedName + "; RELEASE " + QuotedName, "cannot roll back to the savepoint");
}
