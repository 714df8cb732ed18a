/*
 * Finds a result row again in its table, reads a value of it, and updates, deletes or inserts it.
 * Each of these runs inside a named savepoint that is committed only after its checks and its
 * write succeed. Find locates the row by the result's key: a rowid field, or key columns compared
 * under their index's collation and BINARY. It requires exactly one match and, when asked, that
 * the values read still hold, and then switches to the table's own rowid when one comes back as an
 * integer. Update and Insert read the written row back into fresh, so the caller stores what the
 * table now holds. A row with no usable key is found only by position: the statement runs again
 * with OFFSET and every value must match.
 */
#include "db/USqlRowGuard.h"

#include "core/UStringUtils.h"
#include "db/USqlRowStore.h"
#include "platform/sqlite/UDbBlob.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbSavepoint.h"
#include "platform/sqlite/USqlText.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// ReadTail ends messages of failed reads, WriteTail those of failed writes, whose savepoint was
// not committed.
const char* const ReadTail = ". Refresh runs the statement again.";
const char* const WriteTail = "; nothing was written. Refresh runs the statement again.";

// The storage classes whose value lives in Bytes.
bool IsBytes(const TSqlCell& cell)
{
    return cell.Class == SQLITE_TEXT || cell.Class == SQLITE_BLOB;
}

void BindCell(TDbQuery& query, int param, const TSqlCell& cell)
{
    // Binds by the cell's storage class; SQLITE_NULL and any other class bind NULL.
    switch (cell.Class) {
    case SQLITE_INTEGER:
        query.BindInt64(param, cell.Int);
        break;
    case SQLITE_FLOAT:
        query.BindDouble(param, cell.Real);
        break;
    case SQLITE_TEXT:
        query.BindText(param, std::string_view(cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size())));
        break;
    case SQLITE_BLOB:
        query.BindBlob(param, cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size()));
        break;
    default:
        query.BindNull(param);
        break;
    }
}

// A value read whole into a cell: straight into its buffer, with no second
// copy in SQLite's memory.
bool ReadWhole(TDbBlob& reader, TSqlCell& cell)
{
    // False when the blob is not open, so the caller falls back to a SELECT. Otherwise the buffer
    // is allocated uninitialised at the blob's full size and filled from offset 0.
    if (!reader.IsOpen())
        return false;
    cell.Bytes = QByteArray(static_cast<qsizetype>(reader.Size()), Qt::Uninitialized);
    reader.Read(0, cell.Bytes.data(), cell.Bytes.size());
    return true;
}

}  // namespace

// rowidsHold, when given, is asked by Find whether bare rowids still name the rows they named when
// the statement ran.
TSqlRowGuard::TSqlRowGuard(TDbConnection* connection, std::string sql, TSqlResultKey key, std::vector<TColumn> columns,
                           TRowidsHold rowidsHold)
    : Connection(connection), Sql(std::move(sql)), Key(std::move(key)), Columns(std::move(columns)),
      RowidsHold(std::move(rowidsHold))
{
}

std::vector<bool> TSqlRowGuard::LobFlags() const
{
    // One flag per column in Columns order, the form ReadCells and CellColumns take.
    std::vector<bool> lob;
    for (const TColumn& column : Columns)
        lob.push_back(column.Lob);
    return lob;
}

std::string TSqlRowGuard::Table() const
{
    return QuoteIdentifier(Key.Db) + "." + QuoteIdentifier(Key.Table);
}

bool TSqlRowGuard::HasKey(const TSqlRow& row) const
{
    // With a rowid field the key exists only when that cell is an integer. Otherwise every key
    // field must be non-NULL, and a result with no key fields has no key.
    if (Key.RowidField >= 0)
        return row[static_cast<size_t>(Key.RowidField)].Class == SQLITE_INTEGER;
    if (Key.KeyFields.empty())
        return false;
    return std::none_of(Key.KeyFields.begin(), Key.KeyFields.end(),
                        [&row](int field) { return row[static_cast<size_t>(field)].Class == SQLITE_NULL; });
}

