#pragma once
#include "db/UTableCreator.h"

#include <memory>
#include <string>

// The table creator of a database kind, by its exact name: a
// TSqliteTableCreator for "SQLite", null for every other kind.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kindName);
