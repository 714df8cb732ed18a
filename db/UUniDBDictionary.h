#pragma once
#include "db/UDBDictionary.h"

#include <memory>

class TDbQuery;

// The dictionary on the data-access metadata: tables and views by kind.
class TUniDBDictionary : public TDBDictionary {
public:
    std::string GetConnectionCaption() const override;
    TStringList GetTables(const std::string& schema) override;
    TStringList GetViews(const std::string& schema) override;
    // Names of the tables ("TABLE") or views ("VIEW") of a schema, in the
    // order the metadata gives them.
    virtual TStringList GetObjectNames(const std::string& schema, const std::string& tableType);
    // A new query on the dictionary's connection.
    std::unique_ptr<TDbQuery> CreateQuery() const;
};