std::string TSqlRowGuard::KeyOf(const TSqlRow& row) const
{
    // Encodes the rowid cell, then each key field, into one string, which Post records in
    // PostedKeys. The string is empty when the row has no key.
    std::string key;
    if (!HasKey(row))
        return key;
    if (Key.RowidField >= 0)
        SqlRowEncoding::EncodeCell(key, row[static_cast<size_t>(Key.RowidField)], false);
    for (int field : Key.KeyFields)
        SqlRowEncoding::EncodeCell(key, row[static_cast<size_t>(field)], false);
    return key;
}

std::string TSqlRowGuard::RowText(int row, const TSqlRow& cells) const
{
    std::string key;
    auto add = [&](int field) {
        key += (key.empty() ? "" : ", ") + Columns[static_cast<size_t>(field)].Name + " = " +
               CellMessageText(cells[static_cast<size_t>(field)]);
    };
    if (Key.RowidField >= 0)
        add(Key.RowidField);
    for (int field : Key.KeyFields)
        add(field);
    // Rows are numbered from 1 for messages, so row 4 shows as "row 5", followed by the rowid and
    // key columns with their values in parentheses when there are any.
    return "row " + std::to_string(row + 1) + (key.empty() ? std::string() : " (" + key + ")");
}

std::string TSqlRowGuard::KeyWhere(int firstParam) const
{
    // The rowid test takes the single parameter firstParam.
    if (Key.RowidField >= 0)
        return Key.RowidName + " = ?" + std::to_string(firstParam);
    // Under the collation of the key's index, which finds the row through
    // it, and under BINARY, which tells 'Abc' from 'abc'.
    std::string where;
    // Each key column i uses parameter firstParam + i, written twice when its collation is not
    // BINARY, so it is bound once but tested twice. Example: with a under NOCASE, b under BINARY
    // and firstParam 3, a is compared with ?3 under NOCASE and again under BINARY, and b with ?4
    // under BINARY.
    for (size_t i = 0; i < Key.KeyColumns.size(); ++i) {
        const std::string column = QuoteIdentifier(Key.KeyColumns[i]);
        std::string param = std::to_string(firstParam + static_cast<int>(i));
        param.insert(param.begin(), '?');
        if (i)
            where += " AND ";
        where += column + " = " + param + " COLLATE " + QuoteIdentifier(Key.KeyCollations[i]);
        if (!SameText(Key.KeyCollations[i], "BINARY"))
            where += " AND " + column + " = " + param + " COLLATE \"BINARY\"";
    }
    return where;
}

void TSqlRowGuard::BindKey(TDbQuery& query, const TSqlRow& row, int firstParam) const
{
    if (Key.RowidField >= 0) {
        BindCell(query, firstParam, row[static_cast<size_t>(Key.RowidField)]);
        return;
    }
    // Binds in the order KeyWhere numbers its parameters, so KeyFields must line up with
    // KeyColumns.
    for (size_t i = 0; i < Key.KeyFields.size(); ++i)
        BindCell(query, firstParam + static_cast<int>(i), row[static_cast<size_t>(Key.KeyFields[i])]);
}

std::string TSqlRowGuard::FoundWhere(const TFound& found, int param) const
{
    // Once Find has the table's own rowid, later statements address the row by it instead of by
    // the key.
    return found.ByRowid ? Key.TableRowid + " = ?" + std::to_string(param) : KeyWhere(param);
}

void TSqlRowGuard::BindFound(TDbQuery& query, const TFound& found, int param) const
{
    if (found.ByRowid)
        query.BindInt64(param, found.Rowid);
    else
        BindKey(query, found.Cells, param);
}

std::string TSqlRowGuard::Select(const std::string& where) const
{
    // A column with no origin reads as NULL so positions match Columns, and an origin named rowid
    // is written bare. The table's rowid, or NULL, is appended after the cell columns.
    std::vector<std::string> exprs;
    for (const TColumn& column : Columns)
        exprs.push_back(column.Origin.empty()           ? std::string("NULL")
                        : SameText(column.Origin, "rowid") ? std::string("rowid")
                                                           : QuoteIdentifier(column.Origin));
    return "SELECT " + CellColumns(exprs, LobFlags()) + ", " + (Key.TableRowid.empty() ? "NULL" : Key.TableRowid) +
           " FROM " + Table() + " WHERE " + where;
}

