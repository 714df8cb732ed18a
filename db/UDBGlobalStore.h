#pragma once
// The source and destination DB object factories, at class level. The
// application object sets both to its one factory; the logon dialog reads
// them to name its recent-logon list and to allow a new database file.
class TDBObjectFactory;

class TDBGlobalStore {
public:
    TDBGlobalStore() = delete;

    static TDBObjectFactory* SourceFactory;
    static TDBObjectFactory* DestFactory;

    // True when both are set and are different factories.
    static bool HasTwoDatabases();
};
