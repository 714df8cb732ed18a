/*
 * Fills a table's column lists by preparing a query that returns no rows and copying the lists a
 * TQueryFieldTypesInfo reads from it. For SQLite connections it then prepares "select rowid" the
 * same way. If that fails, the lists stay as they are. If the reported name is already a column,
 * it is not added again; otherwise it is appended to AllFields and NameFields.
 */
#include "db/UTableFieldTypesInfo.h"

#include "core/UNameValueList.h"
#include "db/UDBDictionary.h"
#include "db/UQueryFieldTypesInfo.h"
#include "platform/sqlite/UDbConnection.h"

#include <algorithm>
#include <stdexcept>

namespace {
bool Listed(const TStringList& list, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameText(item, name); });
}
}

void TTableFieldTypesInfo::LoadTable(const std::string& schema, const std::string& table)
{
    Clear();
    if (!Dictionary)
        throw std::runtime_error("TTableFieldTypesInfo: no dictionary to quote the table name");
    // "where 1=0" lets the statements describe their columns without reading any row.
    const std::string from = " from " + Dictionary->QuoteTableName(schema, table) + " where 1=0";
    TQueryFieldTypesInfo info;
    info.SetConnection(Connection);
    info.LoadFromSql("select *" + from);
    AllFields = info.AllFields;
    LobFields = info.LobFields;
    NameFields = info.NameFields;

    if (!Connection || LowerCaseAscii(Connection->GetProviderName()) != "sqlite")
        return;
    // The row id, unless the table has none (WITHOUT ROWID, a view) or one
    // of its columns already stands for it.
    TDbQuery rowid(Connection);
    rowid.SetSql("select rowid" + from);
    std::string name;
    try {
        rowid.Prepare();
        name = rowid.GetFieldName(0);
    } catch (const std::exception&) {
        return;
    }
    if (Listed(AllFields, name))
        return;
    AllFields.push_back(name);
    NameFields.push_back(name);
}
