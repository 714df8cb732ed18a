/*
 * Defines the two class-level provider pointers, both null until set, and answers whether they are
 * distinct and which connection the destination has.
 */
#include "db/UDBGlobalStore.h"

#include "db/UDBObjectProvider.h"

TDBObjectProvider* TDBGlobalStore::SourceFactory = nullptr;
TDBObjectProvider* TDBGlobalStore::DestFactory = nullptr;

bool TDBGlobalStore::HasTwoDatabases()
{
    return SourceFactory && DestFactory && SourceFactory != DestFactory;
}

TDbConnection* TDBGlobalStore::DestConnection()
{
    return DestFactory ? DestFactory->GetConnection() : nullptr;
}