TSqlRowGuard::TFound TSqlRowGuard::Find(const TSqlRow& cells, bool compare, const std::string& head,
                                        const std::string& tail) const
{
    if (!Connection)
        RaiseDataAccessError("not connected");
    const std::string table = QuotedForMessage(Key.Table);
    // A bare rowid is trusted only while RowidsHold says the table's rowids have not been
    // reassigned.
    if (Key.BareRowid && RowidsHold && !RowidsHold())
        throw std::runtime_error(head + "the table " + table +
                                 " was rebuilt (VACUUM) or its definition changed since the statement ran, which can "
                                 "give its rows other rowids" +
                                 tail);
    if (!HasKey(cells))
        throw std::runtime_error(head + "its key is NULL, which finds no row of " + table +
                                 " (a statement that selects the rowid as well finds it)" + tail);
    TDbQuery query(Connection);
    // LIMIT 2 is enough to tell one match from several without reading further.
    query.SetSql(Select(KeyWhere(1)) + " LIMIT 2");
    BindKey(query, cells, 1);
    query.Open();
    if (query.Eof())
        throw std::runtime_error(head + "no row of " + table + " has its key any more (changed or deleted meanwhile)" +
                                 tail);
    const std::vector<bool> lob = LobFlags();
    TFound found;
    found.Cells = cells;
    TSqlRow now = ReadCells(query, lob, true);
    // The trailing rowid comes after the cell columns, which include one extra column per Lob
    // column. With three columns, one of them Lob, it is column 4.
    const int rowidColumn = static_cast<int>(lob.size() + std::count(lob.begin(), lob.end(), true));
    // The row is addressed by rowid only when the table has one and it came back as an integer;
    // otherwise later statements use the key.
    if (!Key.TableRowid.empty() && query.GetStorageClass(rowidColumn) == SQLITE_INTEGER) {
        found.ByRowid = true;
        found.Rowid = query.GetInt64(rowidColumn);
    }
    query.Next();
    if (!query.Eof())
        throw std::runtime_error(head + "its key matches more than one row of " + table + tail);
    query.Close();
    // With compare, every table column read now must equal the one read before; expression columns
    // are skipped.
    for (size_t i = 0; compare && i < Columns.size(); ++i) {
        if (Columns[i].Origin.empty())
            continue;
        TSqlCell& current = now[i];
        // When the old cell carries a digest and the current bytes of the same size carry none, a
        // digest is computed from the table so the two can be compared.
        if (cells[i].HasDigest && !current.HasDigest && IsBytes(current) && current.Size == cells[i].Size) {
            current.Digest = DigestNow(found, static_cast<int>(i), current.Size);
            current.HasDigest = true;
        }
        if (!SameValue(cells[i], current, Columns[i].Lob))
            throw std::runtime_error(head + "the row of " + table + " with its key holds other values than were read (" +
                                     QuotedForMessage(Columns[i].Name) +
                                     " differs: changed by another window or program, or its rowid given to another "
                                     "row)" +
                                     tail);
    }
    found.Cells = std::move(now);
    // The key cells read now are those of the row found (the same, compared
    // binary).
    if (Key.RowidField >= 0)
        found.Cells[static_cast<size_t>(Key.RowidField)] = cells[static_cast<size_t>(Key.RowidField)];
    for (int field : Key.KeyFields)
        found.Cells[static_cast<size_t>(field)] = cells[static_cast<size_t>(field)];
    return found;
}

