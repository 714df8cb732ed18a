#include "db/UDBGlobalStore.h"

TDBObjectProvider* TDBGlobalStore::SourceFactory = nullptr;
TDBObjectProvider* TDBGlobalStore::DestFactory = nullptr;

bool TDBGlobalStore::HasTwoDatabases()
{
    return SourceFactory && DestFactory && SourceFactory != DestFactory;
}
