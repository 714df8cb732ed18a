/*
 * Prepares the script one statement at a time with sqlite3_prepare_v2, moving on by its tail
 * pointer. Each statement is stepped to its end and texts are recorded for the caller. Execute
 * resets every result at the start of each call. IsSingleStatement prepares only the first
 * statement and checks whether anything but blanks and comments follows it.
 */
#include "platform/sqlite/UDbScript.h"

#include "core/UStringUtils.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/USqlText.h"

#include <sqlite3.h>

#include <memory>

namespace {
// Lets unique_ptr finalize each prepared statement on every exit, including the raise after a
// failed step.
struct TStatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
}

void TDbScript::Execute()
{
    StatementCount = 0;
    FailedSql.clear();
    LastRowsSql.clear();
    HeldBackSql.clear();
    if (!Connection)
        RaiseDataAccessError("the script has no connection");
    sqlite3* db = Connection->GetHandle();
    const char* next = Sql.data();
    const char* const end = Sql.data() + Sql.size();
    // A zero byte ends the text as SQLite reads it.
    while (next < end && *next != '\0') {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        // The byte count limits SQLite to the rest of Sql, so the text need not end in a zero
        // byte.
        const int rc = sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &raw, &tail);
        if (rc != SQLITE_OK)
            RaiseSqliteError(db, rc);
        std::unique_ptr<sqlite3_stmt, TStatementFinalizer> stmt(raw);
        const char* const start = next;
        // A null tail, or one that does not move forward, jumps to the end, so the loop cannot
        // prepare the same text twice.
        next = tail && tail > start ? tail : end;
        if (!stmt)
            continue;  // blanks or comments only
        // Held back only when the statement has result columns and only blanks or comments follow
        // it: for "UPDATE t SET a = 1; SELECT a FROM t" the UPDATE runs and the SELECT's text is
        // returned unrun.
        if (HoldBackLastQuery && sqlite3_column_count(stmt.get()) > 0 &&
            OnlyBlanksAndComments(std::string_view(next, static_cast<size_t>(end - next)))) {
            HeldBackSql = TrimText(SkipBlanksAndComments(std::string_view(start, static_cast<size_t>(next - start))));
            return;
        }
        int step = sqlite3_step(stmt.get());
        // Records only whether the first step gave a row; the later rows are stepped over unread.
        const bool rows = step == SQLITE_ROW;
        while (step == SQLITE_ROW)
            step = sqlite3_step(stmt.get());
        if (step != SQLITE_DONE) {
            FailedSql = TrimText(SkipBlanksAndComments(std::string_view(start, static_cast<size_t>(next - start))));
            RaiseSqliteError(db, step);
        }
        // Counted only after SQLITE_DONE, so the statement that failed is not included.
        ++StatementCount;
        if (rows)
            LastRowsSql = TrimText(SkipBlanksAndComments(std::string_view(start, static_cast<size_t>(next - start))));
    }
}

bool TDbScript::IsSingleStatement(TDbConnection& connection, const std::string& sql)
{
    sqlite3* db = connection.GetHandle();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
        return true;
    std::unique_ptr<sqlite3_stmt, TStatementFinalizer> stmt(raw);
    if (!tail)
        return true;
    return OnlyBlanksAndComments(std::string_view(tail, static_cast<size_t>(sql.data() + sql.size() - tail)));
}
