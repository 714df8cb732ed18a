#pragma once
// Which table the rows of a result can be written to, and by which key, as
// SQLite itself knows its rows: the rowid (or the column that aliases it:
// INTEGER PRIMARY KEY, not DESC, in a table with a rowid) or all columns of
// the primary key, read from the table's own description, never guessed
// from a declared type.
#include <string>
#include <vector>

class TDbConnection;

// Where a column of a result comes from (empty for an expression).
struct TSqlResultOrigin {
    std::string Db, Table, Column;
};

struct TSqlResultKey {
    // Why the result cannot be written (empty when it can).
    std::string ReadOnlyReason;
    // The one table the result comes from.
    std::string Db, Table;
    // The result column holding the rowid, and how SQL names it there; -1
    // when the key is the primary-key columns below.
    int RowidField = -1;
    std::string RowidName;
    std::vector<int> KeyFields;  // result columns of the primary key
    std::vector<std::string> KeyColumns;
    // The table has a rowid, and a name for it that no column hides.
    bool HasRowid = false;
    std::string TableRowid;

    bool IsFromTable(const TSqlResultOrigin& origin) const
    {
        return !Table.empty() && origin.Db == Db && origin.Table == Table;
    }
};

// The key of a result whose columns come from where origins say.
TSqlResultKey FindResultKey(TDbConnection& connection, const std::vector<TSqlResultOrigin>& origins);
