#pragma once
// A savepoint held for the life of a scope: the statements run while it
// lives are kept by Commit and taken back otherwise.
//
//   TDbSavepoint savepoint(connection, "row_edit");   // SAVEPOINT "row_edit"
//   ... statements; any exception leaves the scope ...
//   savepoint.Commit();                                // RELEASE "row_edit"
//
// The destructor of a savepoint neither committed nor rolled back takes its
// statements back (ROLLBACK TO, then RELEASE) and never raises; Rollback
// does the same and raises what SQLite reports. Outside a transaction the
// savepoint starts one, which its release commits. When SQLite has already
// undone the whole transaction (a full disk, an I/O error, an interrupted
// statement), there is nothing left to take back and nothing is done.
// Savepoints nest: an inner one with the same name hides the outer one
// until it is released. The name is quoted, so any text can be one.
#include <string>

class TDbConnection;

class TDbSavepoint {
public:
    // Raises the data-access error when the savepoint cannot be made.
    TDbSavepoint(TDbConnection* connection, const std::string& name);
    ~TDbSavepoint();
    TDbSavepoint(const TDbSavepoint&) = delete;
    TDbSavepoint& operator=(const TDbSavepoint&) = delete;

    // Keeps what ran since the savepoint. When the release fails the
    // savepoint is still active, and the destructor takes it back.
    void Commit();
    // Takes back what ran since the savepoint and releases it.
    void Rollback();
    // Neither committed nor rolled back yet.
    bool IsActive() const { return Active; }

private:
    void Exec(const std::string& sql, const char* what);

    TDbConnection* Connection;
    std::string QuotedName;
    bool Active = false;
};
