#include "db/UDBGlobalStore.h"

TDBObjectFactory* TDBGlobalStore::SourceFactory = nullptr;
TDBObjectFactory* TDBGlobalStore::DestFactory = nullptr;

bool TDBGlobalStore::HasTwoDatabases()
{
    return SourceFactory && DestFactory && SourceFactory != DestFactory;
}