std::uint64_t TSqlRowGuard::DigestNow(const TFound& found, int field, std::int64_t size) const
{
    const TColumn& column = Columns[static_cast<size_t>(field)];
    // When the row is known by rowid and the blob has the expected size, the value is streamed in
    // DigestPart pieces; a value of two and a half parts is read as two full parts and a half one.
    // Otherwise, or when opening fails, a SELECT reads it, and a row no longer there gives 0.
    if (found.ByRowid) {
        TDbBlob reader(Connection);
        try {
            reader.Open(Key.Db, Key.Table, column.Origin, found.Rowid);
        } catch (const std::exception&) {
            reader.Close();
        }
        if (reader.IsOpen() && reader.Size() == size) {
            TValueDigest digest(size);
            QByteArray part(static_cast<qsizetype>(std::min(DigestPart, size)), Qt::Uninitialized);
            for (std::int64_t at = 0; at < size; at += DigestPart) {
                const std::int64_t count = reader.Read(at, part.data(), std::min(DigestPart, size - at));
                digest.Add(part.constData(), count);
            }
            return digest.Result();
        }
    }
    TDbQuery query(Connection);
    query.SetSql("SELECT " + QuoteIdentifier(column.Origin) + " FROM " + Table() + " WHERE " + FoundWhere(found, 1));
    BindFound(query, found, 1);
    query.Open();
    if (query.Eof())
        return 0;
    const TSqlRow cells = ReadCells(query, {false}, false);
    return DigestOf(cells[0].Bytes);
}

bool TSqlRowGuard::ReRead(const TFound& found, TSqlRow& fresh) const
{
    // Reads the whole row at the place found into fresh; returns false, leaving fresh unchanged,
    // when no row is there any more.
    TDbQuery query(Connection);
    query.SetSql(Select(FoundWhere(found, 1)));
    BindFound(query, found, 1);
    query.Open();
    if (query.Eof())
        return false;
    fresh = ReadCells(query, LobFlags(), true);
    return true;
}

void TSqlRowGuard::RunWrite(TDbQuery& query, const std::string& head) const
{
    // Exactly one row must change. Zero or more than one throws before the caller's
    // savepoint.Commit is reached.
    const std::int64_t changes = query.Execute();
    if (changes == 0)
        throw std::runtime_error(head + "no row of " + QuotedForMessage(Key.Table) +
                                 " has its key any more (changed or deleted meanwhile)" + WriteTail);
    if (changes > 1)
        throw std::runtime_error(head + "its key matches " + std::to_string(changes) + " rows of " +
                                 QuotedForMessage(Key.Table) + WriteTail);
}

TSqlCell TSqlRowGuard::ReadValue(int row, const TSqlRow& shown, int field,
                                 const std::function<bool()>& positionsHold) const
{
    const TColumn& column = Columns[static_cast<size_t>(field)];
    // Without a table column or a key, the row can only be found by its place in the result.
    if (column.Origin.empty() || !HasKey(shown))
        return ReadByPosition(row, shown, field, positionsHold);
    const std::string head =
        "The value of " + QuotedForMessage(column.Name) + " in " + RowText(row, shown) + " cannot be read: ";
    TDbSavepoint savepoint(Connection, "quillary_grid_read");
    // A bare rowid may have passed to another row: the row must hold the
    // values shown. A key of the table's own stays with its row.
    const TFound found = Find(shown, Key.BareRowid, head, ReadTail);
    TSqlCell value = found.Cells[static_cast<size_t>(field)];
    // Null Bytes means the value was not read whole. It is read now through the blob when a rowid
    // is known, else through a SELECT.
    if (IsBytes(value) && value.Bytes.isNull()) {
        TDbBlob reader(Connection);
        if (found.ByRowid) {
            try {
                reader.Open(Key.Db, Key.Table, column.Origin, found.Rowid);
            } catch (const std::exception&) {
                reader.Close();
            }
        }
        if (!ReadWhole(reader, value)) {
            TDbQuery query(Connection);
            query.SetSql("SELECT " + QuoteIdentifier(column.Origin) + " FROM " + Table() + " WHERE " +
                         FoundWhere(found, 1));
            BindFound(query, found, 1);
            query.Open();
            if (!query.Eof())
                value = ReadCells(query, {true}, false)[0];
        }
    }
    savepoint.Commit();
    if (IsBytes(value))
        TakeDigest(value);
    return value;
}

