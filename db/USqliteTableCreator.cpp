#include "db/USqliteTableCreator.h"

#include "db/USqliteDBHelper.h"

TSqliteTableCreator::TSqliteTableCreator()
{
    Initialize();
}

void TSqliteTableCreator::CreateDBHelper()
{
    Helper = std::make_unique<TSqliteDBHelper>();
}

std::string TSqliteTableCreator::GetDefaultClause() const
{
    return " DEFAULT '" + Helper->EscapeString(FieldInfo.Default) + "' ";
}

void TSqliteTableCreator::FillFieldTypes()
{
    FieldTypes = {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
                  "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"};
    DefaultFieldType = "NVARCHAR(255)";
}

void TSqliteTableCreator::FillLobFieldTypes()
{
    LobFieldTypes = {"BLOB", "CLOB", "TEXT", "NTEXT"};
}
