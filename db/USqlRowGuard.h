#pragma once
// Finds again the row of its table that a grid row shows, and reads a
// large object of it and writes it only while it is that row: the one
// place of that rule for the result set (db/USqlResultSet.h).
//
// - A row is found by its key (db/USqlResultKey.h), compared binary, and
//   only when exactly one row of the table has it. A bare rowid finds it
//   only while the table was not rebuilt since the statement ran: VACUUM
//   gives the rows of a table without INTEGER PRIMARY KEY other rowids.
// - A write first compares every value the grid read of the row with the
//   row found, exactly (db/USqlCell.h: a large object by its class, size
//   and, where known, the digest of its bytes), then writes it by its
//   rowid (or key); otherwise it is refused with the row and the cause and
//   nothing is written. A read compares them too where the key is a bare
//   rowid; a key of the table's own stays with its row, whose value is then
//   read as the file holds it now.
// - The check and the read or write run in one savepoint, so that no other
//   program's change comes between them.
// - A row that no key finds (a result without a key, a key holding NULL,
//   a column that is an expression) is read by its position in the
//   result, and only while the positions hold (the file as it was when the
//   rows were read, no row of the result written) and the row there holds
//   the values shown. It is never written.
#include "db/USqlCell.h"
#include "db/USqlResultKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDbBlob;
class TDbConnection;
class TDbQuery;

class TSqlRowGuard {
public:
    struct TColumn {
        std::string Name;    // in the result
        std::string Origin;  // its column in the key's table; empty: none
        bool Lob = false;
    };
    // Asked when a bare rowid is about to find a row: true while the
    // table's rowids are those of when the statement ran.
    using TRowidsHold = std::function<bool()>;

    TSqlRowGuard(TDbConnection* connection, std::string sql, TSqlResultKey key, std::vector<TColumn> columns,
                 TRowidsHold rowidsHold);
    void SetConnection(TDbConnection* connection) { Connection = connection; }

    // True when the row's key can find it (a result with a key, and no
    // NULL in it).
    bool HasKey(const TSqlRow& row) const;
    // The key's cells packed, to know a row again; empty without HasKey.
    std::string KeyOf(const TSqlRow& row) const;
    // "row 3 (id = 7)": a row and its key for messages.
    std::string RowText(int row, const TSqlRow& cells) const;

    // The value of field of the row shown at row (its cells shown), read
    // whole: the cell with its Bytes and digest. positionsHold tells
    // whether a row without a key may be read by its position (asked while
    // the read holds its snapshot of the file). Raises
    // std::runtime_error naming the row and the cause.
    TSqlCell ReadValue(int row, const TSqlRow& shown, int field, const std::function<bool()>& positionsHold) const;
    // Opens reader on that value for reading by parts; false when it
    // cannot be read so (no rowid reaches it, a NULL or a number, no key).
    // value: the value's cell as found (without its bytes). again: opened
    // once more for a value being shown, which must be the value shown.
    // Raises as ReadValue.
    bool OpenParts(TDbBlob& reader, int row, const TSqlRow& shown, int field, bool again, TSqlCell& value) const;

    // The writes; Update and Insert give fresh, the row as the table holds
    // it afterwards (the cells of columns not from the table NULL).
    void Update(int row, const TSqlRow& read, const TSqlRow& edited, const std::vector<int>& changed,
                TSqlRow& fresh) const;
    void Delete(int row, const TSqlRow& read) const;
    void Insert(int row, const TSqlRow& edited, const std::vector<int>& changed, TSqlRow& fresh) const;

private:
    // Where the row found is: by its rowid when the table has a name for
    // it, else by its key.
    struct TFound {
        bool ByRowid = false;
        std::int64_t Rowid = 0;
        // The row as found (its key cells those it was found by).
        TSqlRow Cells;
    };
    // The row of the table with the key of cells; compare: every value
    // compared as well. head starts the message of a refusal, tail ends it.
    TFound Find(const TSqlRow& cells, bool compare, const std::string& head, const std::string& tail) const;
    std::string KeyWhere(int firstParam) const;
    void BindKey(TDbQuery& query, const TSqlRow& row, int firstParam) const;
    std::string FoundWhere(const TFound& found, int param) const;
    void BindFound(TDbQuery& query, const TFound& found, int param) const;
    // The digest of the value of field in the file now.
    std::uint64_t DigestNow(const TFound& found, int field, std::int64_t size) const;
    bool ReRead(const TFound& found, TSqlRow& fresh) const;
    void RunWrite(TDbQuery& query, const std::string& head) const;
    TSqlCell ReadByPosition(int row, const TSqlRow& shown, int field, const std::function<bool()>& positionsHold) const;
    std::string Table() const;
    std::string Select(const std::string& where) const;
    std::vector<bool> LobFlags() const;

    TDbConnection* Connection;
    std::string Sql;
    TSqlResultKey Key;
    std::vector<TColumn> Columns;
    TRowidsHold RowidsHold;
};
