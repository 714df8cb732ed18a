#pragma once
#include "db/UFieldTypesInfo.h"
#include "platform/sqlite/UDbQuery.h"

#include <string>

class TDbConnection;

// The field lists of a query's result.
class TQueryFieldTypesInfo : public TFieldTypesInfo {
public:
    void SetConnection(TDbConnection* connection) { Query.SetConnection(connection); }
    // Opens the query and fills the lists from its fields; the query stays
    // open until the next load. Only a statement that reads is run: one that
    // would change the database is refused. Errors leave the lists empty.
    void LoadFromSql(const std::string& sql);
    TDbQuery& GetQuery() { return Query; }

private:
    TDbQuery Query;
};
