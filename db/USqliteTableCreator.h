#pragma once
#include "db/UTableCreator.h"

// The table creator of SQLite: the SQLite dialect, "PRIMARY KEY
// AUTOINCREMENT" columns, index names made per table by adding the table
// name, defaults as string literals.
class TSqliteTableCreator final : public TTableCreator {
public:
    TSqliteTableCreator();

    bool IndexNamesPerTable() const override { return false; }
    bool SupportsAutoIncrement() const override { return true; }

protected:
    void CreateDBHelper() override;
    // " DEFAULT '" + the default with its quotes doubled + "' ".
    std::string GetDefaultClause() const override;
    std::string GetAutoIncrementClause() const override { return " PRIMARY KEY AUTOINCREMENT"; }
    void FillFieldTypes() override;
    void FillLobFieldTypes() override;
};
