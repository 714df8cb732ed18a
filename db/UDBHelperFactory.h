#pragma once
#include "db/UDBHelper.h"

#include <memory>
#include <string>

// The dialect helper of a database kind, by its exact name, letter case
// included: "Access", "DB2", "DBF", "SQL Server" and "Azure SQL" (the same
// dialect), "MySQL", "ODBC", "Oracle", "PostgreSQL", "SQLite", "Redshift".
// Null for any other name.
std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kindName);
