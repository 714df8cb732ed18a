#include "db/UQueryFieldTypesInfo.h"

#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UFieldType.h"

void TQueryFieldTypesInfo::LoadFromSql(const std::string& sql)
{
    Clear();
    Query.SetSql(sql);
    if (!Query.IsReadOnly())
        RaiseDataAccessError("only a query that reads can list its fields; this statement would change the database");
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