TSqlCell TSqlRowGuard::ReadByPosition(int row, const TSqlRow& shown, int field,
                                      const std::function<bool()>& positionsHold) const
{
    const TColumn& column = Columns[static_cast<size_t>(field)];
    // The message names why the key path was not used: no key at all, an expression column, or a
    // NULL key, checked in that order.
    const std::string cause = Key.RowidField < 0 && Key.KeyFields.empty() ? "the result has no key"
                              : column.Origin.empty()                     ? "the column is not one of a table"
                                                                          : "its key is NULL, which finds no row";
    const std::string refused = "The value of " + QuotedForMessage(column.Name) + " in " + RowText(row, shown) +
                                " cannot be read: " + cause +
                                ", and the database changed since the statement ran (the row at that place is "
                                "another now). Refresh runs the statement again.";
    if (!Connection)
        RaiseDataAccessError("not connected");
    // The row at its place, handed out only while the positions hold (asked
    // inside the read's snapshot) and the row holds the values shown.
    TDbSavepoint savepoint(Connection, "quillary_grid_read");
    TDbQuery query(Connection);
    // The statement runs again as a subquery and the row is taken by its 0-based place, so the
    // tenth row shown (row 9) is read with OFFSET 9.
    query.SetSql("SELECT * FROM (\n" + Sql + "\n) LIMIT 1 OFFSET ?1");
    query.BindInt64(1, row);
    query.Open();
    // A missing positionsHold callback refuses just as an answer of false does.
    if (query.Eof() || !positionsHold || !positionsHold())
        throw std::runtime_error(refused);
    const std::vector<bool> lob = LobFlags();
    TSqlRow found = ReadCells(query, lob, false);
    query.Close();
    savepoint.Commit();
    // Every column, not only the one asked for, must equal the value shown; Lob bytes are digested
    // before SameValue compares them.
    for (size_t i = 0; i < found.size(); ++i) {
        if (lob[i] && IsBytes(found[i]))
            TakeDigest(found[i]);
        if (!SameValue(shown[i], found[i], lob[i]))
            throw std::runtime_error(refused);
    }
    return found[static_cast<size_t>(field)];
}

bool TSqlRowGuard::OpenParts(TDbBlob& reader, int row, const TSqlRow& shown, int field, bool again,
                             TSqlCell& value) const
{
    // Opens reader on a text or blob value for reading in parts. It returns false for no table
    // column, no key, a shown value that is not bytes, a table without rowid, a row not found by
    // rowid, or a failed open. Once Find has run, value holds the cell it returned.
    reader.Close();
    const TColumn& column = Columns[static_cast<size_t>(field)];
    if (column.Origin.empty() || !HasKey(shown) || !IsBytes(shown[static_cast<size_t>(field)]) || Key.TableRowid.empty())
        return false;
    const std::string head =
        "The value of " + QuotedForMessage(column.Name) + " in " + RowText(row, shown) + " cannot be read: ";
    TDbSavepoint savepoint(Connection, "quillary_grid_read");
    const TFound found = Find(shown, Key.BareRowid, head, ReadTail);
    value = found.Cells[static_cast<size_t>(field)];
    if (!found.ByRowid || !IsBytes(value))
        return false;
    const TSqlCell& was = shown[static_cast<size_t>(field)];
    // On a repeat open, the value must still equal what was shown. A digest is computed from the
    // table when only the shown cell has one and the sizes match.
    if (again && was.HasDigest && !value.HasDigest && value.Size == was.Size) {
        value.Digest = DigestNow(found, field, value.Size);
        value.HasDigest = true;
    }
    if (again && !SameValue(was, value, true))
        throw std::runtime_error(head + "it changed while it was shown (by another window or program)" + ReadTail);
    try {
        reader.Open(Key.Db, Key.Table, column.Origin, found.Rowid);
    } catch (const std::exception&) {
        reader.Close();
        return false;
    }
    savepoint.Commit();
    return true;
}

