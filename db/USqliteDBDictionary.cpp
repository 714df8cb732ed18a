#include "db/USqliteDBDictionary.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UNameValueList.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"

TStringList TSqliteDBDictionary::GetTables(const std::string& schema)
{
    TStringList tables = TUniDBDictionary::GetTables(schema);
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // Only the first match is erased; the break is needed because erase invalidates it.
        if (SameText(*it, "sqlite_sequence")) {
            tables.erase(it);
            break;
        }
    }
    return tables;
}

void TSqliteDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& tableInfo)
{
    TLog::Global()->Info("TSqliteDBDictionary.GetConstraints: " + schema + "." + table);
    try {
        const auto query = CreateQuery();
        query->SetSql("select name, pk from pragma_table_info(:table) where pk <> 0 order by cid");
        query->BindText("table", table);
        std::string lastKey;
        for (query->Open(); !query->Eof(); query->Next()) {
            // Rows come in column order, so lastKey ends as the key column with the highest cid;
            // key (a, b) leaves b.
            lastKey = query->GetString(0);
            SetListValue(tableInfo.PrimaryKeys, lastKey, query->GetString(1));
        }
        query->Close();
        // No key column: no auto-increment entry is looked for.
        if (lastKey.empty())
            return;
        query->SetSql("select count(1) c from sqlite_sequence where name = :table");
        query->BindText("table", table);
        query->Open();
        // A count of one or more marks lastKey as auto-increment.
        if (query->GetInt64(0) > 0)
            SetListValue(tableInfo.AutoIncrements, lastKey, "-1");
    } catch (const std::exception& e) {
        TLog::Global()->Info(std::string("TSqliteDBDictionary.GetConstraints: ") + e.what());
    }
}

TStringList TSqliteDBDictionary::GetUniqueIndexFields(const std::string& schema, const std::string& table)
{
    TLog::Global()->Info("TSqliteDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    const auto query = CreateQuery();
    query->SetSql("select name, pk from pragma_table_info(:table) order by cid");
    query->BindText("table", table);
    TStringList fields;
    bool found = false;
    for (query->Open(); !query->Eof(); query->Next()) {
        // Set by any column, key or not, so a table with no key returns an empty list rather than
        // an error.
        found = true;
        if (query->GetInt64(1) != 0)
            fields.push_back(query->GetString(0));
    }
    if (!found)
        RaiseDataAccessError("no such table: " + table);
    return fields;
}
