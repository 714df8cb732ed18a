#pragma once
#include "db/UDBHelper.h"

#include <memory>
#include <string>

// The dialect helper of a database kind, by its exact name ("SQLite");
// null for a kind without one.
std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kindName);
