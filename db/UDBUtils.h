#pragma once
// Field and connection helpers of the database layer.
#include "platform/sqlite/UFieldType.h"

#include <string>

class TDbConnection;

// Small integer, integer, word, float, currency, BCD, auto-increment and
// large integer.
bool IsNumericFieldType(TFieldType fieldType);
// "Postgres", "MsSql", "Mysql", "Sqlite" or "DBF" by the first of these
// tests on the kind in lower case: contains "postgres", "sql server",
// "mysql", "sqlite", "dbf"; otherwise the kind unchanged.
std::string GetDBTypeShortName(const std::string& kind);
// User name + "@", server + ":", port + ":" (each only when set), then the
// database; one trailing ":" removed. For SQLite: the database file.
std::string GetConnectionText(const TDbConnection& connection);
// Closes and opens again a connection of the provider "DBF"; others untouched.
void ReopenIfDBF(TDbConnection& connection);
// Display format of a numeric field for the result grid: "#0" for small
// integer, integer, word and auto-increment; "#0." + one "#" per digit of
// precision for float; "#0." + one "#" per unit of size (the scale) for BCD;
// empty (left as it is) for any other kind.
std::string GetNumericDisplayFormat(TFieldType fieldType, int precision, int size);
