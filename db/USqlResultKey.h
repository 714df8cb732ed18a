#pragma once
// Which table the rows of a result can be written to, and by which key, as
// SQLite itself knows its rows: the rowid (or the column that aliases it:
// INTEGER PRIMARY KEY, not DESC, in a table with a rowid) or all columns of
// the primary key, read from the table's own description, never guessed
// from a declared type.
//
// A result is written only where each of its rows is one row of that
// table: not a compound (UNION, INTERSECT, EXCEPT), grouped, distinct,
// aggregated or windowed result, nor one read through a view or subquery
// that is (db/USqlResultShape.h).
//
// A primary key finds its row compared binary: every column of it under
// BINARY, and also under the collation of its index so that the index is
// used. The key's uniqueness holds under that collation, so it holds under
// BINARY as well, but a key holding NULL finds no row (SQLite lets a
// primary key other than INTEGER PRIMARY KEY hold NULL in a rowid table):
// such a row is found only by its position (db/USqlRowGuard.h).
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
    // True when that rowid is the bare rowid, which VACUUM may renumber
    // (not a column that aliases it).
    bool BareRowid = false;
    std::vector<int> KeyFields;  // result columns of the primary key
    std::vector<std::string> KeyColumns;
    // The collation of the primary key's index for each key column.
    std::vector<std::string> KeyCollations;
    // The table has a rowid, and a name for it in SQL: "rowid", "_rowid_"
    // or "oid" where no column hides it, else the column that aliases it;
    // empty when the table has none or no name reaches it.
    bool HasRowid = false;
    std::string TableRowid;

    bool IsFromTable(const TSqlResultOrigin& origin) const
    {
        return !Table.empty() && origin.Db == Db && origin.Table == Table;
    }
};

// The key of the result of sql, whose columns come from where origins say.
TSqlResultKey FindResultKey(TDbConnection& connection, const std::string& sql,
                            const std::vector<TSqlResultOrigin>& origins);
