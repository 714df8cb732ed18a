#include "db/UQueryFieldTypesInfo.h"

#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UFieldType.h"

void TQueryFieldTypesInfo::LoadFromSql(const std::string& sql)
{
    Clear();
    Query.SetSql(sql);
    // Transaction commands and ATTACH count as read-only for SQLite but
    // return no columns (and would leave a transaction open or a file
    // attached on the one connection): a query always returns columns.
    if (!Query.IsReadOnly() || Query.GetFieldCount() == 0) {
        Query.SetSql(std::string());
        RaiseDataAccessError("only one read-only query can list its fields; this statement is refused");
    }
    Query.Open();
    const int count = Query.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = Query.GetFieldName(i);
        const TFieldType type = Query.GetFieldType(i);
        AllFields.push_back(name);
        if (IsLobFieldType(type))
            LobFields.push_back(name);
        if (!IsLobFieldType(type) || type == ftMemo || type == ftWideMemo)
            NameFields.push_back(name);
    }
}
