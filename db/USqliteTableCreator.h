#pragma once
#include "db/UTableCreator.h"

#include <string_view>

// The table creator of SQLite: the SQLite dialect, "PRIMARY KEY
// AUTOINCREMENT" columns, index names made per table by adding the table
// name, defaults as string literals (or as the SQL text a database gave).
class TSqliteTableCreator final : public TTableCreator {
public:
    TSqliteTableCreator();

    bool IndexNamesPerTable() const override { return false; }
    bool SupportsAutoIncrement() const override { return true; }

    // True when the text is one SQL term that DEFAULT takes without
    // parentheses: a number, a string, blob or quoted-name literal, or a
    // word (NULL, CURRENT_TIMESTAMP, a name).
    static bool IsSqlTerm(std::string_view text);

protected:
    void CreateDBHelper() override;
    // " DEFAULT '" + the default with its quotes doubled + "' "; for
    // defaults that are SQL text (TTableInfo::DefaultsAreSql) the text as a
    // term, or in parentheses when it is an expression.
    std::string GetDefaultClause() const override;
    std::string GetAutoIncrementClause() const override { return " PRIMARY KEY AUTOINCREMENT"; }
    void FillFieldTypes() override;
    void FillLobFieldTypes() override;
};
