#include "db/USqlResultKey.h"

#include "core/UStringUtils.h"
#include "db/USqlResultShape.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/USqlText.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

struct TColumn {
    std::string Name, Type;
    int Pk = 0;
};

// The collation of each column of the table's primary-key index, by name.
std::vector<std::pair<std::string, std::string>> KeyIndexCollations(TDbConnection& connection, const std::string& db,
                                                                    const std::string& table)
{
    std::vector<std::pair<std::string, std::string>> collations;
    TDbQuery index(&connection);
    // key = 1 keeps the index's key columns and drops the trailing rowid entry, and cid >= 0 drops
    // that entry as well. An INTEGER PRIMARY KEY that aliases the rowid has no such index, so it
    // yields no rows.
    index.SetSql("SELECT x.name, x.coll FROM pragma_index_list(?1, ?2) AS l, pragma_index_xinfo(l.name, ?2) AS x "
                 "WHERE l.origin = 'pk' AND x.key = 1 AND x.cid >= 0");
    index.BindText(1, table);
    index.BindText(2, db);
    for (index.Open(); !index.Eof(); index.Next())
        collations.emplace_back(index.GetString(0), index.GetString(1));
    return collations;
}

}  // namespace

TSqlResultKey FindResultKey(TDbConnection& connection, const std::string& sql, const std::vector<TSqlResultOrigin>& fields)
{
    TSqlResultKey key;
    std::vector<std::pair<std::string, std::string>> tables;
    // Expression columns have an empty Table and are skipped, so a result mixing one table's
    // columns with expressions still counts as one table.
    for (const TSqlResultOrigin& field : fields)
        if (!field.Table.empty()) {
            const auto table = std::make_pair(field.Db, field.Table);
            if (std::find(tables.begin(), tables.end(), table) == tables.end())
                tables.push_back(table);
        }
    if (tables.empty()) {
        key.ReadOnlyReason = "the result does not come from a table";
        return key;
    }
    if (tables.size() > 1) {
        key.ReadOnlyReason = "the result comes from more than one table";
        return key;
    }
    key.ReadOnlyReason = ResultShapeProblem(connection, sql);
    if (!key.ReadOnlyReason.empty())
        return key;
    const std::string db = tables[0].first;
    const std::string table = tables[0].second;

    std::vector<TColumn> columns;
    {
        TDbQuery info(&connection);
        info.SetSql("SELECT name, type, pk FROM pragma_table_info(?1, ?2)");
        info.BindText(1, table);
        info.BindText(2, db);
        for (info.Open(); !info.Eof(); info.Next())
            columns.push_back({info.GetString(0), info.GetString(1), static_cast<int>(info.GetInt64(2))});
    }
    bool hasRowid = true;
    try {
        TDbQuery list(&connection);
        list.SetSql("SELECT wr FROM pragma_table_list(?1) WHERE schema = ?2");
        list.BindText(1, table);
        list.BindText(2, db);
        list.Open();
        if (!list.Eof())
            hasRowid = list.GetInt64(0) == 0;
    } catch (const std::exception&) {
    }
    auto hasColumn = [&columns](const char* name) {
        return std::any_of(columns.begin(), columns.end(), [name](const TColumn& c) { return SameText(c.Name, name); });
    };
    std::vector<TColumn> pk;
    for (const TColumn& column : columns)
        if (column.Pk > 0)
            pk.push_back(column);
    // Orders the key by its declared position: PRIMARY KEY(b, a) gives b Pk 1 and a Pk 2, so pk
    // becomes [b, a].
    std::sort(pk.begin(), pk.end(), [](const TColumn& a, const TColumn& b) { return a.Pk < b.Pk; });
    // SQLite's rule: a single INTEGER PRIMARY KEY column of a rowid table
    // is the rowid, unless declared "INTEGER PRIMARY KEY DESC" in the
    // column; such a key gets an index of its own, which tells the two
    // apart.
    const std::vector<std::pair<std::string, std::string>> collations = KeyIndexCollations(connection, db, table);
    std::string ipk;
    // A DESC integer key has an index of its own, so a non-empty collations list rules it out as
    // the rowid alias.
    if (hasRowid && pk.size() == 1 && SameText(TrimText(pk[0].Type), "INTEGER") && collations.empty())
        ipk = pk[0].Name;
    key.HasRowid = hasRowid;
    // Takes the first of the three names that no real column shadows: a table with a column called
    // rowid gets "_rowid_".
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (hasRowid && key.TableRowid.empty() && !hasColumn(name))
            key.TableRowid = name;
    if (key.TableRowid.empty() && !ipk.empty())
        key.TableRowid = QuoteIdentifier(ipk);

    key.Db = db;
    key.Table = table;
    if (hasRowid) {
        // The first result column that matches either case becomes the key, and the loop stops
        // there.
        for (size_t i = 0; i < fields.size() && key.RowidField < 0; ++i) {
            const TSqlResultOrigin& field = fields[i];
            if (!key.IsFromTable(field))
                continue;
            if (!ipk.empty() && SameText(field.Column, ipk)) {
                key.RowidField = static_cast<int>(i);
                key.RowidName = QuoteIdentifier(ipk);
            } else if (SameText(field.Column, "rowid") && !hasColumn("rowid")) {
                key.RowidField = static_cast<int>(i);
                key.RowidName = "rowid";
                key.BareRowid = true;
            }
        }
    }
    // Takes the first result column from this table for each key column. The key is used only if
    // every key column was found.
    if (key.RowidField < 0 && !pk.empty()) {
        std::vector<int> keyFields;
        for (const TColumn& column : pk) {
            for (size_t i = 0; i < fields.size(); ++i)
                if (key.IsFromTable(fields[i]) && SameText(fields[i].Column, column.Name)) {
                    keyFields.push_back(static_cast<int>(i));
                    break;
                }
        }
        if (keyFields.size() == pk.size()) {
            key.KeyFields = keyFields;
            for (const TColumn& column : pk) {
                key.KeyColumns.push_back(column.Name);
                // BINARY is kept when the index reports no collation for the column.
                std::string collation = "BINARY";
                for (const auto& [name, coll] : collations)
                    if (SameText(name, column.Name) && !coll.empty())
                        collation = coll;
                key.KeyCollations.push_back(collation);
            }
        }
    }
    if (key.RowidField < 0 && key.KeyFields.empty())
        key.ReadOnlyReason = "the result holds neither the rowid nor the primary key of " + QuotedForMessage(table);
    return key;
}