void TSqlRowGuard::Update(int row, const TSqlRow& read, const TSqlRow& edited, const std::vector<int>& changed,
                          TSqlRow& fresh) const
{
    const std::string head = "Cannot post " + RowText(row, read) + ": ";
    if (!Connection)
        RaiseDataAccessError("not connected");
    TDbSavepoint savepoint(Connection, "quillary_grid_post");
    const TFound found = Find(read, true, head, WriteTail);
    std::string set;
    // Changed columns take parameters 1 to n and the location starts at n + 1: changing fields 2
    // and 5 binds them to ?1 and ?2, and the WHERE starts at ?3.
    for (size_t i = 0; i < changed.size(); ++i)
        set += (i ? ", " : "") + QuoteIdentifier(Columns[static_cast<size_t>(changed[i])].Origin) + " = ?" +
               std::to_string(i + 1);
    const int param = static_cast<int>(changed.size()) + 1;
    TDbQuery query(Connection);
    query.SetSql("UPDATE " + Table() + " SET " + set + " WHERE " + FoundWhere(found, param));
    for (size_t i = 0; i < changed.size(); ++i)
        BindCell(query, static_cast<int>(i) + 1, edited[static_cast<size_t>(changed[i])]);
    BindFound(query, found, param);
    RunWrite(query, head);
    // Found again by its rowid, unless the edit gave it another one, or by
    // its key as edited.
    TFound after = found;
    after.Cells = edited;
    const bool rowidEdited =
        Key.RowidField >= 0 && std::find(changed.begin(), changed.end(), Key.RowidField) != changed.end();
    // A rowid edited to a non-integer turns ByRowid off and fails HasKey, so fresh falls back to
    // the edited cells.
    if (rowidEdited) {
        const TSqlCell& rowid = edited[static_cast<size_t>(Key.RowidField)];
        after.ByRowid = rowid.Class == SQLITE_INTEGER && !Key.TableRowid.empty();
        after.Rowid = rowid.Int;
    }
    if ((after.ByRowid || HasKey(edited)) && ReRead(after, fresh)) {
        // The bytes just written are the value read from now on.
        for (int field : changed) {
            const TSqlCell& value = edited[static_cast<size_t>(field)];
            TSqlCell& stored = fresh[static_cast<size_t>(field)];
            // A stored cell gets the digest of the written bytes only when its class and size
            // equal what was written.
            if (Columns[static_cast<size_t>(field)].Lob && IsBytes(value) && stored.Class == value.Class &&
                stored.Size == value.Bytes.size()) {
                stored.Digest = DigestOf(value.Bytes);
                stored.HasDigest = true;
            }
        }
    } else {
        // When the row cannot be read back, fresh holds the cells as edited.
        fresh = edited;
    }
    savepoint.Commit();
}

void TSqlRowGuard::Delete(int row, const TSqlRow& read) const
{
    const std::string head = "Cannot delete " + RowText(row, read) + ": ";
    if (!Connection)
        RaiseDataAccessError("not connected");
    TDbSavepoint savepoint(Connection, "quillary_grid_post");
    // Delete compares every column too, so a row changed since it was read is refused rather than
    // deleted.
    const TFound found = Find(read, true, head, WriteTail);
    TDbQuery query(Connection);
    query.SetSql("DELETE FROM " + Table() + " WHERE " + FoundWhere(found, 1));
    BindFound(query, found, 1);
    RunWrite(query, head);
    savepoint.Commit();
}

void TSqlRowGuard::Insert(int row, const TSqlRow& edited, const std::vector<int>& changed, TSqlRow& fresh) const
{
    const std::string head = "Cannot insert " + RowText(row, edited) + ": ";
    if (!Connection)
        RaiseDataAccessError("not connected");
    TDbSavepoint savepoint(Connection, "quillary_grid_post");
    std::string columns, values;
    for (size_t i = 0; i < changed.size(); ++i) {
        columns += (i ? ", " : "") + QuoteIdentifier(Columns[static_cast<size_t>(changed[i])].Origin);
        values += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    TDbQuery query(Connection);
    query.SetSql("INSERT INTO " + Table() +
                 (changed.empty() ? std::string(" DEFAULT VALUES") : " (" + columns + ") VALUES (" + values + ")"));
    for (size_t i = 0; i < changed.size(); ++i)
        BindCell(query, static_cast<int>(i) + 1, edited[static_cast<size_t>(changed[i])]);
    RunWrite(query, head);
    // The new row by its rowid (SQLite gives one where the key was left
    // empty), else by the key typed.
    TFound at;
    at.Cells = edited;
    at.ByRowid = !Key.TableRowid.empty();
    at.Rowid = Connection->GetLastInsertRowId();
    // If neither the rowid nor the typed key finds the row, fresh holds the cells as edited.
    if (!((at.ByRowid || HasKey(edited)) && ReRead(at, fresh)))
        fresh = edited;
    savepoint.Commit();
}
