/*
 * Maps a kind name, compared case-sensitively, to its table creator; only "SQLite" has one.
 */
#include "db/UTableCreatorFactory.h"

#include "db/USqliteTableCreator.h"

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kindName)
{
    if (kindName == "SQLite")
        return std::make_unique<TSqliteTableCreator>();
    return nullptr;
}
